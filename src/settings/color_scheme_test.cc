/*
 * Checks the colour table, the rules by which assignColor accepts a colour and an element, and the
 * menu texts. Most tests assign one colour and then look at the number and the code together,
 * since the two must agree. The tests for refused input start from the default scheme, so that an
 * unwanted change has something to overwrite.
 */
#include "settings/color_scheme.h"

#include <gtest/gtest.h>

namespace vox {
namespace {

ColorScheme defaults() {
  ColorScheme s;
  assignDefaultColors(s);
  return s;
}

TEST(ColorScheme, TableCodesAreEscBracketAndSuffix) {
  struct Row {
    float color;
    const char* code;
    const char* listText;
  };
  // A sample of rows from both halves of the table, the 0; codes and the 1; codes, with the first
  // and last row among them.
  const Row rows[] = {
      {1, "\x1b[0;34m", " 1. Dk Blue"}, {4, "\x1b[0;31m", " 4. Dk Brown"},
      {6, "\x1b[0;33m", " 6. Brown"},   {8, "\x1b[0;30m", " 8. Dk Gray"},
      {9, "\x1b[1;34m", " 9. Lt Blue"}, {12, "\x1b[1;31m", "12. Lt Red"},
      {15, "\x1b[1;37m", "15. White"},
  };
  for (const Row& r : rows) {
    ColorScheme s;
    assignColor(s, 4, r.color);
    EXPECT_EQ(s[ReportElement::Question].colorCode, r.code) << r.color;
    // ESC, "[" and a suffix of five characters.
    EXPECT_EQ(s[ReportElement::Question].colorCode.size(), 7u);
    EXPECT_EQ(s[ReportElement::Question].colorNumber, r.color);
    EXPECT_EQ(kColorTable[static_cast<int>(r.color) - 1].listText, r.listText);
  }
}

TEST(ColorScheme, ColorThatIsNotATableRowChangesNothing) {
  // Just below and above the table, between two rows, negative, and close to a row without being
  // equal to it. Element 2 starts as colour 15 and must stay so.
  for (float color : {0.0f, 16.0f, 2.5f, -3.0f, 14.999f}) {
    ColorScheme s = defaults();
    assignColor(s, 2, color);
    EXPECT_EQ(s[ReportElement::HeaderValues].colorCode, "\x1b[1;37m") << color;
    EXPECT_EQ(s[ReportElement::HeaderValues].colorNumber, 15) << color;
  }
}

TEST(ColorScheme, ElementIsRoundedToNearestTiesToEven) {
  struct Case {
    float element;
    int changed;
  };
  // The ties tell the rounding rule: 2.5 goes down to 2 and 3.5 up to 4, while rounding halves up
  // would turn 2.5 into 3.
  for (Case c : {Case{2.6f, 3}, Case{2.5f, 2}, Case{3.5f, 4}, Case{6.6f, 7}, Case{1.4f, 1}}) {
    ColorScheme s;
    assignColor(s, c.element, 5);
    // Looks at all seven elements, so a change to a neighbour is caught as well as a missing one.
    for (int e = 1; e <= 7; ++e) {
      const ElementColor& got = s.elements[e - 1];
      if (e == c.changed) {
        EXPECT_EQ(got.colorCode, "\x1b[0;35m") << c.element;
        EXPECT_EQ(got.colorNumber, 5);
      } else {
        EXPECT_TRUE(got.colorCode.empty()) << c.element << " touched " << e;
      }
    }
  }
}

TEST(ColorScheme, ElementOutsideTheSchemeChangesNothing) {
  // These round to 0, 8 and -1, just outside the scheme on both sides.
  for (float element : {0.4f, 7.6f, -1.0f}) {
    ColorScheme s = defaults();
    assignColor(s, element, 1);
    // Colour 1 is not among the defaults, so finding it anywhere would mean that an element was
    // changed.
    for (const ElementColor& c : s.elements) EXPECT_NE(c.colorNumber, 1) << element;
  }
}

TEST(ColorScheme, Defaults) {
  const ColorScheme s = defaults();
  const float numbers[7] = {14, 15, 10, 15, 13, 12, 11};
  const char* codes[7] = {"\x1b[1;33m", "\x1b[1;37m", "\x1b[1;32m", "\x1b[1;37m",
                          "\x1b[1;35m", "\x1b[1;31m", "\x1b[1;36m"};
  for (int e = 0; e < 7; ++e) {
    EXPECT_EQ(s.elements[e].colorNumber, numbers[e]) << e + 1;
    EXPECT_EQ(s.elements[e].colorCode, codes[e]) << e + 1;
  }
}

TEST(ColorScheme, BlankEmptiesEveryCodeAndZeroesEveryNumber) {
  ColorScheme s = defaults();
  blankColors(s);
  for (const ElementColor& c : s.elements) {
    EXPECT_TRUE(c.colorCode.empty());
    EXPECT_EQ(c.colorNumber, 0);
  }
}

TEST(ColorScheme, MenuTexts) {
  EXPECT_EQ(elementLabel(1), "1) File, Answered By, Date labels");
  EXPECT_EQ(elementQuestion(2), "New color for Filename, Number of People Answered, Date?");
  EXPECT_EQ(elementLabel(7), "7) Answer");
  EXPECT_EQ(elementQuestion(7), "New color for Answer?");
  // The first three characters of a label are its number, as in "4) ". A question has 14
  // characters before the name and a "?" after it, hence size - 15: "New color for Question?" has
  // 23, which leaves the 8 of "Question".
  for (int e = 1; e <= 7; ++e) {
    std::string_view label = elementLabel(e), question = elementQuestion(e);
    EXPECT_EQ(label.substr(0, 3), std::to_string(e) + ") ");
    EXPECT_EQ(question.substr(0, 14), "New color for ");
    EXPECT_EQ(question.back(), '?');
    // The question names what the label names.
    EXPECT_EQ(question.substr(14, question.size() - 15), label.substr(3));
  }
  // The first number below the range and the first above it give empty texts instead of reading
  // outside the array.
  EXPECT_TRUE(elementLabel(0).empty());
  EXPECT_TRUE(elementQuestion(8).empty());
}

}  // namespace
}  // namespace vox
