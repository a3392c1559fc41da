#include "host/console_records.h"

#include "base/cp437.h"

namespace vox {

namespace {

// The virtual-key codes that are used.
constexpr unsigned kVkCancel = 0x03;  // Ctrl-Break
constexpr unsigned kVkMenu = 0x12;    // Alt
constexpr unsigned kVkEnd = 0x23;
constexpr unsigned kVkHome = 0x24;
constexpr unsigned kVkLeft = 0x25;
constexpr unsigned kVkUp = 0x26;
constexpr unsigned kVkRight = 0x27;
constexpr unsigned kVkDown = 0x28;
constexpr unsigned kVkInsert = 0x2D;
constexpr unsigned kVkDelete = 0x2E;

constexpr std::uint32_t kAlt = kLeftAltPressed | kRightAltPressed;
constexpr std::uint32_t kCtrl = kLeftCtrlPressed | kRightCtrlPressed;

// xterm's modifier parameter for the keys held: 1, plus 1 for Shift, 2 for
// Alt and 4 for Ctrl.
int modifierOf(std::uint32_t controls) {
  return 1 + ((controls & kShiftPressed) ? 1 : 0) + ((controls & kAlt) ? 2 : 0) +
         ((controls & kCtrl) ? 4 : 0);
}

// The xterm sequence of a key that has no character, or "" for a key that
// sends nothing (Shift, the function keys, ...).
std::string sequenceOf(unsigned virtualKey, std::uint32_t controls) {
  int modifier = modifierOf(controls);
  std::string withModifier = modifier > 1 ? "1;" + std::to_string(modifier) : "";
  auto cursor = [&](char final) { return "\x1b[" + withModifier + final; };
  auto tilde = [&](char number) {
    return std::string("\x1b[") + number + (modifier > 1 ? ";" + std::to_string(modifier) : "") +
           "~";
  };
  switch (virtualKey) {
    case kVkUp:
      return cursor('A');
    case kVkDown:
      return cursor('B');
    case kVkRight:
      return cursor('C');
    case kVkLeft:
      return cursor('D');
    case kVkHome:
      return cursor('H');
    case kVkEnd:
      return cursor('F');
    case kVkInsert:
      return tilde('2');
    case kVkDelete:
      return tilde('3');
    default:
      return "";
  }
}

}  // namespace

void ConsoleKeyTranslator::translate(const ConsoleKeyRecord& record, std::string& bytes) {
  char16_t unit = record.character;
  // Alt let go after a character typed on the number pad brings it.
  bool composed = !record.keyDown && record.virtualKey == kVkMenu && unit != 0;
  if (!record.keyDown && !composed) return;
  unsigned times = record.repeatCount == 0 ? 1 : record.repeatCount;
  std::string once;
  if (record.virtualKey == kVkCancel && (record.controls & kCtrl)) {
    once = "\x03";
  } else if (unit == 0) {
    once = sequenceOf(record.virtualKey, record.controls);
  } else if (unit >= 0xD800 && unit <= 0xDBFF) {
    highSurrogate_ = unit;
    return;
  } else {
    char32_t c = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (highSurrogate_ == 0) return;
      c = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    }
    highSurrogate_ = 0;
    // A character typed with Alt alone (AltGr holds Ctrl too), where the
    // console does not send the ESC itself.
    bool alt = !vtInput_ && !composed && (record.controls & kAlt) && !(record.controls & kCtrl);
    if (alt) once += '\x1b';
    appendCodePoint(once, c);
    // A character in two records came once, whatever the second's count.
    if (c >= 0x10000) times = 1;
  }
  for (unsigned i = 0; i < times; ++i) bytes += once;
}

WindowSize windowSizeOf(const ConsoleWindowRect& window) {
  int columns = window.right - window.left + 1;
  int rows = window.bottom - window.top + 1;
  if (columns <= 0 || rows <= 0) return WindowSize{};
  return WindowSize{rows, columns};
}

}  // namespace vox
