/*
 * Checks how question list lines become texts stored by question number, first line by line in
 * memory, then through real files. The line tests pass strings to listLine through listOf and look
 * at the resulting table. The file tests write or link a file in a scratch directory, run
 * readQuestionList on it and check the texts, what the returned reader reports, or the failure
 * code together with the location where the run stopped.
 */
#include "tally/question_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/location.h"
#include "tests/support/examples.h"
#include "tests/support/failure_code.h"
#include "tests/support/lines.h"
#include "tests/support/scratch_dir.h"

namespace vox {
namespace {

QuestionList listOf(const std::vector<std::string>& lines) {
  QuestionList list;
  for (const std::string& line : lines) listLine(list, line);
  return list;
}

using voxtest::kWorkedList;

TEST(QuestionList, WorkedExample) {
  QuestionList list = listOf(kWorkedList);
  const std::pair<int, const char*> expected[] = {
      {1, "Which came first: the chicken or the egg?"},
      {2, "Do you like eggs at all?"},
      {5, " Toast or cereal?"},
      {7, "Seventh question"},
      {12, "How many eggs do you eat in a week?"},
      {15, "Anything else?"},
  };
  int filled = 0;
  for (int q = 0; q < kQuestions; ++q)
    if (!list.questionText[q].empty()) ++filled;
  // With exactly six texts filled and the six expected ones matched below, no heading or other
  // skipped line can have left a text under another number.
  EXPECT_EQ(filled, 6);
  for (auto [q, text] : expected) EXPECT_EQ(list.questionText[q], text) << q;
}

TEST(QuestionList, OneLine) {
  struct Case {
    std::string line;
    int q;  // -1: skipped
    const char* text;
  };
  // The position of the dot picks the form. "015. fifteen" has it in column 4, so columns 1 to 3
  // give 15 and the text starts in column 6; "10.ten" has it in column 3, so the value 10 puts the
  // text in column 5, leaving "en".
  const Case cases[] = {
      {"9. nine", 9, "nine"},
      {"9.nine", 9, "ine"},  // text from column 4, whatever stands there
      {"10. ten", 10, "ten"},
      {"10.ten", 10, "en"},
      {"05. five", 5, " five"},  // the value decides: below 10, column 4
      {" 9. nine", 9, " nine"},  // "." in column 3, value 9
      {"99. last", 99, "last"},
      {" 15. fifteen", 15, "fifteen"},
      {"015. fifteen", 15, "fifteen"},
      {"  7  seven  ", 7, "seven  "},
      {"7", 7, ""},  // shorter than the text column
      {"1.", 1, ""},
      {"1. Q", 1, "Q"},  // one character in the text column
      {"10. Q", 10, "Q"},
      {"100  hundred", -1, nullptr},  // no such question
      {"-1. minus", -1, nullptr},
      {".5%  fails", -1, nullptr},  // parseNumber would fail: no number
      {"0. zero", -1, nullptr},
      {"Heading", -1, nullptr},
      {"----------", -1, nullptr},
      {"", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    QuestionList list = listOf({c.line});
    // All 100 entries are checked, so a text stored under a wrong number shows up. With c.q at -1
    // no entry matches: each must be empty, and the null text is never compared.
    for (int q = 0; q < kQuestions; ++q) {
      if (q == c.q) {
        EXPECT_EQ(list.questionText[q], c.text);
      } else {
        EXPECT_TRUE(list.questionText[q].empty()) << q;
      }
    }
  }
}

TEST(QuestionList, LaterLineReplacesTheText) {
  // The second line ends before its text column, yet it still has a valid number, so it stores an
  // empty text over the first.
  QuestionList list = listOf({"1. first text", "1."});
  EXPECT_EQ(list.questionText[1], "");
}

class QuestionFileTest : public voxtest::InScratchDir {};

TEST_F(QuestionFileTest, ReadsEveryLineAndCloses) {
  writeFile("SURVEY.LST", voxtest::crlf(kWorkedList));
  QuestionList list;
  // An outer step must be current before the call, so that the check after it can tell that the
  // reader gave the caller's location back.
  StepScope caller(Step::ListMessage);
  readQuestionList("SURVEY.LST", list);
  EXPECT_EQ(location(), locationOf(Step::ListMessage));  // its steps end with it
  EXPECT_EQ(list.questionText[2], "Do you like eggs at all?");
  EXPECT_EQ(list.questionText[5], " Toast or cereal?");
  EXPECT_EQ(list.questionText[15], "Anything else?");
}

TEST_F(QuestionFileTest, TheClosedReaderTellsWhatItFound) {
  // CR LF line ends, and LF alone from line 2 on.
  writeFile("MIXED.LST", "1. One\r\n2. Two\n3. Three\n");
  QuestionList list;
  const TextReader reader = readQuestionList("MIXED.LST", list);
  EXPECT_EQ(reader.lfAloneLine(), 2u);
  // A second reader opened on the same file supplies the id to compare with, which the first must
  // still give after closing.
  EXPECT_EQ(reader.fileId(), TextReader("MIXED.LST").fileId());
  EXPECT_EQ(list.questionText[1], "One");
}

TEST_F(QuestionFileTest, MissingFileFailsAtTheOpeningLocation) {
  QuestionList list;
  EXPECT_EQ(53, voxtest::failureCode([&] { readQuestionList("NONE.LST", list); }));
  // After a failure the location stays at the step that failed, unlike after a normal return.
  EXPECT_EQ(location(), locationOf(Step::ListOpen));
}

TEST_F(QuestionFileTest, FileThatCannotBeReadFailsAtTheReadingLocation) {
  // The process's own memory from address 0: opened, every read refused.
  ASSERT_EQ(::symlink("/proc/self/mem", "MEM.LST"), 0);
  QuestionList list;
  EXPECT_EQ(57, voxtest::failureCode([&] { readQuestionList("MEM.LST", list); }));
  EXPECT_EQ(location(), locationOf(Step::ListRead));
}

}  // namespace
}  // namespace vox
