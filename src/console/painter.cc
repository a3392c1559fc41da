#include "console/painter.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/palette.h"

namespace vox {

namespace {

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

constexpr unsigned char kNoticeAttribute = Yellow;  // on black

}  // namespace

// ---------------------------------------------------------------------------

void Viewport::resize(int rows, int columns) {
  rows_ = rows > 0 ? rows : Screen::kRows;
  columns_ = columns > 0 ? columns : Screen::kColumns;
  if (whole()) reserved_ = 0;
  clampToModel();
}

void Viewport::reserveTop(int rows) {
  reserved_ = whole() ? 0 : std::clamp(rows, 0, rows_ - 1);
  clampToModel();
}

int Viewport::height() const {
  if (whole()) return Screen::kRows;
  return std::clamp(rows_ - reserved_, 1, Screen::kPrintRows);
}

int Viewport::width() const { return std::min(columns_, Screen::kColumns); }

bool Viewport::follow(int row, int column) {
  int oldTop = top_;
  int oldLeft = left_;
  column = std::min(column, Screen::kColumns);
  if (row < top_) top_ = row;
  if (row >= top_ + height()) top_ = row - height() + 1;
  if (column < left_) left_ = column;
  if (column >= left_ + width()) left_ = column - width() + 1;
  clampToModel();
  return top_ != oldTop || left_ != oldLeft;
}

int Viewport::windowColumn(int column) const {
  return std::min(column, Screen::kColumns) - left_ + 1;
}

void Viewport::clampToModel() {
  if (whole()) {
    top_ = left_ = 1;
    return;
  }
  top_ = std::clamp(top_, 1, Screen::kPrintRows - height() + 1);
  left_ = std::clamp(left_, 1, Screen::kColumns - width() + 1);
}

// ---------------------------------------------------------------------------

std::string sgrFor(unsigned char attribute) {
  // The PC palette's order (blue before red) is not the terminal's (red first).
  static constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = attribute & 15;
  std::string sgr = "\x1b[0;";
  if (attribute & 128) sgr += "5;";
  sgr += "40;";
  appendNumber(sgr, (fg < 8 ? 30 : 90) + kAnsiOf[fg & 7]);
  sgr += 'm';
  return sgr;
}

void Painter::resize(int rows, int columns) {
  view.resize(rows, columns);
  // Row 25 is never written: a window that shows rows 1 to 24 shows it all.
  bool small = view.windowColumns() < Screen::kColumns || view.windowRows() < Screen::kPrintRows;
  // The notice comes when the window becomes too small, and goes with the
  // next resize. A window of one row has no room for it: it comes when the
  // window grows, should it still be too small.
  notice_ = small && !warned_ && view.windowRows() > 1;
  warned_ = small && (warned_ || notice_);
}

void Painter::dismissNotice() {
  if (!notice_) return;
  notice_ = false;
  stale_ = true;
}

void Painter::setAttribute(std::string& out, unsigned char attribute, bool colorContent) {
  const int want = color || colorContent ? attribute : kPlain;
  if (attr == want) return;
  out += want == kPlain ? std::string("\x1b[0m") : sgrFor(attribute);
  attr = want;
}

void Painter::moveTo(std::string& out, int windowRow, int windowColumn) {
  out += "\x1b[";
  appendNumber(out, windowRow);
  out += ';';
  appendNumber(out, windowColumn);
  out += 'H';
}

void Painter::placeCursor(std::string& out, int row, int column) {
  moveTo(out, view.windowRow(row), view.windowColumn(column));
}

void Painter::paintCells(std::string& out, const Screen& screen, int row, int first, int last) {
  placeCursor(out, row, first);
  for (int column = first; column <= last; ++column) {
    const Cell& cell = screen.cell(row, column);
    setAttribute(out, cell.attr, cell.colorContent);
    out += cp437Utf8(cell.ch);
  }
}

void Painter::repaint(std::string& out, const Screen& screen) {
  stale_ = false;
  view.reserveTop(notice_ ? 1 : 0);
  view.follow(screen.row(), screen.column());
  // A resize makes the terminal forget its scrolling region. A viewport
  // uses none: it is redrawn whenever the model scrolls.
  out += view.whole() ? "\x1b[1;24r" : "\x1b[r";
  // After a stop or a resize the terminal's colours may be anything.
  // Erasing fills with the background in force: make it black, so that
  // every row, row 25 and the rest of a larger window too, is black.
  attr = kUnknown;
  setAttribute(out, screen.attribute());
  for (int row = 1; row <= view.windowRows(); ++row) {
    moveTo(out, row, 1);
    out += "\x1b[2K";
  }
  if (notice_) {
    moveTo(out, 1, 1);
    setAttribute(out, kNoticeAttribute);
    const size_t width = static_cast<size_t>(view.windowColumns());
    const std::string_view notice =
        width >= kSmallWindowNotice.size() ? kSmallWindowNotice : kShortSmallWindowNotice;
    out += notice.substr(0, width);
  }
  // Blanks at a row's end are left to the erase, which looks the same;
  // without colours, blank colour content does not (it is on black).
  const auto erased = [&](const Cell& cell) {
    return cell.ch == ' ' && (color || !cell.colorContent);
  };
  int right = view.left() + view.width() - 1;
  for (int row = view.top(); row < view.top() + view.height(); ++row) {
    int last = right;
    while (last >= view.left() && erased(screen.cell(row, last))) --last;
    if (last >= view.left()) paintCells(out, screen, row, view.left(), last);
  }
}

void Painter::paint(std::string& out, const Screen& screen, const Damage& damage) {
  if (!view.whole()) {
    bool moved = view.follow(screen.row(), screen.column());
    if (stale_ || moved || damage.cleared || damage.scrolled > 0) {
      repaint(out, screen);
      return;
    }
    int right = view.left() + view.width() - 1;
    for (int row = view.top(); row < view.top() + view.height(); ++row) {
      const Span& span = damage.dirty[row - 1];
      int first = std::max(span.first, view.left());
      int last = std::min(span.last, right);
      if (first <= last) paintCells(out, screen, row, first, last);
    }
    return;
  }
  if (stale_) {
    repaint(out, screen);
    return;
  }
  // Erasing and scrolling fill with the background in force: make it black
  // (the terminal's own without colours).
  if (damage.cleared || damage.scrolled > 0) setAttribute(out, screen.attribute());
  bool eraseAll = damage.cleared || damage.scrolled >= Screen::kPrintRows;
  if (eraseAll) {
    for (int row = 1; row <= Screen::kPrintRows; ++row) {
      moveTo(out, row, 1);
      out += "\x1b[2K";
    }
  }
  if (damage.scrolled > 0 && damage.scrolled < Screen::kPrintRows) {
    moveTo(out, Screen::kPrintRows, 1);
    out.append(static_cast<size_t>(damage.scrolled), '\n');
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    const Span& span = damage.dirty[row - 1];
    if (!span.empty()) paintCells(out, screen, row, span.first, span.last);
  }
}

}  // namespace vox
