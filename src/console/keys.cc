#include "console/keys.h"

#include "base/cp437.h"

namespace vox {

namespace {

constexpr unsigned char kEsc = 0x1B;

Key key(KeyCode code) { return Key{code, 0}; }

// The first two numbers of a sequence's parameters, "1;5" -> {1, 5}; false
// when they hold anything but digits and semicolons (private forms).
bool numbers(const std::string& params, int& first, int& modifier) {
  first = 1;
  modifier = 1;
  int index = 0, value = -1;
  for (size_t i = 0; i <= params.size(); ++i) {
    char c = i < params.size() ? params[i] : ';';
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 9999) return false;
    } else if (c == ';') {
      if (value >= 0 && index == 0) first = value;
      if (value >= 0 && index == 1) modifier = value;
      ++index;
      value = -1;
    } else {
      return false;
    }
  }
  return true;
}

// A modifier parameter (2 = Shift, 3 = Alt, 5 = Ctrl, ...) holding Ctrl.
bool ctrl(int modifier) { return modifier >= 2 && ((modifier - 1) & 4) != 0; }

// True when `params` is a plain number, as in rxvt's "ESC [ 8 $".
bool plainNumber(const std::string& params) {
  return !params.empty() && params.find_first_not_of("0123456789") == std::string::npos;
}

// Keys of the "ESC [ n ~" family, and of rxvt's "ESC [ n ^" (Ctrl), "ESC [ n $"
// (Shift) and "ESC [ n @" (Ctrl-Shift) forms.
Key tildeKey(int number, bool withCtrl) {
  switch (number) {
    case 1:
    case 7:
      return key(KeyCode::Home);
    case 2:
      return key(KeyCode::Ins);
    case 3:
      return key(KeyCode::Del);
    case 4:
    case 8:
      return key(withCtrl ? KeyCode::CtrlEnd : KeyCode::End);
    default:
      return key(KeyCode::Ignored);
  }
}

// Arrow, Home and End finals shared by the CSI and SS3 forms.
Key cursorKey(char final, bool withCtrl) {
  switch (final) {
    case 'A':
      return key(KeyCode::Up);
    case 'B':
      return key(KeyCode::Down);
    case 'C':
      return key(withCtrl ? KeyCode::CtrlRight : KeyCode::Right);
    case 'D':
      return key(withCtrl ? KeyCode::CtrlLeft : KeyCode::Left);
    case 'H':
      return key(KeyCode::Home);
    case 'F':
      return key(withCtrl ? KeyCode::CtrlEnd : KeyCode::End);
    default:
      return key(KeyCode::Ignored);
  }
}

Key csiKey(const std::string& params, char final) {
  int number, modifier;
  if (!numbers(params, number, modifier)) return key(KeyCode::Ignored);
  switch (final) {
    case '~':
    case '$':
      return tildeKey(number, ctrl(modifier));
    case '^':
      return tildeKey(number, true);
    case '@':
      return plainNumber(params) ? tildeKey(number, true) : key(KeyCode::Ignored);
    case 'a':  // rxvt Shift-arrows
      return key(KeyCode::Up);
    case 'b':
      return key(KeyCode::Down);
    case 'c':
      return key(KeyCode::Right);
    case 'd':
      return key(KeyCode::Left);
    default:
      return cursorKey(final, ctrl(modifier));
  }
}

Key ss3Key(const std::string& params, char final) {
  int number, modifier;
  if (!numbers(params, number, modifier)) return key(KeyCode::Ignored);
  // Old xterms put the modifier first: "ESC O 5 D".
  bool withCtrl =
      ctrl(modifier) || (params.find(';') == std::string::npos && ctrl(number) && !params.empty());
  switch (final) {
    case 'a':  // rxvt Ctrl-arrows
      return key(KeyCode::Up);
    case 'b':
      return key(KeyCode::Down);
    case 'c':
      return key(KeyCode::CtrlRight);
    case 'd':
      return key(KeyCode::CtrlLeft);
    case 'M':  // keypad Enter
      return key(KeyCode::Enter);
    default:
      return cursorKey(final, withCtrl);
  }
}

// Control bytes of the key table.
Key controlKey(unsigned char byte) {
  switch (byte) {
    case 0x0D:
    case 0x0A:
      return key(KeyCode::Enter);
    case 0x09:
      return key(KeyCode::Tab);
    case 0x08:
    case 0x7F:
      return key(KeyCode::Backspace);
    case 0x03:
      return key(KeyCode::Break);
    case 0x1D:
      return key(KeyCode::Left);
    case 0x1C:
      return key(KeyCode::Right);
    case 0x0B:
      return key(KeyCode::Home);
    case 0x0E:
      return key(KeyCode::End);
    case 0x02:
      return key(KeyCode::CtrlLeft);
    case 0x06:
      return key(KeyCode::CtrlRight);
    case 0x05:
      return key(KeyCode::CtrlEnd);
    case 0x15:
      return key(KeyCode::Esc);
    case 0x12:
      return key(KeyCode::Ins);
    default:
      return key(KeyCode::Ignored);
  }
}

}  // namespace

