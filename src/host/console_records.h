// The Windows console's input records, turned into what the console of
// every host takes: the bytes a terminal would send for a key, and the
// window's size.
//
// The Windows terminal reads input records (ReadConsoleInputW) and hands
// their fields over in the small structs below, which mirror the fields of
// KEY_EVENT_RECORD and CONSOLE_SCREEN_BUFFER_INFO that are used; nothing
// here needs <windows.h>, so it is tested on every host. The key decoder
// (console/keys.h) then takes the bytes as it takes a terminal's.
//
// In the console's virtual-terminal input mode the console itself sends a
// key as the characters of its escape sequence (Up as ESC [ A), each in a
// record of its own: the characters are passed on as UTF-8, nothing added.
// A console without that mode sends keys with no character (the arrows,
// Home, End, Ins, Del) by their virtual-key codes alone, and Alt as a flag:
// then the xterm sequence of the key is made here (Ctrl-Left as
// ESC [ 1 ; 5 D), and a character typed with Alt (not AltGr, which is
// Ctrl and Alt at once) comes after an ESC, as a terminal sends it. A key
// with no character is made so in the virtual-terminal mode too, for a
// console that takes the mode but sends such keys by their codes (wine's).
// In both, a key that is let go sends nothing, except Alt after a character
// typed on the number pad (Alt-0228: the character comes as Alt is let
// go); a key held down sends its bytes once per repeat; Ctrl-Break is
// Ctrl-C (03); a character outside the Basic Multilingual Plane comes as
// two records, and its bytes come with the second.
#pragma once

#include <cstdint>
#include <string>

#include "host/terminal.h"

namespace vox {

/// The control-key state bits of a key record (dwControlKeyState).
enum ConsoleControlKey : std::uint32_t {
  kRightAltPressed = 0x0001,   ///< RIGHT_ALT_PRESSED
  kLeftAltPressed = 0x0002,    ///< LEFT_ALT_PRESSED
  kRightCtrlPressed = 0x0004,  ///< RIGHT_CTRL_PRESSED
  kLeftCtrlPressed = 0x0008,   ///< LEFT_CTRL_PRESSED
  kShiftPressed = 0x0010,      ///< SHIFT_PRESSED
};

/// The fields of a key event record (KEY_EVENT_RECORD) that are used.
struct ConsoleKeyRecord {
  bool keyDown = true;         ///< pressed (or repeated), not let go
  unsigned repeatCount = 1;    ///< how many times the key came (wRepeatCount)
  unsigned virtualKey = 0;     ///< the virtual-key code (VK_LEFT is 0x25)
  char16_t character = 0;      ///< the UTF-16 unit typed (uChar.UnicodeChar), 0 for none
  std::uint32_t controls = 0;  ///< the ConsoleControlKey bits held
};

/// The fields of the screen buffer's state (CONSOLE_SCREEN_BUFFER_INFO)
/// that give the window's size: the window's corners in the buffer.
struct ConsoleWindowRect {
  int left = 0;     ///< srWindow.Left
  int top = 0;      ///< srWindow.Top
  int right = -1;   ///< srWindow.Right
  int bottom = -1;  ///< srWindow.Bottom
};

/// Turns the key records of one console into terminal bytes.
class ConsoleKeyTranslator {
 public:
  /// For a console in virtual-terminal input mode (`vtInput`), or not.
  explicit ConsoleKeyTranslator(bool vtInput) : vtInput_(vtInput) {}
  /// The bytes that `record` sends, appended to `bytes`.
  void translate(const ConsoleKeyRecord& record, std::string& bytes);

 private:
  bool vtInput_;
  char16_t highSurrogate_ = 0;  // the first half of a character, waiting for its second
};

/// The window's size that the window's corners give; 0 x 0 when they
/// give none.
WindowSize windowSizeOf(const ConsoleWindowRect& window);

}  // namespace vox
