// The screen model fed a random sequence of operations: each input byte
// picks an operation, the bytes after it give its argument, up to two
// screens of text in all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "console/screen.h"
#include "fuzz_support.h"

using voxfuzz::check;
using voxfuzz::checkCode;

namespace {

/// Reads the operations and their arguments from the input.
struct Ops {
  std::string_view data;
  std::size_t characters = 0;  ///< in the texts handed out so far
  /// The next byte, 0 once the input is used up.
  unsigned char byte() {
    if (data.empty()) return 0;
    unsigned char b = static_cast<unsigned char>(data[0]);
    data.remove_prefix(1);
    return b;
  }
  /// A text: a length byte, then bytes. From F0 on, the length byte makes a
  /// long text of a repeated byte: 16 times its low four bits, or for FF
  /// one character over the longest text that may stay on its line.
  std::string text() {
    unsigned char n = byte();
    if (n >= 0xF0) {
      std::size_t length = n == 0xFF ? vox::Screen::kFitLimit + 1 : (n - 0xF0) * 16u;
      characters += length;
      return std::string(length, static_cast<char>(byte()));
    }
    std::size_t len = n % 100;
    std::string t(data.substr(0, len));
    data.remove_prefix(t.size());
    characters += t.size();
    return t;
  }
};

/// The invariants that hold after every operation: the cursor and the
/// colour.
void holds(const vox::Screen& screen) {
  check(screen.row() >= 1 && screen.row() <= vox::Screen::kPrintRows, "cursor row in 1 to 24");
  check(screen.column() >= 1 && screen.column() <= vox::Screen::kColumns + 1,
        "cursor column in 1 to 81");
  check(screen.color() >= 0 && screen.color() <= 31, "colour in 0 to 31");
}

/// Row 25 is never written. Neither clearing nor scrolling touches that
/// row, so a cell once written there stays: looking every few operations
/// and at the end finds every such write.
VOXFUZZ_NO_COVERAGE void row25Blank(const vox::Screen& screen) {
  for (int c = 1; c <= vox::Screen::kColumns; ++c) {
    const vox::Cell& cell = screen.cell(vox::Screen::kRows, c);
    check(cell.ch == ' ' && cell.attr == 7, "row 25 is never written");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Ops ops{std::string_view(reinterpret_cast<const char*>(data), size)};
  vox::Screen screen;
  screen.setRecording(size % 2 == 1);
  long scrolls = 0;
  long operations = 0;
  // The operations up to two screens of text: past that, more text only
  // scrolls the same way again, and the longest inputs would take most of
  // the run's time.
  constexpr std::size_t kCharacters = 2 * vox::Screen::kPrintRows * vox::Screen::kColumns;
  while (!ops.data.empty() && ops.characters < kCharacters) {
    unsigned char op = ops.byte();
    switch (op % 10) {
      case 0: {
        int color = static_cast<signed char>(ops.byte());
        int before = screen.color();
        try {
          screen.setColor(color);
          check(color >= 0 && color <= 31 && screen.color() == color, "setColor takes 0 to 31");
        } catch (const vox::Failure& f) {
          checkCode(f.code(), {5}, "setColor");
          check(screen.color() == before, "a refused colour changes nothing");
        }
        break;
      }
      case 1:
        screen.clear();
        break;
      case 2:
        screen.write(ops.text());
        break;
      case 3:
        screen.writeLine(ops.text());
        break;
      case 4:
        screen.writeZoned(ops.text());
        break;
      case 5:
        screen.lineEnd();
        break;
      case 6:
        screen.put(ops.text());
        break;
      case 7:
        screen.putChar(ops.byte());
        break;
      case 8: {
        int row = ops.byte() % vox::Screen::kPrintRows + 1;
        int column = ops.byte() % (vox::Screen::kColumns + 1) + 1;
        screen.moveTo(row, column);
        check(screen.row() == row && screen.column() == column, "moveTo");
        break;
      }
      case 9: {
        vox::Damage damage = screen.takeDamage();
        check(damage.scrolled >= 0, "scrolls are counted up");
        for (const vox::Span& span : damage.dirty)
          check(span.empty() || (span.first >= 1 && span.last <= vox::Screen::kColumns),
                "damage within the row");
        check(damage.dirty[vox::Screen::kRows - 1].empty(), "row 25 is never damaged");
        break;
      }
    }
    holds(screen);
    check(screen.scrollCount() >= scrolls, "the scroll count only grows");
    scrolls = screen.scrollCount();
    if (++operations % 16 == 0) row25Blank(screen);
  }
  row25Blank(screen);
  return 0;
}
