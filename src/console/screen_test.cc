#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "tests/support/failure_code.h"

namespace vox {
namespace {

// A screen whose cursor stands at row 5, `column` (1 to 81).
Screen at(int column) {
  Screen s;
  s.moveTo(5, column);
  return s;
}

// The text of `row` without its trailing blanks.
std::string trimmed(const Screen& s, int row) {
  std::string t = s.rowText(row);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST(ScreenWrite, FitRule) {
  struct Case {
    int column;                 // cursor column before the write
    size_t length;              // of a text of 'x'
    int firstRow, firstColumn;  // where its first character lands
    int row, column2;           // the cursor afterwards
  };
  const Case cases[] = {
      {60, 30, 6, 1, 6, 31},   // does not fit: line end first
      {51, 30, 5, 51, 5, 81},  // fits exactly, cursor behind column 80
      {52, 30, 6, 1, 6, 31},   // one too long
      {1, 85, 5, 1, 6, 6},     // column 1: no line end, wraps past 80
      {2, 256, 6, 1, 9, 17},   // over 255 from column 2: line end first
      {1, 256, 5, 1, 8, 17},   // over 255 from column 1: just wraps
      {81, 1, 6, 1, 6, 2},     // behind column 80: the next row
      {81, 0, 0, 0, 5, 81},    // an empty text stays behind column 80
      {40, 0, 0, 0, 5, 40},    // an empty text moves nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + " length " + std::to_string(c.length));
    Screen s = at(c.column);
    s.write(std::string(c.length, 'x'));
    EXPECT_EQ(s.row(), c.row);
    EXPECT_EQ(s.column(), c.column2);
    if (c.length > 0) {
      EXPECT_EQ(s.cell(c.firstRow, c.firstColumn).ch, 'x');
      if (c.firstColumn > 1) {
        EXPECT_EQ(s.cell(c.firstRow, c.firstColumn - 1).ch, ' ');
      }
    }
  }
}

TEST(ScreenWrite, BehindColumn80ThenLineEndLeavesNoEmptyRow) {
  Screen s;
  s.setRecording(true);
  s.writeLine(std::string(80, 'a'));
  s.writeLine("b");
  EXPECT_EQ(trimmed(s, 1), std::string(80, 'a'));
  EXPECT_EQ(trimmed(s, 2), "b");
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.takeDamage().transcript, std::string(80, 'a') + "\nb\n");
}

TEST(ScreenWrite, WrapRecordsOneLineEnd) {
  Screen s;
  s.setRecording(true);
  s.write(std::string(81, 'a'));
  EXPECT_EQ(s.takeDamage().transcript, std::string(80, 'a') + "\na");
  EXPECT_EQ(s.cell(2, 1).ch, 'a');
}

TEST(ScreenZoned, ZoneStopsAndLineEnds) {
  struct Case {
    int column;
    size_t length;
    int row, column2;  // the cursor afterwards (from row 5)
  };
  const Case cases[] = {
      {1, 11, 5, 15},                    // to the second zone
      {1, 0, 5, 15},                     // an empty text still moves on a zone
      {1, 14, 5, 29},                    // ends on a zone's last column: the zone after it
      {15, 13, 5, 29}, {29, 14, 5, 57},  // ends in column 42: the last zone
      {43, 13, 5, 57},                   // ends in column 55
      {43, 14, 6, 1},                    // ends in column 56: no zone left, line end
      {57, 0, 6, 1},                     // already at the last zone
      {50, 11, 6, 1},                    // ends in column 60
      {70, 11, 6, 1},                    // ends in column 80: one line end, no empty row
      {75, 10, 6, 15},                   // moved to a new row by the fit rule first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + " length " + std::to_string(c.length));
    Screen s = at(c.column);
    s.writeZoned(std::string(c.length, 'x'));
    EXPECT_EQ(s.row(), c.row);
    EXPECT_EQ(s.column(), c.column2);
  }
}

TEST(ScreenZoned, ThreeColumnsOnOneRow) {
  Screen s;
  s.writeZoned(" 1. Dk Blue");
  s.writeZoned("1234567890123");
  s.writeLine(" 3. Dk Cyan");
  EXPECT_EQ(s.rowText(1).substr(0, 40), " 1. Dk Blue   1234567890123  3. Dk Cyan ");
  EXPECT_EQ(s.row(), 2);
  EXPECT_EQ(s.column(), 1);
}

TEST(ScreenLineEnd, Row24ScrollsPrintAreaOnly) {
  Screen s;
  for (int r = 1; r <= 24; ++r) {
    s.moveTo(r, 1);
    s.write("row" + std::to_string(r));
  }
  s.setColor(12);
  s.moveTo(24, 10);
  s.lineEnd();
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 1);
  EXPECT_EQ(trimmed(s, 1), "row2");
  EXPECT_EQ(trimmed(s, 23), "row24");
  EXPECT_EQ(trimmed(s, 24), "");
  EXPECT_EQ(s.cell(24, 1).attr, 12);  // the new row in the current colours
  EXPECT_EQ(s.cell(25, 1).attr, 7);   // row 25 as it was
  EXPECT_EQ(s.scrollCount(), 1);

