#include "report/clean_text.h"

namespace vox {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';
constexpr std::string_view kReset = "\x1b[0m";

/// True for the control bytes that act on a terminal instead of showing a
/// glyph: ENQ, BEL, BS, LF to SI, XON, XOFF, CAN, SUB and DEL.
bool actsOnTerminal(unsigned char c) {
  switch (c) {
    case 0x05:
    case 0x07:
    case 0x08:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x11:
    case 0x13:
    case 0x18:
    case 0x1A:
    case 0x7F:
      return true;
    default:
      return false;
  }
}

bool inRange(char c, unsigned char low, unsigned char high) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= low && u <= high;
}

/// An escape sequence: how many bytes it takes, and whether it sets a colour.
struct Sequence {
  std::size_t length;
  bool color;
};

/// The escape sequence that begins with the ESC at the start of `s`. It ends
/// where its form is complete, or before the first byte that does not fit
/// it (or at the end of `s`).
Sequence sequenceAt(std::string_view s) {
  std::size_t i = 1;
  if (i == s.size()) return {i, false};
  const char kind = s[i++];
  if (kind == '[') {
    // Parameters (with quoted strings, as key redefinitions carry), then
    // intermediates, then one final byte.
    bool colorOnly = true;
    while (i < s.size()) {
      if (s[i] == '"') {
        colorOnly = false;
        std::size_t close = s.find('"', i + 1);
        if (close == std::string_view::npos) return {s.size(), false};
        i = close + 1;
      } else if (inRange(s[i], 0x30, 0x3F)) {
        if (s[i] != ';' && !inRange(s[i], '0', '9')) colorOnly = false;
        ++i;
      } else {
        break;
      }
    }
    for (; i < s.size() && inRange(s[i], 0x20, 0x2F); ++i) colorOnly = false;
    if (i < s.size() && inRange(s[i], 0x40, 0x7E)) return {i + 1, colorOnly && s[i] == 'm'};
    return {i, false};
  }
  if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
    // A string, up to BEL or ESC "\" with them.
    for (; i < s.size(); ++i) {
      if (s[i] == kBel) return {i + 1, false};
      if (s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\') return {i + 2, false};
    }
    return {s.size(), false};
  }
  // Intermediates, then one final byte; the byte after ESC is the first.
  for (--i; i < s.size() && inRange(s[i], 0x20, 0x2F); ++i) {
  }
  if (i < s.size() && inRange(s[i], 0x30, 0x7E)) return {i + 1, false};
  return {i, false};
}

}  // namespace

std::string cleanText(std::string_view text, EscapeRule rule) {
  std::string out;
  out.reserve(text.size());
  // Whether a colour kept from the text is still in force at its end.
  bool colorOpen = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == kEsc) {
      Sequence sequence = sequenceAt(text.substr(i));
      if (sequence.color && rule == EscapeRule::Colors) {
        const std::string_view kept = text.substr(i, sequence.length);
        out.append(kept);
        colorOpen = kept != kReset && kept != "\x1b[m";
      }
      i += sequence.length;
      continue;
    }
    if (!actsOnTerminal(static_cast<unsigned char>(text[i]))) out += text[i];
    ++i;
  }
  // The report's own colour codes set the colour alone: blinking, hidden or
  // reversed text from a caller would hold for the rest of the report.
  if (colorOpen) out += kReset;
  return out;
}

std::string colorSequences(std::string_view code) {
  std::string out;
  for (std::size_t i = code.find(kEsc); i != std::string_view::npos; i = code.find(kEsc, i)) {
    const Sequence sequence = sequenceAt(code.substr(i));
    if (sequence.color) out.append(code.substr(i, sequence.length));
    i += sequence.length;
  }
  return out;
}

}  // namespace vox
