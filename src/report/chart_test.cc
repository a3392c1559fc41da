#include "report/chart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/examples.h"

namespace vox {
namespace {

ColorScheme defaultColors() {
  ColorScheme colors;
  assignDefaultColors(colors);
  return colors;
}

TEST(Chart, BundledExampleByteForByte) {
  voxtest::BundledExample ex;
  EXPECT_EQ(chartText(*ex.tally, ex.list, defaultColors(), "SURVEY.ANS", "12-23-2026"),
            voxtest::fixture("SURVEY.BUL"));
}

// Colour codes with CR and LF bytes in them leave the chart's lines whole.
TEST(Chart, LineEndsInColourCodesDoNotBreakLines) {
  voxtest::BundledExample ex;
  ColorScheme broken = defaultColors();
  for (ElementColor& e : broken.elements) e.colorCode = "\n" + e.colorCode.insert(3, "\r\n") + "\r";
  EXPECT_EQ(chartText(*ex.tally, ex.list, broken, "SURVEY.ANS", "12-23-2026"),
            voxtest::fixture("SURVEY.BUL"));
}

TEST(Chart, BarsRoundToTheNearestCellHalfUpAndExactly) {
  struct Case {
    std::uint64_t count, sum;
    int cells, length;
  };
  const Case cases[] = {
      {1, 1, 35, 35},    // the whole question: the full bar
      {1, 2, 35, 18},    // 17.5 cells: a half rounds up
      {1, 2, 34, 17},    // exactly half
      {1, 5, 3, 1},      // 0.6 cells
      {2, 5, 3, 1},      // 1.2 cells
      {3, 4, 3, 2},      // 2.25 cells
      {1, 1000, 35, 1},  // 0.035 cells: an answer given keeps a cell
      // 1.4999... cells, which a double quotient would take for 1.5.
      {std::uint64_t{1} << 60, (std::uint64_t{1} << 62) + 1, 6, 1},
      {UINT64_MAX - 1, UINT64_MAX, 79, 79},  // nothing overflows
      {UINT64_MAX / 2, UINT64_MAX, 79, 39},  // 39.4999...
      {UINT64_MAX / 2 + 1, UINT64_MAX, 79, 40},
      {1, 1, 65535, 65535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(barCells(c.count, c.sum, c.cells), c.length)
        << c.count << " of " << c.sum << " in " << c.cells;
  }
}

// A question answered only "A" and one answered 1000 to 1: the full bar,
// 100.0%; the count 1000 in plain digits, never the report's overflow form;
// the widest count pushes no line past column 79, the narrower ones are
// padded to end there too; an empty line between the questions.
TEST(Chart, WholeShareFillsTheBarAndLinesEndInColumn79) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  list.questionText[3] = "Everyone agrees?";
  t->answerCount[3][1] = 12;
  t->answerText[3][1] = "[A] - Yes, all of us";
  t->answerCount[4][2] = 1000;
  t->answerText[4][2] = "No";
  t->answerCount[4][1] = 1;
  t->answerText[4][1] = "[Y]";
  const std::vector<std::string> lines = chartLines(*t, list, ColorScheme{}, "X.ANS", "01-01-2000");
  ASSERT_EQ(lines.size(), 3u + 2 + 1 + 3);
  // Label 4, text 14 + 1 ("Yes, all of us"), count 1 + 4 + 1 (the digits of
  // 1000), percentage 7.
  const std::string fullBar(79 - 4 - 15 - 6 - 7, '\xDC');
  EXPECT_EQ(lines[3], "Everyone agrees?");
  EXPECT_EQ(lines[4], "  A Yes, all of us " + fullBar + "   12 100.0% ");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "");  // question 4 has no text in the list
  EXPECT_EQ(lines[7],
            "Yes [Y]            \xDC" + std::string(fullBar.size() - 1, ' ') + "    1   0.0% ");
  // 46.95 cells of 47 round up to the full bar.
  EXPECT_EQ(lines[8], " No                " + fullBar + " 1000  99.9% ");
  for (std::size_t i : {4, 7, 8}) EXPECT_EQ(lines[i].size(), 79u) << i;
}

TEST(Chart, CountsOfAHundredAndMoreInPlainDigits) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  t->answerCount[1][1] = 129;
  t->answerText[1][1] = "Y";
  t->answerCount[1][2] = 7;
  t->answerText[1][2] = "N";
  const std::vector<std::string> lines = chartLines(*t, list, ColorScheme{}, "X.ANS", "01-01-2000");
  ASSERT_EQ(lines.size(), 3u + 3);
  EXPECT_TRUE(lines[4].ends_with(" 129  94.8% ")) << lines[4];
  EXPECT_TRUE(lines[5].ends_with("   7   5.1% ")) << lines[5];
  EXPECT_EQ(lines[4].size(), 79u);
  EXPECT_EQ(lines[5].size(), 79u);
}

