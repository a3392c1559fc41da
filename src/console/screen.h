// The screen model: 25 rows of 80 character cells with their attributes,
// the cursor and the current colour.
//
// Every cursor move, line end, wrap and scroll of the console is decided
// here, with no I/O: the hosts (terminal, transcript) only mirror it. Rows
// 1 to 24 are the print area; output never reaches row 25. The cursor
// column runs from 1 to 81, where 81 means "behind column 80": the row is
// full and the next character or line end moves on to the next row.
// Columns and rows count from 1. The model also records what changed since
// the host last looked (takeDamage), so a host can redraw only that; once
// the screen has been cleared, a cell rewritten with what it held already
// is no change.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/palette.h"

namespace vox {

/// One character cell: a code page 437 byte and its attribute.
struct Cell {
  unsigned char ch = ' ';     ///< the character
  unsigned char attr = 7;     ///< background * 16 + foreground low bits + 128 for blink
  bool colorContent = false;  ///< shown in its colours even on a screen without colours
};

/// A range of changed columns of one row; empty when first > last.
struct Span {
  int first = 81;  ///< first changed column
  int last = 0;    ///< last changed column
  /// True when nothing in the row changed.
  bool empty() const { return first > last; }
};

/// The changes since the last takeDamage, in the order a host replays them:
/// first the clear, then the scrolls, then the changed cells.
struct Damage {
  bool cleared = false;          ///< rows 1 to 24 were cleared
  int scrolled = 0;              ///< then rows 1 to 24 scrolled up this often
  std::array<Span, 25> dirty{};  ///< then these cells of rows 1 to 25 changed
  std::string transcript;        ///< the characters as UTF-8 and "\n" line ends (when recording)
};

/// The 25 x 80 text screen with its line, wrap and zone rules.
class Screen {
 public:
  static constexpr int kRows = 25;       ///< rows of the screen
  static constexpr int kColumns = 80;    ///< columns of a row
  static constexpr int kPrintRows = 24;  ///< rows 1 to this scroll; the rest is untouched
  static constexpr int kFitLimit = 255;  ///< longer texts always start on a new line

  /// A blank screen, light grey, cursor at row 1, column 1.
  Screen();

  /// Later output uses foreground `color`; fails with 5 outside 0 to 31.
  void setColor(int color);
  /// The current foreground, 0 to 31.
  int color() const { return color_; }
  /// The attribute that characters are written with now.
  unsigned char attribute() const;
  /// Mark the characters written from now on as colour content (`on`),
  /// whose colours are what they show (the colours menu), or not.
  void setColorContent(bool on) { colorContent_ = on; }

  /// Fill rows 1 to 24 with spaces in the current colours; cursor to 1,1.
  void clear();
  /// Text at the cursor by the fit rule: a line end first when the cursor is
  /// not in column 1 and the text is over 255 characters or longer than the
  /// rest of the row.
  void write(std::string_view text);
  /// write, then a line end.
  void writeLine(std::string_view text);
  /// write, then spaces to the next print zone (columns 1, 15, 29, 43, 57),
  /// or a line end when no zone is left on the row.
  void writeZoned(std::string_view text);
  /// Cursor to column 1 of the next row; on row 24 rows 1 to 24 scroll up.
  void lineEnd();
  /// Text at the cursor, character by character, with no fit rule.
  void put(std::string_view text);
  /// One character at the cursor; behind column 80 it goes to the next row.
  void putChar(unsigned char ch);

  /// Put the cursor at `row` (1 to 24), `column` (1 to 81).
  void moveTo(int row, int column);
  /// The cursor row, 1 to 24.
  int row() const { return row_; }
  /// The cursor column, 1 to 80, or 81 behind column 80.
  int column() const { return column_; }

  /// The cell at `row`, `column` (1-based).
  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  /// The 80 characters of `row`.
  std::string rowText(int row) const;
  /// Scrolls since the screen was made.
  long scrollCount() const { return scrollCount_; }

  /// Keep the written characters (as UTF-8) and line ends in Damage::transcript.
  void setRecording(bool on) { recording_ = on; }
  /// The changes since the last call, and start recording anew.
  Damage takeDamage();

 private:
  void scroll();
  void touch(int row, int column);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int color_ = LightGray;
  bool colorContent_ = false;
  int row_ = 1;
  int column_ = 1;
  long scrollCount_ = 0;
  bool recording_ = false;
  bool known_ = false;  // the host shows these cells (true after the first clear)
  Damage damage_;
};

}  // namespace vox