void KeyDecoder::ground(unsigned char byte, std::vector<Key>& out) {
  if (byte == kEsc) {
    state_ = State::Esc;
  } else if (byte < 0x20 || byte == 0x7F) {
    out.push_back(controlKey(byte));
  } else if (byte < 0x80) {
    out.push_back(Key{KeyCode::Char, byte});
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    state_ = State::Utf8, utf8Need_ = 1, utf8Char_ = byte & 0x1F, utf8Least_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    state_ = State::Utf8, utf8Need_ = 2, utf8Char_ = byte & 0x0F, utf8Least_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    state_ = State::Utf8, utf8Need_ = 3, utf8Char_ = byte & 0x07, utf8Least_ = 0x10000;
  } else {
    out.push_back(key(KeyCode::Unmappable));
  }
}

void KeyDecoder::feed(unsigned char byte, std::vector<Key>& out) {
  switch (state_) {
    case State::Ground:
      ground(byte, out);
      return;

    case State::Esc:
    case State::EscEsc:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::Csi : State::Ss3;
        params_.clear();
        return;
      }
      if (state_ == State::EscEsc) {
        // Two ESCs and no sequence: the Esc key, then the second ESC with
        // what follows it.
        out.push_back(key(KeyCode::Esc));
        state_ = State::Esc;
        feed(byte, out);
        return;
      }
      if (byte == kEsc) {
        state_ = State::EscEsc;  // Alt and a sequence, or Esc twice
        return;
      }
      state_ = State::Ground;
      if (byte == 0x03) {
        out.push_back(key(KeyCode::Break));  // Ctrl-C breaks, with Alt or not
        return;
      }
      if (byte >= 0xC2 && byte <= 0xF4) {
        // Alt and a character of several bytes: one key when it is whole.
        ground(byte, out);
        utf8Alt_ = true;
        return;
      }
      // ESC and a key at once: the key typed with Alt.
      out.push_back(key(KeyCode::AltKey));
      return;

    case State::Csi:
    case State::Ss3:
      if (state_ == State::Csi && byte == '[' && params_.empty()) {
        state_ = State::CsiLinux;  // Linux console F1-F5: ESC [ [ A
        return;
      }
      // A '$' after a plain number ends rxvt's Shift form; elsewhere it is
      // an intermediate byte, as in a terminal's report "ESC [ ? 1 ; 2 $ y".
      if (byte >= 0x20 && byte <= 0x3F && !(byte == '$' && plainNumber(params_))) {
        if (params_.size() < 32) params_ += static_cast<char>(byte);
        return;
      }
      if ((byte >= 0x40 && byte <= 0x7E) || byte == '$') {
        out.push_back(state_ == State::Csi ? csiKey(params_, static_cast<char>(byte))
                                           : ss3Key(params_, static_cast<char>(byte)));
        state_ = State::Ground;
        return;
      }
      // A byte that cannot be part of a sequence cuts it off.
      out.push_back(key(KeyCode::Ignored));
      state_ = State::Ground;
      ground(byte, out);
      return;

    case State::CsiLinux:
      out.push_back(key(KeyCode::Ignored));
      state_ = State::Ground;
      return;

    case State::Utf8:
      if ((byte & 0xC0) != 0x80) {
        out.push_back(key(KeyCode::Unmappable));
        state_ = State::Ground;
        utf8Alt_ = false;
        ground(byte, out);
        return;
      }
      utf8Char_ = (utf8Char_ << 6) | (byte & 0x3F);
      if (--utf8Need_ > 0) return;
      state_ = State::Ground;
      {
        bool wellFormed = utf8Char_ >= utf8Least_ && utf8Char_ <= 0x10FFFF &&
                          (utf8Char_ < 0xD800 || utf8Char_ > 0xDFFF);
        int ch = wellFormed ? cp437FromChar(utf8Char_) : -1;
        if (ch < 0)
          out.push_back(key(KeyCode::Unmappable));
        else if (utf8Alt_)
          out.push_back(key(KeyCode::AltKey));
        else
          out.push_back(Key{KeyCode::Char, static_cast<unsigned char>(ch)});
        utf8Alt_ = false;
      }
      return;
  }
}

void KeyDecoder::timeout(std::vector<Key>& out) {
  switch (state_) {
    case State::Ground:
      return;
    case State::Esc:
    case State::EscEsc:
      out.push_back(key(KeyCode::Esc));
      break;
    case State::Utf8:
      out.push_back(key(KeyCode::Unmappable));
      utf8Alt_ = false;
      break;
    default:
      out.push_back(key(KeyCode::Ignored));
      break;
  }
  state_ = State::Ground;
}

std::vector<Key> decodeKeys(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (char c : bytes) decoder.feed(static_cast<unsigned char>(c), keys);
  decoder.timeout(keys);
  return keys;
}

}  // namespace vox
