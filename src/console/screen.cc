/*
 * Lays text out on the cell grid and keeps a record of what changed. Text from the write calls
 * reaches the grid through putChar, which stores one cell and advances the cursor; lineEnd and
 * scroll take over when a row ends. These steps and clear update damage_ together with the grid,
 * so the two must stay in agreement until takeDamage hands the record over.
 */
#include "console/screen.h"

#include <algorithm>
#include <array>

#include "base/cp437.h"
#include "base/failure.h"

namespace vox {

namespace {

constexpr int kZoneWidth = 14;

}  // namespace

Screen::Screen() = default;

void Screen::setColor(int color) {
  if (color < 0 || color > 31) fail(ErrorCode::IllegalFunctionCall);
  color_ = color;
}

// Colour 20 gives 4 plus the blink bit, 0x84.
unsigned char Screen::attribute() const {
  // The background is always 0 (black).
  return static_cast<unsigned char>((color_ & 15) | (color_ >= 16 ? 128 : 0));
}

void Screen::clear() {
  // One blank row, copied into every row.
  std::array<Cell, kColumns> blank;
  blank.fill(Cell{' ', attribute()});
  for (int r = 0; r < kPrintRows; ++r) {
    cells_[r] = blank;
    damage_.dirty[r] = Span{};
  }
  damage_.cleared = true;
  // Earlier scrolls and spans are dropped because a replay begins with the clear; the transcript
  // is kept.
  damage_.scrolled = 0;
  known_ = true;
  row_ = 1;
  column_ = 1;
}

void Screen::write(std::string_view text) {
  // Column 51 leaves 30 cells, column 81 none.
  size_t left = static_cast<size_t>(kColumns + 1 - column_);
  if (column_ != 1 && (text.size() > static_cast<size_t>(kFitLimit) || text.size() > left))
    lineEnd();
  put(text);
}

void Screen::writeLine(std::string_view text) {
  write(text);
  lineEnd();
}

void Screen::writeZoned(std::string_view text) {
  write(text);
  int col = column_ - 1;
  int spaces = kZoneWidth - col % kZoneWidth;
  // A whole zone must remain after the padding: col 42 gives 42+14+14=70 and pads, col 56 gives 84
  // and ends the line.
  if (col + spaces + kZoneWidth > kColumns) {
    lineEnd();
    return;
  }
  for (int i = 0; i < spaces; ++i) putChar(' ');
}

void Screen::lineEnd() {
  if (recording_) damage_.transcript += '\n';
  column_ = 1;
  if (row_ < kPrintRows)
    ++row_;
  else
    scroll();
}

void Screen::put(std::string_view text) {
  for (char c : text) putChar(static_cast<unsigned char>(c));
}

void Screen::putChar(unsigned char ch) {
  if (column_ > kColumns) lineEnd();
  // Looked up after the wrap, which may change the row or scroll.
  Cell& cell = cells_[row_ - 1][column_ - 1];
  Cell written{ch, attribute(), colorContent_};
  // Until the first clear the host may show anything, so every cell counts.
  if (!known_ || cell.ch != written.ch || cell.attr != written.attr ||
      cell.colorContent != written.colorContent)
    touch(row_, column_);
  cell = written;
  if (recording_) damage_.transcript += cp437Utf8(ch);
  ++column_;
}

void Screen::moveTo(int row, int column) {
  if (row < 1) row = 1;
  if (row > kPrintRows) row = kPrintRows;
  if (column < 1) column = 1;
  if (column > kColumns + 1) column = kColumns + 1;
  row_ = row;
  column_ = column;
}

std::string Screen::rowText(int row) const {
  std::string text;
  for (const Cell& c : cells_[row - 1]) text += static_cast<char>(c.ch);
  return text;
}

Damage Screen::takeDamage() {
  Damage taken = std::move(damage_);
  // Moving leaves the flags and spans as they were, so they need this reset.
  damage_ = Damage{};
  return taken;
}

void Screen::scroll() {
  // Rows 2 to 24 up by one, each array in one move.
  std::copy(cells_.begin() + 1, cells_.begin() + kPrintRows, cells_.begin());
  // Spans travel with their rows because the host replays scrolls before cells.
  std::copy(damage_.dirty.begin() + 1, damage_.dirty.begin() + kPrintRows, damage_.dirty.begin());
  // The host's own scroll blanks the new row, so it is not dirty.
  cells_[kPrintRows - 1].fill(Cell{' ', attribute()});
  damage_.dirty[kPrintRows - 1] = Span{};
  ++damage_.scrolled;
  ++scrollCount_;
}

void Screen::touch(int row, int column) {
  Span& span = damage_.dirty[row - 1];
  // An empty span is 81 to 0, so the first touch sets both ends.
  if (column < span.first) span.first = column;
  if (column > span.last) span.last = column;
}

}  // namespace vox
