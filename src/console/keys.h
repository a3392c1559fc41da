// Keys of the line editor, decoded from the bytes a terminal sends.
//
// A terminal sends UTF-8 characters, control bytes and xterm/VT escape
// sequences (CSI "ESC [" and SS3 "ESC O" forms, with the rxvt variants).
// KeyDecoder is a byte-fed state machine: every sequence is taken whole,
// known ones become keys and unknown ones Ignored (a terminal's reports,
// such as "ESC [ ? 6 4 ; 1 c", too), never an Esc plus letters. A lone ESC
// stays pending until the reader reports that no more bytes came in time
// (timeout), and only then is the Esc key. An ESC that a byte follows at
// once which starts no sequence is an Alt-key (Alt-b comes as ESC b,
// Alt-Backspace as ESC DEL): AltKey, which the editor refuses with the
// bell, never an Esc that clears the line. Two ESCs at once are Alt and a
// sequence when one follows ("ESC ESC [ A", Alt-Up: Up), else the Esc key.
// Typed characters become code page 437 bytes; one the code page lacks is
// Unmappable (the editor sounds the bell).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vox {

/// What a key does in the line editor.
enum class KeyCode {
  Char,        ///< a printable character, in Key::ch
  Enter,       ///< Enter (CR, LF)
  Left,        ///< Left, Ctrl-]
  Right,       ///< Right, Ctrl-Backslash
  Home,        ///< Home, Ctrl-K
  End,         ///< End, Ctrl-N
  CtrlLeft,    ///< Ctrl-Left, Ctrl-B
  CtrlRight,   ///< Ctrl-Right, Ctrl-F
  Backspace,   ///< Backspace (DEL 7F and BS 08)
  Del,         ///< Del
  CtrlEnd,     ///< Ctrl-End, Ctrl-E
  Esc,         ///< Esc, Ctrl-U
  Ins,         ///< Ins, Ctrl-R
  Tab,         ///< Tab
  Break,       ///< Ctrl-C
  Up,          ///< Up
  Down,        ///< Down
  Unmappable,  ///< a character that code page 437 lacks
  AltKey,      ///< a key typed with Alt (ESC and the key at once)
  Ignored,     ///< a key or sequence the editor does not use
};

/// One decoded key.
struct Key {
  KeyCode code = KeyCode::Ignored;  ///< the key
  unsigned char ch = 0;             ///< the code page 437 byte of a Char
  /// Keys are equal when code and character are.
  bool operator==(const Key&) const = default;
};

/// Turns terminal bytes into keys, one byte at a time.
class KeyDecoder {
 public:
  /// Take one byte; append any keys it completes to `out`.
  void feed(unsigned char byte, std::vector<Key>& out);
  /// No further byte came in time: finish what is pending (a lone ESC is the
  /// Esc key, a cut-off sequence is Ignored, a cut-off character Unmappable).
  void timeout(std::vector<Key>& out);
  /// True while bytes of an unfinished key wait for more.
  bool pending() const { return state_ != State::Ground; }

 private:
  enum class State { Ground, Esc, EscEsc, Csi, CsiLinux, Ss3, Utf8 };
  void ground(unsigned char byte, std::vector<Key>& out);

  State state_ = State::Ground;
  std::string params_;  // parameter and intermediate bytes of a sequence
  char32_t utf8Char_ = 0;
  char32_t utf8Least_ = 0;
  int utf8Need_ = 0;
  bool utf8Alt_ = false;  // the character came with Alt: an AltKey when whole
};

/// All keys in `bytes`, as if nothing more followed them.
std::vector<Key> decodeKeys(std::string_view bytes);

}  // namespace vox
