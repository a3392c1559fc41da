#include "console/painter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vox {
namespace {

/// What a window shows after the painter's bytes: each cell's character
/// (UTF-8) and whether its background is black (SGR 40) or the terminal's
/// own. It knows the sequences a viewport is painted with: cursor moves,
/// row erases, SGR and the scrolling region's reset.
struct Window {
  Window(int rows, int columns)
      : columns(columns),
        text(rows, std::vector<std::string>(columns, " ")),
        black(rows, std::vector<bool>(columns, false)) {}

  /// Take `bytes` as the terminal would.
  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = bytes.find_first_not_of("0123456789;", i + 2);
        ASSERT_NE(end, std::string_view::npos);
        const std::string params(bytes.substr(i + 2, end - i - 2));
        const char final = bytes[end];
        if (final == 'H') {
          row = std::stoi(params) - 1;
          column = std::stoi(params.substr(params.find(';') + 1)) - 1;
        } else if (final == 'K') {
          for (int c = 0; c < columns; ++c) text[row][c] = " ", black[row][c] = background;
        } else if (final == 'm') {
          background = params.find(";40") != std::string::npos;
        } else {
          EXPECT_EQ(final, 'r') << params;
        }
        i = end + 1;
        continue;
      }
      std::size_t length = 1;
      while (i + length < bytes.size() && (bytes[i + length] & 0xC0) == 0x80) ++length;
      if (column < columns)
        text[row][column] = bytes.substr(i, length), black[row][column] = background;
      ++column;
      i += length;
    }
  }

  /// Each row's backgrounds: "#" for black, "." for the terminal's own.
  std::vector<std::string> backgrounds() const {
    std::vector<std::string> rows;
    for (const std::vector<bool>& cells : black) {
      rows.emplace_back();
      for (bool b : cells) rows.back() += b ? '#' : '.';
    }
    return rows;
  }

  int columns;
  std::vector<std::vector<std::string>> text;
  std::vector<std::vector<bool>> black;
  int row = 0, column = 0;  ///< the cursor, from 0
  bool background = false;  ///< black in force
};

TEST(Viewport, FollowsTheCursorAsLittleAsItTakes) {
  struct Case {
    int rows, columns, reserved;  // the window
    int cursorRow, cursorColumn;  // the model's cursor, one move after the other
    int top, left;                // the view afterwards
    bool moved;
  };
  // One window of 60 x 15 with the notice row, the cursor going down,
  // right, back up and left; the same made two rows high, the notice's and
  // one of the view, the cursor reaching the right edge and going one
  // column past it, then one row down and one column on; then other
  // windows from the start.
  const Case cases[] = {
      {15, 60, 1, 1, 1, 1, 1, false},     {15, 60, 1, 14, 1, 1, 1, false},
      {15, 60, 1, 15, 1, 2, 1, true},     {15, 60, 1, 24, 81, 11, 21, true},
      {15, 60, 1, 20, 30, 11, 21, false}, {15, 60, 1, 3, 5, 3, 5, true},
      {2, 60, 1, 3, 64, 3, 5, false},     {2, 60, 1, 3, 65, 3, 6, true},
      {2, 60, 1, 4, 66, 4, 7, true},
  };
  Viewport v;
  for (const Case& c : cases) {
    v.resize(c.rows, c.columns);
    v.reserveTop(c.reserved);
    EXPECT_EQ(v.follow(c.cursorRow, c.cursorColumn), c.moved)
        << c.cursorRow << "," << c.cursorColumn;
    EXPECT_EQ(v.top(), c.top) << c.cursorRow;
    EXPECT_EQ(v.left(), c.left) << c.cursorColumn;
  }
  // The cursor's cell in the window: below the notice row, on the right edge.
  EXPECT_EQ(v.windowRow(4), 2);
  EXPECT_EQ(v.windowColumn(66), 60);

  struct Size {
    int rows, columns;
    bool whole;
    int height, width;
  };
  const Size sizes[] = {{25, 80, true, 25, 80},  {40, 120, true, 25, 80}, {24, 80, false, 24, 80},
                        {60, 40, false, 24, 40}, {0, 0, true, 25, 80},    {1, 1, false, 1, 1}};
  for (const Size& s : sizes) {
    Viewport w;
    w.resize(s.rows, s.columns);
    EXPECT_EQ(w.whole(), s.whole) << s.rows << "x" << s.columns;
    EXPECT_EQ(w.height(), s.height) << s.rows << "x" << s.columns;
    EXPECT_EQ(w.width(), s.width) << s.rows << "x" << s.columns;
    EXPECT_FALSE(w.follow(24, 81) && s.whole);  // a whole window never moves
  }
}

