// The screen model on a terminal window of any size, as bytes to send.
//
// A window of 80 columns and 25 rows or more shows the model as it is: row
// for row from the top, rows 1 to 24 scrolling as the terminal's scrolling
// region, the rest of the window left to itself. A smaller window shows a
// viewport: the part of the model that holds the cursor, moved as little as
// it takes to keep the cursor in it, and redrawn whole whenever it moves or
// the model scrolls (the terminal's own scrolling is not used then). When a
// window becomes too small for the print area (80 x 24), a one-row notice
// says so on its top row, above the viewport, until it is dismissed or the
// window is resized; a window of 80 x 24 shows all the print area, and no
// notice, and a window of one row only the cursor's row (no room for it).
// A repaint assumes nothing of the colours the terminal has (another program
// may have set any while this one was stopped): it sets black and the
// cell's colour again before it erases or draws anything. Without colours
// (NO_COLOR) cells are drawn in the terminal's own colours, those marked as
// colour content aside. No I/O: the terminal sends what the Painter appends.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace vox {

/// Which rows and columns of the 25 x 80 model a window shows, and where.
class Viewport {
 public:
  /// The window is `rows` x `columns`; 0 or less counts as 25 and 80.
  void resize(int rows, int columns);
  /// Keep the window's first `rows` rows for something else (the notice).
  void reserveTop(int rows);

  /// True when the window holds the whole model (80 x 25 or more), row 1 at
  /// the window's row 1.
  bool whole() const { return rows_ >= Screen::kRows && columns_ >= Screen::kColumns; }
  /// Rows of the window.
  int windowRows() const { return rows_; }
  /// Columns of the window.
  int windowColumns() const { return columns_; }
  /// Model rows shown: all 25 in a whole window, else up to the 24 of the
  /// print area.
  int height() const;
  /// Model columns shown.
  int width() const;
  /// The first model row shown.
  int top() const { return top_; }
  /// The first model column shown.
  int left() const { return left_; }

  /// Move the view as little as it takes to show the model's `row` and
  /// `column` (81, behind column 80, counts as 80); true when it moved.
  bool follow(int row, int column);
  /// True when model `row` is shown.
  bool showsRow(int row) const { return row >= top_ && row < top_ + height(); }
  /// The window row of model `row`.
  int windowRow(int row) const { return row - top_ + 1 + reserved_; }
  /// The window column of model `column` (81 counts as 80).
  int windowColumn(int column) const;

 private:
  void clampToModel();

  int rows_ = Screen::kRows;
  int columns_ = Screen::kColumns;
  int reserved_ = 0;
  int top_ = 1;
  int left_ = 1;
};

/// The notice on a window that cannot show the whole print area (rows 1 to
/// 24 of 80 columns).
inline constexpr std::string_view kSmallWindowNotice =
    "VOXTALLY wants 80x24; this window shows part of it.";
/// The notice on a window narrower than kSmallWindowNotice, cut to the
/// window's width when it is narrower still.
inline constexpr std::string_view kShortSmallWindowNotice = "VOXTALLY wants 80x24";

/// Turns screen changes into terminal bytes, remembering the SGR in force.
struct Painter {
  /// `attr` when the terminal's colours are not known.
  static constexpr int kUnknown = -1;
  /// `attr` when the terminal has its own colours (SGR 0).
  static constexpr int kPlain = 256;
  /// Send colour sequences for every cell (off for NO_COLOR: only for the
  /// cells of colour content).
  bool color = true;
  /// The attribute whose SGR the terminal has now, kPlain or kUnknown.
  int attr = kUnknown;
  /// The part of the model the window shows.
  Viewport view;

  /// The window is now `rows` x `columns`. One that has just become too
  /// small for the print area, smaller than 80 x 24 (or is so from the
  /// start), gets the notice, unless it is one row high (then it gets it
  /// when it grows and is still too small). What the window shows is then
  /// unknown: repaint, or clear the model before the next paint.
  void resize(int rows, int columns);
  /// Drop the notice; the next paint draws the window whole.
  void dismissNotice();
  /// True while the notice is on the window or about to be.
  bool noticeShown() const { return notice_; }

  /// Append what draws the whole window anew from `screen`: the scrolling
  /// region, every row erased, the model's rows, the notice.
  void repaint(std::string& out, const Screen& screen);
  /// Append what brings the terminal from its last picture to `screen`,
  /// `damage` being the changes in between. The cursor is left anywhere.
  void paint(std::string& out, const Screen& screen, const Damage& damage);
  /// Append a move of the terminal's cursor to where the window shows the
  /// model's `row` and `column` (behind column 80 shows in column 80).
  void placeCursor(std::string& out, int row, int column);
  /// Append the SGR for `attribute` (the terminal's own colours instead,
  /// when colours are off and the cell is no colour content) unless it is
  /// in force already.
  void setAttribute(std::string& out, unsigned char attribute, bool colorContent = false);

 private:
  void moveTo(std::string& out, int windowRow, int windowColumn);
  void paintCells(std::string& out, const Screen& screen, int row, int first, int last);

  bool warned_ = false;  // the notice came since the window became too small
  bool notice_ = false;  // the notice takes the window's top row
  bool stale_ = false;   // the next paint draws everything
};

/// The SGR sequence for a cell attribute: "\x1b[0;40;91m" for 12 (light red).
std::string sgrFor(unsigned char attribute);

}  // namespace vox
