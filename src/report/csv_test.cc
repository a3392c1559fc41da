/*
 * Checks the CSV output at two levels: csvText as a whole, against a stored file and small tables
 * built by hand, and the helpers for quoting, conversion and labels on their own. The hand-built
 * tables set just the entries they need and rely on the others counting zero.
 */
#include "report/csv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "report/report.h"
#include "tests/support/examples.h"

namespace vox {
namespace {

TEST(Csv, BundledExampleByteForByte) {
  voxtest::BundledExample ex;
  EXPECT_EQ(csvText(*ex.tally, ex.list), voxtest::fixture("SURVEY.CSV"));
}

TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
  // Leading and trailing spaces, single quotes and semicolons need no quoting; a lone CR at the
  // end does.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"plain text, no", "\"plain text, no\""},
      {"[A] - The \"egg\"", "\"[A] - The \"\"egg\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"  spaces kept  ", "  spaces kept  "},
      {"'single' ;semi", "'single' ;semi"},
  };
  for (const auto& [field, expected] : cases) EXPECT_EQ(csvField(field), expected) << field;
}

TEST(Csv, TextsTurnFromCodePage437IntoUtf8) {
  EXPECT_EQ(spreadsheetText("Caf\x82 \x9B\xE1 \xB0\xDB"), "Caf\u00E9 \u00A2\u00DF \u2591\u2588");
  // Tab and line feed stay; other control bytes become their pictures.
  EXPECT_EQ(spreadsheetText("a\tb\nc\x01\x1B\x7F"), "a\tb\nc\u263A\u2190\u2302");
  // The length is given because "\0" read as a C string would be empty.
  EXPECT_EQ(spreadsheetText(std::string("\0", 1)), " ");
}

// One question with a quoted, converted text and counts beyond what a
// single-precision real holds exactly.
TEST(Csv, RowsQuoteConvertAndCountExactly) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  list.questionText[7] = "Which \"na\x8Bve\" one, then?";
  // 2^24 + 1 = 16777217 would become 16777216 in a float. Of 16777218 answers it is 99.99999
  // percent, which must be cut to 99.9, not rounded up to 100.0.
  t->answerCount[7][1] = (std::uint64_t{1} << 24) + 1;
  t->answerText[7][1] = "[A] - \x84pfel, Birnen";
  t->answerCount[7][26] = 1;
  t->answerText[7][26] = "[Z]";
  // Question 8 has no text in the list, so its row begins "8,," with an empty field.
  t->answerCount[8][2] = 3;
  t->answerText[8][2] = "[N]";
  // 2^53 + 1 is the first whole number a double cannot hold, so a detour through one would change
  // the last digit.
  t->respondentCount = (std::uint64_t{1} << 53) + 1;
  EXPECT_EQ(csvText(*t, list),
            "question,question_text,answer,answer_text,count,percent,answers,respondents\r\n"
            "7,\"Which \"\"na\u00EFve\"\" one, then?\",A,\"[A] - \u00E4pfel, Birnen\","
            "16777217,99.9,16777218,9007199254740993\r\n"
            "7,\"Which \"\"na\u00EFve\"\" one, then?\",Z,[Z],1,0.0,16777218,9007199254740993\r\n"
            "8,,No,[N],3,100.0,3,9007199254740993\r\n");
}

TEST(Csv, LabelsAsTheAnswerTextsShowThem) {
  struct Case {
    int answer;
    const char* text;
    const char* label;
  };
  // The answer's index decides between like texts: "[Y]" is Yes at 1 but the letter Y at 25, and
  // "[N]" is No at 2 but N at 14. An empty text falls back to the index itself.
  const Case cases[] = {
      {1, "[A] - first", "A"}, {26, "[Z]", "Z"},     {25, "[Y]", "Y"},  // letter Y, not yes
      {1, "Yes", "Yes"},       {2, "No", "No"},      {1, "[Y]", "Yes"},
      {2, "[N]", "No"},        {14, "[N]", "N"},     {3, "[ 3] - Three", "3"},
      {10, "[10]", "10"},      {1, "[1]] odd", "1"}, {2, "", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(answerLabel(c.answer, c.text), c.label) << c.text;
}

// A question text without counts gives no row.
TEST(Csv, NoAnswersGivesTheHeaderRowAlone) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  list.questionText[1] = "Unanswered";
  EXPECT_EQ(csvText(*t, list), std::string(kCsvHeader) + "\r\n");
}

}  // namespace
}  // namespace vox
