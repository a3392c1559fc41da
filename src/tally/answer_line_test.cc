#include "tally/answer_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/value_text.h"
#include "tally/number_field.h"
#include "tests/support/examples.h"

namespace vox {
namespace {

using voxtest::kWorkedAnswers;

std::unique_ptr<TallyTable> tally(const std::vector<std::string>& lines) {
  auto table = std::make_unique<TallyTable>();
  for (const std::string& line : lines) tallyLine(*table, line);
  return table;
}

std::uint64_t totalCount(const TallyTable& t) {
  std::uint64_t sum = 0;
  for (const auto& row : t.answerCount)
    for (std::uint64_t c : row) sum += c;
  return sum;
}

TEST(Tally, WorkedExample) {
  auto t = tally(kWorkedAnswers);
  EXPECT_EQ(t->respondentCount, 3u);
  struct Cell {
    int q, a;
    std::uint64_t count;
    const char* text;
  };
  const Cell cells[] = {
      {1, 1, 2, "[A] - The chicken came first."},
      {1, 2, 1, "[B] - The egg came first."},
      {2, 1, 1, "Yes"},
      {2, 2, 1, "[N]"},
      {12, 3, 1, "[ 3] - Three"},
      {12, 10, 1, "[10] - Ten"},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(t->answerCount[c.q][c.a], c.count) << c.q << "/" << c.a;
    EXPECT_EQ(t->answerText[c.q][c.a], c.text) << c.q << "/" << c.a;
  }
  EXPECT_EQ(totalCount(*t), 7u);  // every other cell is 0
}

// "     " + columns 6 to 8 + the rest from column 9.
std::string answerLine(const std::string& questionColumns, const std::string& rest) {
  return "     " + questionColumns + rest;
}

TEST(Tally, OneLine) {
  struct Case {
    std::string line;
    int q, a;  // q 0: the line counts nowhere
    const char* text;
  };
  const Case cases[] = {
      // Question columns.
      {answerLine("12:", "   [A] x"), 12, 1, "[A] x"},
      {answerLine("1: ", "   [A] x"), 1, 1, "[A] x"},
      {answerLine(" 7 ", "   [A] x"), 7, 1, "[A] x"},
      {answerLine("1 2", "   [A] x"), 12, 1, "[A] x"},  // blanks inside a number are ignored
      {answerLine("\t3:", "   [A] x"), 3, 1, "[A] x"},  // a tab is a blank too
      {answerLine("1E1", "   [A] x"), 10, 1, "[A] x"},  // exponent form
      {answerLine("99 ", "   [A] x"), 99, 1, "[A] x"},
      {answerLine("100", "   [A] x"), 0, 0, nullptr},    // no such question
      {answerLine("-5 ", "   [A] x"), 0, 0, nullptr},    // negative, also in columns 6-7
      {answerLine("ab ", "   [A] x"), 0, 0, nullptr},    // no number
      {answerLine(":5:", "   [B] - y"), 0, 0, nullptr},  // a number must begin in column 6
      {answerLine("5::", "   [B] - y"), 5, 2, "[B] - y"},
      {"    ", 0, 0, nullptr},  // shorter than 6
      {"", 0, 0, nullptr},
      // Letter answers: "[" in 12, "]" in 14, whatever stands in 11.
      {answerLine("3: ", "  x[B] text  "), 3, 2, "[B] text  "},
      {answerLine("3: ", "   [Z]"), 3, 26, "[Z]"},
      {answerLine("3: ", "   [Y] - Yes"), 3, 25, "[Y] - Yes"},  // the letter Y, not yes/no
      {answerLine("3: ", "   [@] at"), 0, 0, nullptr},          // answer 0
      {answerLine("3: ", "   [a] lower"), 0, 0, nullptr},       // 33: beyond the table
      {answerLine("3: ", "   [1] digit"), 0, 0, nullptr},       // negative
      {answerLine("3: ", "   [\x82] high"), 0, 0, nullptr},
      // Numbered answers: "[" in 11, "]" in 14.
      {answerLine("4: ", "  [ 3] - Three"), 4, 3, "[ 3] - Three"},
      {answerLine("4: ", "  [26]"), 4, 26, "[26]"},
      {answerLine("4: ", "  [27]"), 0, 0, nullptr},
      {answerLine("4: ", "  [-1]"), 0, 0, nullptr},
      {answerLine("4: ", "  [ 0]"), 0, 0, nullptr},
      {answerLine("4: ", "  [3]]"), 4, 3, "[3]]"},   // "]" in 13 and 14: numbered comes first
      {answerLine("4: ", "  [Y]]"), 0, 0, nullptr},  // ... so "Y]" is the value 0
      // Bracketed yes/no: "[" in 11, "]" in 13.
      {answerLine("5: ", "  [Y] sure"), 5, 1, "[Y] sure"},
      {answerLine("5: ", "  [N]"), 5, 2, "[N]"},
      {answerLine("5: ", "  [y]"), 0, 0, nullptr},
      {answerLine("5: ", "  [X]"), 0, 0, nullptr},
      // Plain yes/no: exactly 11 characters.
      {answerLine("6: ", "  Y"), 6, 1, "Yes"},
      {answerLine("6: ", "  N"), 6, 2, "No"},
      {answerLine("6: ", "  Y "), 0, 0, nullptr},
      {answerLine("6: ", "  y"), 0, 0, nullptr},
      {answerLine("6: ", "  YN"), 0, 0, nullptr},
      // Separators are never answers.
      {"-    1:    [A] x", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto t = tally({c.line});
    if (c.q == 0) {
      for (int q = 0; q < kQuestions; ++q)
        for (int a = 1; a < kAnswers; ++a) ASSERT_EQ(t->answerCount[q][a], 0u) << q << "/" << a;
      continue;
    }
    EXPECT_EQ(totalCount(*t), 1u);
    EXPECT_EQ(t->answerCount[c.q][c.a], 1u);
    EXPECT_EQ(t->answerText[c.q][c.a], c.text);
    EXPECT_EQ(t->respondentCount, 0u);
  }
}

TEST(Tally, SeparatorLines) {
  auto t = tally({"-", "-    1:    [A] x", "--------", " -", "x-"});
  EXPECT_EQ(t->respondentCount, 3u);
  EXPECT_EQ(totalCount(*t), 0u);
}

TEST(Tally, BracketedNeitherYesNorNoDoesNotRepeatTheLineBefore) {
  auto t = tally({"     5:    [A] first", "     5:   [X]", "     5:   [?]"});
  EXPECT_EQ(t->answerCount[5][1], 1u);
  EXPECT_EQ(totalCount(*t), 1u);
}

// A line shaped like an answer that counts in no cell is counted as
// uncounted, with the reason of the first; a line without a question
// number, or of no answer form, is not.
TEST(Tally, LinesShapedLikeAnswersThatCountNowhere) {
  struct Case {
    std::string line;
    const char* reason;   // empty: not an uncounted line
    bool counts = false;  // counted in a cell
  };
  const Case cases[] = {
      {"     3:   [96] - 9600", "its answer [96] is no number 1 to 26"},
      {"     3:   [ 0] - none", "its answer [ 0] is no number 1 to 26"},
      {"     3:   [  ] - none", "its brackets hold no answer"},
      {"     4:    [a] - lower case", "its answer [a] is no letter A to Z"},
      {"     4:    [@]", "its answer [@] is no letter A to Z"},
      {"     4:    [ ]", "its brackets hold no answer"},
      {"     5:   [y]", "its answer [y] is neither [Y] nor [N]"},
      {"     100:  [A] - x", "its question, 100, is outside 1 to 99"},
      {"     -1:  Y", "its question, -1, is outside 1 to 99"},
      {"     1:    [A] - counted", "", true},
      {"Comment    [a] no question", ""},
      {"     0:    [a]", ""},
      {"     3:   [96", ""},
  };
  for (const Case& c : cases) {
    auto t = tally({"     1:    [A] - first", c.line});
    const bool uncounted = *c.reason != 0;
    EXPECT_EQ(uncountedReason(c.line), c.reason) << c.line;
    EXPECT_EQ(t->uncounted.lines, uncounted ? 1u : 0u) << c.line;
    EXPECT_EQ(t->uncounted.firstLine, uncounted ? 2u : 0u) << c.line;
    EXPECT_EQ(t->uncounted.firstReason, c.reason) << c.line;
    EXPECT_EQ(totalCount(*t), c.counts ? 2u : 1u) << c.line;
  }
  // Of several, the first one's line and reason.
  auto t = tally({"     3:   [96]", "-", "     100:  [A]", "     3:   [96]"});
  EXPECT_EQ(t->uncounted.lines, 3u);
  EXPECT_EQ(t->uncounted.firstLine, 1u);
  EXPECT_EQ(t->uncounted.firstReason, "its answer [96] is no number 1 to 26");
  EXPECT_EQ(t->linesRead, 4u);
}

TEST(Tally, LaterTextOfTheSameAnswerWins) {
  auto t = tally({"     1:    [C] - early", "     1:    [C] - later text  "});
  EXPECT_EQ(t->answerCount[1][3], 2u);
  EXPECT_EQ(t->answerText[1][3], "[C] - later text  ");
}

TEST(Tally, NumberTextThatWouldFailCountsAsNoNumber) {
  // ".5%" fails parseNumber (13); columns 6 and 7 then give .5, which rounds
  // to question 0, a cell that is never reported.
  auto t = tally({answerLine(".5%", "   [A] x"), answerLine("4: ", "  [.5]")});
  for (int q = 1; q < kQuestions; ++q)
    for (int a = 1; a < kAnswers; ++a) EXPECT_EQ(t->answerCount[q][a], 0u) << q << "/" << a;
}

// The quick path of fieldValue must give parseNumber's value for every text
// of up to three characters from the characters that matter.
TEST(Tally, FieldValueAgreesWithParseNumber) {
  const std::string alphabet = " 0159:.-+E%&H#!\tx";
  std::vector<std::string> texts = {""};
  for (char a : alphabet) {
    texts.push_back({a});
    for (char b : alphabet) {
      texts.push_back({a, b});
      for (char c : alphabet) texts.push_back({a, b, c});
    }
  }
  for (const std::string& text : texts) {
    double expected;
    try {
      expected = parseNumber(text);
    } catch (const Failure&) {
      expected = 0;
    }
    ASSERT_EQ(fieldValue(text), expected) << "[" << text << "]";
  }
}

// parseNumber's value of a field, 0 where it would fail.
double reference(const std::string& text) {
  try {
    return parseNumber(text);
  } catch (const Failure&) {
    return 0;
  }
}

// The quick paths for the question columns and for the numbered answer's
// columns must pick the cell that the number rules pick, for every field
// made of the characters that matter.
TEST(Tally, NumberColumnsAgreeWithTheNumberRules) {
  const std::string alphabet = " 0129:.-E%&\tx";
  std::vector<std::string> fields;
  for (char a : alphabet)
    for (char b : alphabet)
      for (char c : alphabet) fields.push_back({a, b, c});
  for (const std::string& field : fields) {
    SCOPED_TRACE("[" + field + "]");
    // Question: columns 6 to 8, else 6 and 7.
    double q = reference(field);
    if (!(q > 0)) q = reference(field.substr(0, 2));
    int expected = -1;
    if (q != 0 && !tableIndex(q, kQuestions - 1, &expected)) expected = -1;
    auto t = tally({"     " + field + "   [B] x"});
    for (int i = 0; i < kQuestions; ++i)
      ASSERT_EQ(t->answerCount[i][2], i == expected ? 1u : 0u) << i;

    // Numbered answer: columns 12 and 13.
    const std::string digits = field.substr(1);
    double a = reference(digits);
    expected = -1;
    if (a != 0 && !tableIndex(a, kAnswers - 1, &expected)) expected = -1;
    t = tally({"     4:   [" + digits + "] x"});
    for (int i = 0; i < kAnswers; ++i)
      ASSERT_EQ(t->answerCount[4][i], i == expected ? 1u : 0u) << i;
  }
}

TEST(Tally, TableIndexRoundsToNearestEven) {
  struct Case {
    double value;
    bool inside;
    int index;
  };
  const Case cases[] = {{0.5, true, 0},   {1.5, true, 2},   {2.5, true, 2},   {99.4, true, 99},
                        {99.5, false, 0}, {-0.5, true, 0},  {-0.6, false, 0}, {26.5, true, 26},
                        {1e30, false, 0}, {-1e30, false, 0}};
  for (const Case& c : cases) {
    int index = -1;
    ASSERT_EQ(tableIndex(c.value, 99, &index), c.inside) << c.value;
    if (c.inside) {
      EXPECT_EQ(index, c.index) << c.value;
    }
  }
}

}  // namespace
}  // namespace vox