TEST(Chart, AnswerTextWithoutItsOwnBracketedKey) {
  const struct {
    int answer;
    const char* text;
    const char* shown;
  } cases[] = {
      {1, "[A] - A friend told me.", "A friend told me."},
      {10, "[10] - Every day", "Every day"},
      {3, "[ 3] - Three", "Three"},
      {3, "[03] - Three", "Three"},
      {9, "[ 9] - Nine", "Nine"},
      {19, "[19] - Nineteen", "Nineteen"},
      {1, "[Y] - Sure", "Sure"},
      {2, "[N] - Never", "Never"},
      {4, "[D] - ", ""},
      // Any other text stays as it is.
      {1, "[B] - Not its key", "[B] - Not its key"},
      {25, "[Y] - Letter Y", "Letter Y"},
      {3, "[ 4] - Four", "[ 4] - Four"},
      {1, "[Y]", "[Y]"},
      {1, "[A]- tight", "[A]- tight"},
      {1, "[A] -\ttab", "[A] -\ttab"},
      {1, "[A]  - two", "[A]  - two"},
      {1, "[ A] - spaced", "[ A] - spaced"},
      {1, "Yes", "Yes"},
      {1, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chartAnswerText(c.answer, c.text), c.shown) << c.answer << " " << c.text;
}

TEST(Chart, LongTextsAreCutAtTheirColumns) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  list.questionText[1] = std::string(70, 'q') + " and then more";
  t->answerCount[1][1] = 1;
  t->answerText[1][1] = "[A] - " + std::string(50, 'a');
  t->answerCount[1][2] = 1;
  t->answerText[1][2] = "[B] -\tshort\x1b[2J";  // neither moves a column
  t->respondentCount = 2;
  const std::string longName = "C:\\BBS\\" + std::string(10, 'D') + "\\SURVEYS\\2026\\DECEMBER.ANS";
  const std::vector<std::string> lines =
      chartLines(*t, list, defaultColors(), longName, "01-01-2000");
  const ColorScheme blank;
  const std::vector<std::string> plain = chartLines(*t, list, blank, longName, "01-01-2000");
  ASSERT_EQ(plain.size(), 6u);
  EXPECT_EQ(plain[0],
            "File: ...DDDDD\\SURVEYS\\2026\\DECEMBER.ANS   Answered by:  2    As of: 01-01-2000");
  EXPECT_EQ(plain[0].size(), 79u);
  EXPECT_EQ(plain[3], std::string(70, 'q') + " and then");
  EXPECT_EQ(plain[4].substr(0, 35), "  A " + std::string(30, 'a') + " ");
  EXPECT_EQ(plain[5].substr(0, 35), "  B [B] - short" + std::string(20, ' '));
  for (const std::string& line : plain) EXPECT_LE(line.size(), 79u) << line;
  // The coloured chart holds the same text with one code in front of each piece.
  EXPECT_EQ(lines[0].substr(0, 13), "\x1b[1;33mFile: ");
  EXPECT_EQ(lines[4].substr(0, 7), "\x1b[1;36m");
}

TEST(Chart, NoAnswersGivesTheHeaderAlone) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  list.questionText[1] = "Unanswered";
  EXPECT_EQ(chartText(*t, list, ColorScheme{}, "E.ANS", "01-05-2000"),
            "File: E.ANS   Answered by:  0    As of: 01-05-2000\r\n"
            "                Courtesy of Voxtally by Brightwell Software\r\n"
            "\r\n");
}

}  // namespace
}  // namespace vox