// Painting: what the terminal receives for the model's changes.
std::string painted(Screen& s, Painter& p) {
  std::string out;
  p.paint(out, s, s.takeDamage());
  return out;
}

TEST(Painter, CellsWithColoursAndGlyphs) {
  Screen s;
  Painter p;
  s.moveTo(3, 5);
  s.setColor(12);
  s.write("ab");
  s.setColor(27);
  s.write("\x01\x1b");
  EXPECT_EQ(painted(s, p), "\x1b[3;5H\x1b[0;40;91mab\x1b[0;5;40;96m☺←");
  s.setColor(27);
  s.write("c");  // the colour in force is not sent again
  EXPECT_EQ(painted(s, p), "\x1b[3;9Hc");
  // The PC palette by name: black, blue, brown, light grey, yellow, blinking dark grey.
  EXPECT_EQ(sgrFor(0), "\x1b[0;40;30m");
  EXPECT_EQ(sgrFor(1), "\x1b[0;40;34m");
  EXPECT_EQ(sgrFor(6), "\x1b[0;40;33m");
  EXPECT_EQ(sgrFor(7), "\x1b[0;40;37m");
  EXPECT_EQ(sgrFor(14), "\x1b[0;40;93m");
  EXPECT_EQ(sgrFor(0x88), "\x1b[0;5;40;90m");
}

TEST(Painter, ClearThenScrollThenCells) {
  Screen s;
  Painter p;
  p.attr = 7;
  s.clear();
  s.moveTo(24, 1);
  s.write("x");
  s.lineEnd();
  s.write("y");
  std::string out = painted(s, p);
  std::string erase;
  for (int r = 1; r <= 24; ++r) erase += "\x1b[" + std::to_string(r) + ";1H\x1b[2K";
  EXPECT_EQ(out, erase + "\x1b[24;1H\n\x1b[23;1Hx\x1b[24;1Hy");
}

TEST(Painter, NoColourSendsNoColours) {
  Screen s;
  Painter p;
  p.color = false;
  s.setColor(14);
  s.clear();
  s.writeLine("yellow \x07 bell");
  std::string out = painted(s, p);
  // The terminal's own colours, set once, and no other SGR.
  EXPECT_EQ(out.find("\x1b[0m"), 0u) << out;
  EXPECT_EQ(out.find('m', 4), std::string::npos) << out;
  EXPECT_EQ(out.find('\a'), std::string::npos);  // the byte shows as its glyph
  EXPECT_NE(out.find("yellow • bell"), std::string::npos);
}

// Thirty lines written on the model: rows 1 to 23 hold "row 8" to "row 30"
// after the scrolls, and a prompt waits on row 24.
Screen thirtyRows() {
  Screen s;
  s.clear();
  for (int i = 1; i <= 30; ++i) s.writeLine("row " + std::to_string(i));
  s.write("> ");
  return s;
}

