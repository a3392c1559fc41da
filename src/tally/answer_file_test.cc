#include "tally/answer_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/location.h"
#include "files/text_file.h"
#include "tests/support/examples.h"
#include "tests/support/failure_code.h"
#include "tests/support/lines.h"
#include "tests/support/scratch_dir.h"

namespace vox {
namespace {

using voxtest::kWorkedAnswers;

std::uint64_t totalCount(const TallyTable& t) {
  std::uint64_t sum = 0;
  for (const auto& row : t.answerCount)
    for (std::uint64_t c : row) sum += c;
  return sum;
}

/// `text` with each CR LF made a LF alone.
std::string lfOnly(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

class AnswerFileTest : public voxtest::InScratchDir {
 protected:
  /// The table of the file `name` read line by line by readLine, each line
  /// through tallyLine: the reference for tallyAnswers.
  static std::unique_ptr<TallyTable> exactTally(const std::string& name) {
    auto table = std::make_unique<TallyTable>();
    TextReader reader = TextReader::openHost(name);
    std::string line;
    while (!reader.atEnd()) {
      reader.readLine(line);
      tallyLine(*table, line);
    }
    return table;
  }
  /// The table of tallyAnswers on the file `name`, reading `limit` bytes at a time.
  static std::unique_ptr<TallyTable> runTally(const std::string& name, std::size_t limit) {
    auto table = std::make_unique<TallyTable>();
    TextReader reader = TextReader::openHost(name);
    reader.limitReads(limit);
    tallyAnswers(*table, reader);
    EXPECT_TRUE(reader.atEnd());
    return table;
  }
  /// Fails at the first cell where the tables differ.
  static void expectSameTable(const TallyTable& want, const TallyTable& got,
                              const std::string& what) {
    ASSERT_EQ(want.respondentCount, got.respondentCount) << what;
    ASSERT_EQ(want.linesRead, got.linesRead) << what;
    ASSERT_EQ(want.uncounted.lines, got.uncounted.lines) << what;
    ASSERT_EQ(want.uncounted.firstLine, got.uncounted.firstLine) << what;
    ASSERT_EQ(want.uncounted.firstReason, got.uncounted.firstReason) << what;
    for (int q = 0; q < kQuestions; ++q)
      for (int a = 0; a < kAnswers; ++a) {
        ASSERT_EQ(want.answerCount[q][a], got.answerCount[q][a]) << what << " " << q << "/" << a;
        ASSERT_EQ(want.answerText[q][a], got.answerText[q][a]) << what << " " << q << "/" << a;
      }
  }
};

TEST_F(AnswerFileTest, RunsTallyLikeTheExactReaderAtEveryBufferEdge) {
  using namespace std::string_literals;
  const std::string cases[] = {
      voxtest::crlf(kWorkedAnswers),
      // The same answer with texts of other lengths, and the plain forms.
      "     1:    [C] - a\r     1:    [C] - longer\r\n     1:    [C]\r     2:   Y\r\n     2:   Y",
      // An in-line LF that keeps a CR, NULs inside and beside the columns, a
      // NUL between a CR and its LF, a 1A that ends the file.
      "     3:    [B] x\n\r\n     3:    [B] y\r\n-\0\r\n   \0  4:    [D] z\r"s +
          "\0\n     4:    [D] w\r\n\x1a     5:    [E]\r\n"s,
      // A line by readLine after one of a run in the same cell: its text wins.
      "     1:    [C] - by a run\r\n     1:    [C] - \0by readLine\r\n     2:   Y\r\n"s,
      // Lines of 11, 12, 13 and 14 characters that share their first columns.
      "     6:   Y\r\n     6:   Y]\r\n     6:   [Y]\r\n     6:   [Y]]\r\n     6:   Y\r\n",
      // Two questions with the same answer letter, in runs, and a ":" in
      // column 6.
      "     2:    [A] - x\r\n     3:    [A] - y\r\n     2:    [A] - x\r\n     3:    [A] - y\r\n"
      "     :5:   [B] - y\r\n     :5:   [B] - y\r\n     5:    [B] - y\r\n",
      // LF line ends: the worked example, and with a CR before some LFs.
      lfOnly(voxtest::crlf(kWorkedAnswers)),
      "     1:    [C] - a\n     1:    [C] - longer\r\n     1:    [C]\n     2:   Y\r\n     2:   Y",
      // A CR that stays in the line, in and past the columns that decide; a
      // NUL between a CR and a LF; a CR right before the 1A.
      "     6:   Y\n     6:   Y\r\n     6:   Y\r]\n     6:   Y\rx\r\n     3:    [B] x\ry\n"s +
          "     3:    [B] y\r\0\n     4:    [D] z\n     4:    [D] w\r\x1a\n     5:    [E]\n"s,
      // Lines of 11, 12, 13 and 14 characters, ended by LF and by CR LF.
      "     6:   Y\n     6:   Y]\r\n     6:   [Y]\n     6:   [Y]]\r\n     6:   Y\r\n     6:   "
      "[Y]\r\n",
      // Blank and short lines among answers, whose line ends and the
      // bytes after them stand where a longer line has its columns.
      "-----\r\n \r\n  1:    [C] - Bar\r\n     1:    [C] - Foo\r\n\r\n     1:    [C] - Foo\r\n",
      "-----\n \n  1:    [C] - Bar\n     1:    [C] - Foo\n\n-\n  2:\n     1:    [C] - Foo\n",
      // Lines shaped like answers that count nowhere, among lines that count,
      // the first of them once by a run and once by readLine (a NUL).
      "     1:    [A] - a\r\n     3:   [96] - 9600\r\n     100:  [A] - b\r\n     3:   [96]"
      " - 9600\r\n     4:    [a]\r\n     1:    [A] - a\r\n",
      "     1:    [A] - a\r\n     3:   [96] \0- 9600\r\n     5:   [ ]\r\n     3:   [96] - 9600\r\n"s,
  };
  for (const std::string& bytes : cases) {
    writeFile("SMALL.ANS", bytes);
    auto want = exactTally("SMALL.ANS");
    ASSERT_GT(totalCount(*want), 0u);
    for (std::size_t limit = 1; limit <= bytes.size() + 1; ++limit)
      expectSameTable(*want, *runTally("SMALL.ANS", limit), "reads of " + std::to_string(limit));
  }
}

// After a separator, a line of one space and a short line that holds an
// answer's form further left count nowhere: the answer line after them
// counts once.
TEST_F(AnswerFileTest, ShortLinesBeforeAnAnswerCountNowhere) {
  for (const char* end : {"\r\n", "\n"}) {
    std::string bytes;
    for (const char* line : {"-----", " ", "  1:    [C] - Bar", "     1:    [C] - Foo"})
      bytes += std::string(line) + end;
    writeFile("SHORT.ANS", bytes);
    for (std::size_t limit : {std::size_t{1} << 20, std::size_t{5}}) {
      auto t = runTally("SHORT.ANS", limit);
      EXPECT_EQ(t->answerCount[1][3], 1u) << limit;
      EXPECT_EQ(t->answerText[1][3], "[C] - Foo") << limit;
      EXPECT_EQ(totalCount(*t), 1u) << limit;
      EXPECT_EQ(t->respondentCount, 1u) << limit;
    }
  }
}

// Each line counts for its own question, also inside a run of lines that
// share their answer columns.
TEST_F(AnswerFileTest, RunsCountEachQuestionApart) {
  writeFile("SHARED.ANS", voxtest::crlf({"-----", "     2:    [A] - x", "     3:    [A] - y",
                                         "-----", "     2:    [A] - x", "     3:    [A] - y",
                                         "     3:    [A] - y", "     :5:   [B] - y"}));
  for (std::size_t limit : {std::size_t{1} << 20, std::size_t{7}}) {
    auto t = runTally("SHARED.ANS", limit);
    EXPECT_EQ(t->answerCount[2][1], 2u) << limit;
    EXPECT_EQ(t->answerCount[3][1], 3u) << limit;
    EXPECT_EQ(t->answerText[3][1], "[A] - y") << limit;
    EXPECT_EQ(totalCount(*t), 5u) << limit;  // the ":5:" line counts nowhere
  }
}

TEST_F(AnswerFileTest, RunsTallyLikeTheExactReaderOnHostileFiles) {
  // Lines from pieces of answer lines, with every kind of line end and the
  // bytes that the reader treats apart, and now and then a line longer than
  // a text may be (its answer text is cut).
  const std::vector<std::string> pieces = {
      "     1:    [A] - one",
      "    12:  [10] - ten",
      "     2:   Y",
      "     2:   N",
      "     7:   [N]",
      "     9:    [@]",
      "     3:   [96]",
      "     100:  [A]",
      "     5:   [y]",
      "---",
      "-",
      "",
      "  4 ",
      "[",
      "]",
      "Y",
      " 3",
      "\n",
      "\r",
      std::string(1, '\0'),
      "\x1a",
      "99:",
      "1e1",
  };
  const std::string ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\n\r", std::string("\r\0\n", 3)};
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    // Half the files have their first line ended by CR, half by LF.
    std::string bytes = round % 2 ? "-\n" : "-\r\n";
    const int lines = 1 + static_cast<int>(rng() % 60);
    for (int i = 0; i < lines; ++i) {
      const int parts = 1 + static_cast<int>(rng() % 3);
      for (int k = 0; k < parts; ++k) {
        std::string piece = pieces[rng() % pieces.size()];
        if (piece == "\x1a" && rng() % 4 != 0) piece = "x";  // most files go on to their end
        bytes += piece;
      }
      if (round % 50 == 7 && i == 0) bytes += "     1:    [A] " + std::string(40000, 'x');
      bytes += ends[rng() % std::size(ends)];
    }
    writeFile("HOSTILE.ANS", bytes);
    auto want = exactTally("HOSTILE.ANS");
    for (std::size_t limit : {std::size_t{1} << 20, std::size_t{1} + rng() % 64, std::size_t{300}})
      expectSameTable(*want, *runTally("HOSTILE.ANS", limit),
                      "round " + std::to_string(round) + ", reads of " + std::to_string(limit));
  }
}

// Far more answer lines of distinct columns than the tally caches classes
// for, mixed with free text and lines that come again: classes that share a
// place push each other out, and every line still counts where the exact
// reader counts it.
TEST_F(AnswerFileTest, RunsTallyLikeTheExactReaderWhenClassesCrowdTheCache) {
  std::mt19937 rng(23);
  for (const char* end : {"\r\n", "\n"}) {
    std::string bytes = std::string("-") + end;
    std::vector<std::string> seen;
    for (int i = 0; i < 60000; ++i) {
      std::string line;
      if (!seen.empty() && rng() % 4 == 0) {
        line = seen[rng() % seen.size()];  // a line that came before
      } else {
        // Column 1, the question's columns, column 11 and the letter vary.
        line = std::string(1, static_cast<char>('!' + rng() % 90)) + "    " +
               std::to_string(1 + rng() % 99) + ":";
        line.resize(10, ' ');
        line += static_cast<char>('!' + rng() % 90);
        if (rng() % 3 == 0) {
          line += "free text " + std::to_string(rng());  // counts nowhere
        } else {
          line += std::string("[") + static_cast<char>('A' + rng() % 26) + "] " +
                  std::to_string(rng() % 1000);
        }
        seen.push_back(line);
      }
      bytes += line + end;
    }
    writeFile("CROWD.ANS", bytes);
    auto want = exactTally("CROWD.ANS");
    ASSERT_GT(totalCount(*want), 30000u);
    for (std::size_t limit : {TextReader::kReadBlock, std::size_t{4093}, std::size_t{333}})
      expectSameTable(
          *want, *runTally("CROWD.ANS", limit),
          std::string(end[0] == '\r' ? "CR LF" : "LF") + ", reads of " + std::to_string(limit));
  }
}

/// The respondents per question of `bytes` by a model: the file's lines cut
/// into blocks at each separator (the lines before the first one a block
/// too), each block tallied alone; a block answered the questions it has
/// counts for.
std::array<std::uint64_t, kQuestions> modelRespondents(const std::string& bytes) {
  std::array<std::uint64_t, kQuestions> perQuestion = {};
  auto block = std::make_unique<TallyTable>();
  auto endBlock = [&] {
    for (int q = 0; q < kQuestions; ++q) {
      std::uint64_t answers = 0;
      for (std::uint64_t c : block->answerCount[q]) answers += c;
      perQuestion[q] += answers != 0;
    }
    block = std::make_unique<TallyTable>();
  };
  TextReader reader = TextReader::fromBytes(bytes);
  std::string line;
  while (!reader.atEnd()) {
    reader.readLine(line);
    if (!line.empty() && line[0] == '-') endBlock();
    tallyLine(*block, line);
  }
  endBlock();
  return perQuestion;
}

// Asked for the respondents per question, the tally counts what the tally
// by runs counts, and each question's respondents are the blocks that hold
// one of its counted lines: several answers to a question in one block
// are one respondent, the lines before the first separator are one
// respondent's, and lines that count nowhere answer nothing.
TEST_F(AnswerFileTest, RespondentsPerQuestionAreTheBlocksThatAnswerIt) {
  struct Case {
    std::string bytes;
    std::vector<std::pair<int, std::uint64_t>> respondents;  // the questions not 0
  };
  const Case cases[] = {
      {voxtest::crlf({
           "     1:    [A] - before any separator", "     2:   Y",
           "-----",  // a multiple choice, an answer given twice, an uncounted line
           "     1:    [A] - x", "     1:    [B] - y", "     1:    [A] - x", "     3:   [96]",
           "-    4:    [A] - a separator",  // shaped like an answer
           "     4:    [C]", "     1:    [C]",
           "-----",  // answers that count nowhere
           "     9:    [@]", "     100:  [A]", "     4:   [ ]",
           "-----",  // a respondent who answered nothing
       }),
       {{1, 3}, {2, 1}, {4, 1}}},
      // No separator at all: one respondent; the worked example; nothing.
      {"     1:    [A]\r\n     1:    [B]\r\n     2:   N\r\n", {{1, 1}, {2, 1}}},
      {"     1:    [A]\n-\n     1:    [B]\n     1:    [B]\n", {{1, 2}}},
      {voxtest::crlf(kWorkedAnswers), {{1, 3}, {2, 2}, {12, 2}}},
      {"", {}},
      {"-----\r\n-----\r\n", {}},
  };
  for (const Case& c : cases) {
    writeFile("PER.ANS", c.bytes);
    auto t = std::make_unique<TallyTable>();
    readAnswerFile("PER.ANS", *t, RespondentCounts::PerQuestion).close();
    expectSameTable(*runTally("PER.ANS", std::size_t{1} << 20), *t, c.bytes);
    std::array<std::uint64_t, kQuestions> want = {};
    for (const auto& [q, n] : c.respondents) want[q] = n;
    ASSERT_TRUE(t->questionRespondents.has_value()) << c.bytes;
    EXPECT_EQ(*t->questionRespondents, want) << c.bytes;
    EXPECT_EQ(modelRespondents(c.bytes), want) << c.bytes;
  }
  // Without the ask, none.
  auto t = std::make_unique<TallyTable>();
  readAnswerFile("PER.ANS", *t).close();
  EXPECT_FALSE(t->questionRespondents.has_value());
}

TEST_F(AnswerFileTest, RespondentsPerQuestionAgreeWithTheModelOnRandomFiles) {
  // Respondents who give one answer, several or none to a question, the
  // same one again, lines that count nowhere, bytes the reader treats
  // apart, and now and then answers before the first separator.
  const std::vector<std::string> pieces = {
      "     1:    [A] - one",
      "     1:    [B] - two",
      "     1:    [C] - three",
      "     2:   Y",
      "     2:   N",
      "    12:  [10] - ten",
      "     7:   [N]",
      "     9:    [@]",
      "     3:   [96]",
      "-",
      "-----",
      "-    1:    [A]",
      "",
      "Comment line",
      std::string("     5:   \0[Y]", 13),
      "\x1a",
  };
  const std::string ends[] = {"\r\n", "\r\n", "\n", "\r", std::string("\r\0\n", 3)};
  std::mt19937 rng(41);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = round % 3 ? "-----\r\n" : "";
    const int lines = 1 + static_cast<int>(rng() % 80);
    for (int i = 0; i < lines; ++i) {
      std::string piece = pieces[rng() % pieces.size()];
      if (piece == "\x1a" && rng() % 4 != 0) piece = "x";  // most files go on to their end
      bytes += piece + ends[rng() % std::size(ends)];
    }
    writeFile("RANDOM.ANS", bytes);
    const auto want = modelRespondents(bytes);
    auto byRuns = runTally("RANDOM.ANS", std::size_t{1} << 20);
    for (std::size_t limit : {std::size_t{1} << 20, std::size_t{1} + rng() % 64}) {
      auto t = std::make_unique<TallyTable>();
      TextReader reader = TextReader::openHost("RANDOM.ANS");
      reader.limitReads(limit);
      tallyAnswers(*t, reader, RespondentCounts::PerQuestion);
      const std::string what =
          "round " + std::to_string(round) + ", reads of " + std::to_string(limit);
      expectSameTable(*byRuns, *t, what);
      ASSERT_TRUE(t->questionRespondents.has_value()) << what;
      ASSERT_EQ(*t->questionRespondents, want) << what;
    }
  }
}

TEST_F(AnswerFileTest, ReadsToTheEndAndLeavesTheFileOpen) {
  writeFile("SURVEY.ANS", voxtest::crlf(kWorkedAnswers) + "\x1a     1:    [B] - after the end\r\n");
  auto t = std::make_unique<TallyTable>();
  StepScope caller(Step::Working);
  TextReader reader = readAnswerFile("SURVEY.ANS", *t);
  EXPECT_EQ(location(), locationOf(Step::Working));  // its steps end with it
  EXPECT_TRUE(reader.atEnd());                       // still open: the end test does not fail
  EXPECT_EQ(t->respondentCount, 3u);
  EXPECT_EQ(t->answerCount[1][1], 2u);
  EXPECT_EQ(t->answerCount[1][2], 1u);
  EXPECT_EQ(totalCount(*t), 7u);
  reader.close();
}

TEST_F(AnswerFileTest, EmptyFile) {
  writeFile("EMPTY.ANS", "");
  auto t = std::make_unique<TallyTable>();
  readAnswerFile("EMPTY.ANS", *t);
  EXPECT_EQ(t->respondentCount, 0u);
  EXPECT_EQ(totalCount(*t), 0u);
}

TEST_F(AnswerFileTest, MissingFileFailsAtTheOpeningLocation) {
  auto t = std::make_unique<TallyTable>();
  EXPECT_EQ(53, voxtest::failureCode([&] { readAnswerFile("NONE.ANS", *t); }));
  EXPECT_EQ(location(), locationOf(Step::AnswerOpen));
}

TEST_F(AnswerFileTest, FileThatCannotBeReadFailsAtTheReadingLocation) {
  // The process's own memory from address 0: opened, every read refused.
  ASSERT_EQ(::symlink("/proc/self/mem", "MEM.ANS"), 0);
  auto t = std::make_unique<TallyTable>();
  EXPECT_EQ(57, voxtest::failureCode([&] { readAnswerFile("MEM.ANS", *t); }));
  EXPECT_EQ(location(), locationOf(Step::AnswerRead));
}

}  // namespace
}  // namespace vox