  s.write("x");
  Damage d = s.takeDamage();
  EXPECT_EQ(d.scrolled, 1);
  EXPECT_EQ(d.dirty[22].first, 1);  // "row24" was written before the scroll: now row 23
  EXPECT_EQ(d.dirty[22].last, 5);
  EXPECT_EQ(d.dirty[23].first, 1);  // the "x" after it
  EXPECT_EQ(d.dirty[23].last, 1);
  EXPECT_TRUE(d.dirty[24].empty());
}

TEST(ScreenColor, RangeAndAttributes) {
  Screen s;
  EXPECT_EQ(s.color(), 7);
  for (int bad : {32, -1, 1000})
    EXPECT_EQ(5, voxtest::failureCode([&] { s.setColor(bad); })) << bad << " was taken";
  EXPECT_EQ(s.color(), 7);
  struct Case {
    int color;
    unsigned char attr;
  };
  for (Case c : {Case{0, 0x00}, Case{15, 0x0F}, Case{16, 0x80}, Case{27, 0x8B}, Case{31, 0x8F}}) {
    s.setColor(c.color);
    s.moveTo(1, 1);
    s.write("a");
    EXPECT_EQ(s.cell(1, 1).attr, c.attr) << c.color;
  }
}

TEST(ScreenClear, BlanksPrintAreaInCurrentColours) {
  Screen s;
  s.write("hello");
  s.takeDamage();
  s.setColor(20);
  s.clear();
  EXPECT_EQ(trimmed(s, 1), "");
  EXPECT_EQ(s.cell(24, 80).attr, 0x84);
  EXPECT_EQ(s.cell(25, 80).attr, 7);
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.column(), 1);
  Damage d = s.takeDamage();
  EXPECT_TRUE(d.cleared);
  EXPECT_TRUE(d.dirty[0].empty());

  // Once cleared, only cells that really change are damage.
  s.write("abc");
  s.takeDamage();
  s.moveTo(1, 1);
  s.write("abd");
  d = s.takeDamage();
  EXPECT_EQ(d.dirty[0].first, 3);
  EXPECT_EQ(d.dirty[0].last, 3);
  s.moveTo(1, 1);
  s.setColor(4);
  s.write("a");
  EXPECT_EQ(s.takeDamage().dirty[0].first, 1);
}

TEST(ScreenPut, NoFitRule) {
  Screen s = at(75);
  s.put("Your Choice? ");
  EXPECT_EQ(s.rowText(5).substr(74), "Your C");
  EXPECT_EQ(trimmed(s, 6), "hoice?");
  EXPECT_EQ(s.column(), 8);
}

}  // namespace
}  // namespace vox