TEST(Painter, SmallWindowShowsTheCursorsPartAndTheNoticeOnce) {
  Screen s = thirtyRows();
  Painter p;
  p.color = false;
  p.resize(15, 60);
  ASSERT_TRUE(p.noticeShown());
  std::string out;
  p.paint(out, s, s.takeDamage());
  // No scrolling region; every window row erased; the notice on row 1; the
  // view of model rows 11 to 24 on window rows 2 to 15.
  EXPECT_EQ(out.rfind("\x1b[r", 0), 0u) << out;
  EXPECT_NE(out.find("\x1b[15;1H\x1b[2K"), std::string::npos);
  EXPECT_NE(out.find("\x1b[1;1H" + std::string(kSmallWindowNotice)), std::string::npos);
  EXPECT_NE(out.find("\x1b[2;1Hrow 18"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[14;1Hrow 30"), std::string::npos) << out;
  EXPECT_EQ(out.find("row 17"), std::string::npos);
  out.clear();
  p.placeCursor(out, s.row(), s.column());
  EXPECT_EQ(out, "\x1b[15;3H");

  // A change within the view: only its cells.
  s.write("ab");
  out.clear();
  p.paint(out, s, s.takeDamage());
  EXPECT_EQ(out, "\x1b[15;3Hab");

  // Dismissed, the notice row goes back to the view.
  p.dismissNotice();
  EXPECT_FALSE(p.noticeShown());
  out.clear();
  p.paint(out, s, s.takeDamage());
  EXPECT_EQ(out.find(std::string(kSmallWindowNotice)), std::string::npos);
  EXPECT_NE(out.find("\x1b[1;1Hrow 17"), std::string::npos) << out;

  // A resize to another small window brings no notice; to a whole one it
  // sets the scrolling region and draws the model row for row.
  p.resize(10, 40);
  EXPECT_FALSE(p.noticeShown());
  p.resize(25, 80);
  out.clear();
  p.repaint(out, s);
  EXPECT_EQ(out.rfind("\x1b[1;24r", 0), 0u);
  EXPECT_NE(out.find("\x1b[1;1Hrow 8"), std::string::npos);
  EXPECT_NE(out.find("\x1b[24;1H> ab"), std::string::npos);
  // 80 x 24 shows all the print area: no notice. Smaller: the notice again.
  p.resize(24, 80);
  EXPECT_FALSE(p.noticeShown());
  p.resize(25, 80);
  p.resize(23, 80);
  EXPECT_TRUE(p.noticeShown());
}

TEST(Painter, TheNoticeNeedsARowOfItsOwn) {
  // Two rows: the notice, and under it the cursor's row.
  Screen s = thirtyRows();
  const std::string notice = "\x1b[1;1H" + std::string(kSmallWindowNotice);
  Painter two;
  two.color = false;
  two.resize(2, 80);
  std::string out;
  two.paint(out, s, s.takeDamage());
  EXPECT_NE(out.find(notice), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[2;1H>"), std::string::npos) << out;
  EXPECT_EQ(out.find("row 30"), std::string::npos) << out;
  out.clear();
  two.placeCursor(out, s.row(), s.column());
  EXPECT_EQ(out, "\x1b[2;3H");

  // One row has no room for it: the cursor's row alone, and the notice
  // once the window grows while still too small.
  Painter one;
  one.color = false;
  one.resize(1, 80);
  EXPECT_FALSE(one.noticeShown());
  out.clear();
  one.paint(out, s, s.takeDamage());
  one.placeCursor(out, s.row(), s.column());
  EXPECT_EQ(out.find(notice), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[1;1H>"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[1;3H");
  one.resize(1, 60);
  EXPECT_FALSE(one.noticeShown());
  one.resize(2, 60);
  EXPECT_TRUE(one.noticeShown());
}

TEST(Painter, NoticeHasAShortFormForNarrowWindows) {
  Screen s = thirtyRows();
  struct Case {
    int columns;
    std::string notice;
  } cases[] = {
      {79, std::string(kSmallWindowNotice)},
      {51, std::string(kSmallWindowNotice)},
      {50, "VOXTALLY wants 80x24"},
      {20, "VOXTALLY wants 80x24"},
      {12, "VOXTALLY wan"},
  };
  for (const Case& c : cases) {
    Painter p;
    p.color = false;
    p.resize(15, c.columns);
    std::string out;
    p.repaint(out, s);
    const std::string row1 = "\x1b[1;1H" + c.notice;
    const std::size_t at = out.find(row1);
    ASSERT_NE(at, std::string::npos) << c.columns << out;
    EXPECT_EQ(out.compare(at + row1.size(), 2, "\x1b["), 0) << c.columns;  // nothing more
  }
}

TEST(Painter, SmallWindowRedrawsOnEveryScroll) {
  Screen s = thirtyRows();
  Painter p;
  p.color = false;
  p.resize(10, 80);
  p.dismissNotice();
  std::string out;
  p.paint(out, s, s.takeDamage());
  s.writeLine("");
  out.clear();
  p.paint(out, s, s.takeDamage());
  // Never the terminal's own line feed: model rows 15 to 24 drawn again.
  EXPECT_EQ(out.find('\n'), std::string::npos);
  EXPECT_NE(out.find("\x1b[1;1Hrow 23"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[9;1H>"), std::string::npos) << out;
}

TEST(Painter, RepaintSetsTheColoursBeforeItErasesOrDraws) {
  // The terminal's colours after a stop or a resize are anything: though
  // the painter sent colour 15 last, the repaint sends it again, before the
  // first erase, and so every cell of colour 15 is drawn in it.
  Screen s;
  s.setColor(15);
  s.clear();
  s.writeLine("title");
  Painter p;
  std::string out;
  p.paint(out, s, s.takeDamage());
  out.clear();
  p.repaint(out, s);
  const std::size_t sgr = out.find(sgrFor(15));
  ASSERT_NE(sgr, std::string::npos) << out;
  EXPECT_LT(sgr, out.find("\x1b[1;1H\x1b[2K"));
  // All 25 rows erased on black, row 25 too.
  EXPECT_NE(out.find("\x1b[25;1H\x1b[2K"), std::string::npos);
  EXPECT_EQ(out.find(sgrFor(15), sgr + 1), std::string::npos);  // once is enough
}

TEST(Painter, WithoutColoursOnlyColourContentIsInColour) {
  Screen s;
  s.setColor(14);
  s.clear();
  s.write("plain ");
  s.setColorContent(true);
  s.write("yellow");
  s.setColorContent(false);
  s.write(" plain");
  Painter p;
  p.color = false;
  std::string out;
  p.paint(out, s, s.takeDamage());
  // The terminal's own colours for the erase and the plain text, colour 14
  // on black for the content, and back.
  EXPECT_EQ(out.find(sgrFor(14)), out.find("yellow") - sgrFor(14).size()) << out;
  EXPECT_NE(out.find("yellow\x1b[0m plain"), std::string::npos) << out;
  EXPECT_EQ(out.rfind("\x1b[0m", out.find("\x1b[1;1H\x1b[2K")), 0u) << out;
  // A cell that becomes colour content with the same character is a change.
  s.moveTo(1, 1);
  s.setColorContent(true);
  s.write("p");
  out.clear();
  p.paint(out, s, s.takeDamage());
  EXPECT_EQ(out, "\x1b[1;1H" + sgrFor(14) + "p");
}

// Without colours, the colours menu's credit row in a window of 16 columns
// or fewer shows only blanks of colour content (its text starts in column
// 17): they are black as they are written and black when the window is
// drawn anew after a resize, as everywhere else in the preview.
TEST(Painter, WithoutColoursBlankColourContentIsTheSameDrawnOrDrawnAnew) {
  for (int columns : {16, 10}) {
    Screen s;
    Painter p;
    p.color = false;
    p.resize(25, columns);
    p.dismissNotice();
    Window window(25, columns);
    std::string out;
    // Each write is shown at once, as the console does.
    const auto show = [&] {
      out.clear();
      p.paint(out, s, s.takeDamage());
      window.feed(out);
    };
    s.setColor(15);
    s.clear();
    s.writeLine("Colors");
    show();
    s.setColor(10);
    s.setColorContent(true);
    s.writeLine(std::string(16, ' ') + "Courtesy of Voxtally");
    s.setColorContent(false);
    show();
    s.setColor(15);
    s.write("Your Choice? ");
    show();
    EXPECT_EQ(window.backgrounds()[1], std::string(columns, '#')) << columns;

    Window anew = window;
    p.resize(25, columns);
    out.clear();
    p.repaint(out, s);
    anew.feed(out);
    EXPECT_EQ(anew.text, window.text) << columns;
    EXPECT_EQ(anew.backgrounds(), window.backgrounds()) << columns;
  }
}

}  // namespace
}  // namespace vox
