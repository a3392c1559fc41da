#include "report/report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/location.h"
#include "base/value_text.h"
#include "report/chart.h"
#include "report/csv.h"
#include "report/html.h"
#include "report/output_file.h"
#include "tests/support/examples.h"
#include "tests/support/failure_code.h"
#include "tests/support/scratch_dir.h"

namespace vox {
namespace {

using Example = voxtest::WorkedExample;

ColorScheme defaultColors() {
  ColorScheme colors;
  assignDefaultColors(colors);
  return colors;
}

TEST(Report, WorkedExampleAscii) {
  Example ex;
  ColorScheme blank;
  // Percentages are cut, not rounded: 2 of 3 is 66.66 and prints as 66.6%. Each question has its
  // own base: three people answered, but the second question has only two answers counted, so one
  // of them is 50.0%.
  EXPECT_EQ(
      reportText(*ex.tally, ex.list, blank, "C:\\BBS\\SURVEY.ANS", "03-14-1994", EscapeRule::None),
      "File: C:\\BBS\\SURVEY.ANS   Answered by:  3    As of: 03-14-1994\r\n"
      "                Courtesy of Voxtally by Brightwell Software\r\n"
      "\r\n"
      "Which came first: the chicken or the egg?\r\n"
      "     2  66.6% [A] - The chicken came first.\r\n"
      "     1  33.3% [B] - The egg came first.\r\n"
      "Do you like eggs at all?\r\n"
      "     1  50.0% Yes\r\n"
      "     1  50.0% [N]\r\n"
      "How many eggs do you eat in a week?\r\n"
      "     1  50.0% [ 3] - Three\r\n"
      "     1  50.0% [10] - Ten\r\n");
}

TEST(Report, WorkedExampleAnsi) {
  Example ex;
  const std::string yellow = "\x1b[1;33m", white = "\x1b[1;37m", green = "\x1b[1;32m",
                    purple = "\x1b[1;35m", red = "\x1b[1;31m", cyan = "\x1b[1;36m";
  // An answer line changes colour three times. Each code comes before the blanks of its column, so
  // the count and percent arguments must bring their own padding, as in "     1 " and " 33.3% ".
  auto answer = [&](const char* count, const char* percent, const char* text) {
    return purple + count + red + percent + cyan + text + "\r\n";
  };
  // The blank third line carries no colour code, and no line ends with a reset: a colour holds
  // until the next code replaces it.
  const std::string expected =
      yellow + "File: " + white + "C:\\BBS\\SURVEY.ANS   " + yellow + "Answered by: " + white +
      " 3    " + yellow + "As of: " + white + "03-14-1994\r\n" + green +
      "                Courtesy of Voxtally by Brightwell Software\r\n" + "\r\n" + white +
      "Which came first: the chicken or the egg?\r\n" +
      answer("     2 ", " 66.6% ", "[A] - The chicken came first.") +
      answer("     1 ", " 33.3% ", "[B] - The egg came first.") + white +
      "Do you like eggs at all?\r\n" + answer("     1 ", " 50.0% ", "Yes") +
      answer("     1 ", " 50.0% ", "[N]") + white + "How many eggs do you eat in a week?\r\n" +
      answer("     1 ", " 50.0% ", "[ 3] - Three") + answer("     1 ", " 50.0% ", "[10] - Ten");
  EXPECT_EQ(reportText(*ex.tally, ex.list, defaultColors(), "C:\\BBS\\SURVEY.ANS", "03-14-1994",
                       EscapeRule::Colors),
            expected);
}

// The answer lines of four questions: 12 of 12, 100 of 100, 1 of 7 and 1 of 1001.
TEST(Report, CountAndPercentFields) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  t->answerCount[1][1] = 12;
  t->answerText[1][1] = "Yes";
  t->answerCount[2][1] = 100;
  t->answerText[2][1] = "Yes";
  // The first index is the question, the second the answer. This answer gets a count but no text,
  // so its line must stop after the percent column, with the trailing blank kept.
  t->answerCount[3][1] = 6;
  t->answerCount[3][3] = 1;
  t->answerText[3][3] = "[C] - They both came at the same time.";
  t->answerCount[4][1] = 1000;
  t->answerCount[4][4] = 1;
  t->answerText[4][4] = "[D] - Other than you, who cares?";
  std::vector<std::string> lines =
      reportLines(*t, list, ColorScheme{}, "X.ANS", "01-01-2000", EscapeRule::None);
  // Three header lines, four question lines and six answer lines. Question 1 is therefore at index
  // 3 with its answer at 4, and question 4 starts at index 10.
  ASSERT_EQ(lines.size(), 3u + 4 + 6);
  EXPECT_EQ(lines[4], "    12 100.0% Yes");
  // The count field holds two digits. A longer number is printed whole behind a % sign, which
  // pushes the rest of the line to the right instead of losing digits.
  EXPECT_EQ(lines[6], "    %100 100.0% Yes");
  EXPECT_EQ(lines[8], "     6  85.7% ");
  EXPECT_EQ(lines[9], "     1  14.2% [C] - They both came at the same time.");
  EXPECT_EQ(lines[11], "    %1000  99.9% ");
  // 1 of 1001 is 0.0999 percent: cut it gives 0.0, where rounding would give 0.1.
  EXPECT_EQ(lines[12], "     1   0.0% [D] - Other than you, who cares?");
}

TEST(Report, NoAnswersGivesThreeLines) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  // Counts decide what is reported, not texts: a question in the list with no counted answer gets
  // no line, and the header still ends with its blank line.
  list.questionText[1] = "Listed but unanswered";
  EXPECT_EQ(reportText(*t, list, ColorScheme{}, "E.ANS", "01-05-2000", EscapeRule::None),
            "File: E.ANS   Answered by:  0    As of: 01-05-2000\r\n"
            "                Courtesy of Voxtally by Brightwell Software\r\n"
            "\r\n");
  EXPECT_EQ(reportedQuestions(*t), 0);
}

TEST(Report, OnlyQuestionsAndAnswersFromOneUpInOrder) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  t->answerCount[0][1] = 9;  // question 0 and answer 0 are never reported
  t->answerCount[7][0] = 9;  // ... nor part of the percentage base
  t->answerCount[7][26] = 1;
  t->answerText[7][26] = "Z";
  t->answerCount[7][2] = 3;
  t->answerText[7][2] = "B";
  t->answerCount[99][1] = 1;
  t->answerText[99][1] = "last";
  list.questionText[99] = "Ninety-nine";
  std::vector<std::string> lines =
      reportLines(*t, list, defaultColors(), "X.ANS", "01-01-2000", EscapeRule::Colors);
  // Three header lines, then a question line and two answers for question 7, then a question line
  // and one answer for question 99.
  ASSERT_EQ(lines.size(), 3u + 3 + 2);
  EXPECT_EQ(reportedQuestions(*t), 2);
  EXPECT_EQ(lines[3], "\x1b[1;37m");  // no text in the list: the colour code alone
  // The base of question 7 is 3 + 1 = 4, hence 75.0% and 25.0%. If the 9 under answer 0 were
  // counted, the base would be 13 and this line would show 23.0%.
  EXPECT_EQ(lines[4], "\x1b[1;35m     3 \x1b[1;31m 75.0% \x1b[1;36mB");
  EXPECT_EQ(lines[5], "\x1b[1;35m     1 \x1b[1;31m 25.0% \x1b[1;36mZ");
  EXPECT_EQ(lines[6], "\x1b[1;37mNinety-nine");
  EXPECT_EQ(lines[7], "\x1b[1;35m     1 \x1b[1;31m100.0% \x1b[1;36mlast");
}

TEST(Report, InputTextsLoseWhatDrivesATerminal) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  // A sequence that sets the window title, ended by BEL, then a colour code, then a line end
  // inside the text. Only the colour code may survive, and only under EscapeRule::Colors.
  list.questionText[1] = "\x1b]2;owned\x07\x1b[1;31mRed?\r\n";
  t->answerCount[1][25] = 1;
  // Clear screen must go under both rules, while blink has the same form as a colour code (ending
  // in m) and is kept under EscapeRule::Colors.
  t->answerText[1][25] = "[Y] \x1b[2J\x1b[5mhi\x07";
  std::vector<std::string> ascii =
      reportLines(*t, list, ColorScheme{}, "X.ANS", "01-01-2000", EscapeRule::None);
  ASSERT_EQ(ascii.size(), 5u);
  EXPECT_EQ(ascii[3], "Red?");
  EXPECT_EQ(ascii[4], "     1 100.0% [Y] hi");
  std::vector<std::string> ansi =
      reportLines(*t, list, defaultColors(), "X.ANS", "01-01-2000", EscapeRule::Colors);
  ASSERT_EQ(ansi.size(), 5u);
  EXPECT_EQ(ansi[0].substr(0, 7), "\x1b[1;33m");  // the program's own codes stay
  // A kept colour ends with its text.
  EXPECT_EQ(ansi[3], "\x1b[1;37m\x1b[1;31mRed?\x1b[0m");
  EXPECT_EQ(ansi[4], "\x1b[1;35m     1 \x1b[1;31m100.0% \x1b[1;36m[Y] \x1b[5mhi\x1b[0m");
}

// A colour code with a LF in it (a VOXTALLY.CFG with mixed line ends) or a
// CR: the report's lines are the same as with the code without them.
TEST(Report, LineEndsInColourCodesDoNotBreakLines) {
  Example ex;
  ColorScheme broken = defaultColors();
  // insert changes the code in place and returns it, so the yellow code becomes LF, ESC [1, CR LF,
  // ;33m, CR: line ends in front, inside the sequence and behind it.
  for (ElementColor& e : broken.elements) e.colorCode = "\n" + e.colorCode.insert(3, "\r\n") + "\r";
  EXPECT_EQ(
      reportText(*ex.tally, ex.list, broken, "X.ANS", "01-01-2000", EscapeRule::Colors),
      reportText(*ex.tally, ex.list, defaultColors(), "X.ANS", "01-01-2000", EscapeRule::Colors));
}

// A colour code holding more than colour sequences (a damaged or planted
// VOXTALLY.CFG) gives the report and the chart what its colour sequences
// alone give them.
TEST(Report, ColourCodesGoInAsTheirColourSequencesAlone) {
  Example ex;
  ColorScheme planted = defaultColors();
  for (ElementColor& e : planted.elements)
    e.colorCode = "\x1b[2J\x1b]0;owned\x07\x1b[6n" + e.colorCode + "\x07\x08\x0c\x1bP1$r\x1b\\";
  EXPECT_EQ(
      reportText(*ex.tally, ex.list, planted, "X.ANS", "01-01-2000", EscapeRule::Colors),
      reportText(*ex.tally, ex.list, defaultColors(), "X.ANS", "01-01-2000", EscapeRule::Colors));
  EXPECT_EQ(chartText(*ex.tally, ex.list, planted, "X.ANS", "01-01-2000"),
            chartText(*ex.tally, ex.list, defaultColors(), "X.ANS", "01-01-2000"));
  EXPECT_EQ(htmlText(*ex.tally, ex.list, planted, "X.ANS", "01-01-2000"),
            htmlText(*ex.tally, ex.list, defaultColors(), "X.ANS", "01-01-2000"));
}

class ReportFileTest : public voxtest::InScratchDir {};

/// One writer of an output file on the bundled example, as the run calls it.
struct FileWriter {
  const char* name;     ///< the file's name, without its extension
  const char* fixture;  ///< its bytes, of the date 12-23-2026 (tests/fixtures/)
  OutputSteps steps;    ///< its steps
  Step caller;          ///< the run's step around it
  /// Write file `file` of `tally` and `list`.
  std::function<void(const std::string& file, const TallyTable&, const QuestionList&)> write;
};

/// The fixture `name` with today's date where it has 12-23-2026.
std::string todays(const std::string& name) {
  std::string bytes = voxtest::fixture(name);
  const std::string today = todayText();
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"12-23-2026", today}, {"2026-12-23", isoDate(today)}})
    for (std::size_t at; (at = bytes.find(from)) != std::string::npos;) bytes.replace(at, 10, to);
  return bytes;
}

// Each writer replaces its file with its fixture's bytes (a report's bytes
// stay those of every earlier version), in its own steps: a full disk fails
// as the file is closed when the output is less than a block, while it is
// written when it is more, and a file that cannot be made as it is opened.
TEST_F(ReportFileTest, EveryWriterReplacesItsFileInItsOwnSteps) {
  auto report = [](OutputKind kind) {
    return [kind](const std::string& file, const TallyTable& t, const QuestionList& l) {
      ColorScheme colors = defaultColors();
      writeReport(file, kind, "SURVEY.ANS", t, l, colors, {});
    };
  };
  const FileWriter writers[] = {
      {"ASCII",
       "SURVEY.TXT",
       {Step::ReportOpen, Step::ReportWrite, Step::ReportClose},
       Step::OutputLine,
       report(OutputKind::Ascii)},
      {"ANSI",
       "SURVEY.SCR",
       {Step::ReportOpen, Step::ReportWrite, Step::ReportClose},
       Step::OutputLine,
       report(OutputKind::Ansi)},
      {"CHART",
       "SURVEY.BUL",
       {Step::ChartOpen, Step::ChartWrite, Step::ChartClose},
       Step::ChartLine,
       [](const std::string& file, const TallyTable& t, const QuestionList& l) {
         writeChart(file, "SURVEY.ANS", t, l, defaultColors(), {});
       }},
      {"CSV",
       "SURVEY.CSV",
       {Step::CsvOpen, Step::CsvWrite, Step::CsvClose},
       Step::CsvLine,
       [](const std::string& file, const TallyTable& t, const QuestionList& l) {
         writeCsv(file, t, l, {});
       }},
      {"PAGE",
       "SURVEY.HTM",
       {Step::HtmlOpen, Step::HtmlWrite, Step::HtmlClose},
       Step::HtmlLine,
       [](const std::string& file, const TallyTable& t, const QuestionList& l) {
         writeHtml(file, "SURVEY.ANS", t, l, defaultColors(), {});
       }},
  };
  voxtest::BundledExample ex;
  // Every question with every answer: each output more than a block.
  auto large = std::make_unique<TallyTable>();
  for (int q = 1; q < kQuestions; ++q) {
    for (int a = 1; a < kAnswers; ++a) {
      large->answerCount[q][a] = static_cast<std::uint64_t>(q + a);
      large->answerText[q][a] = std::string(40, static_cast<char>('a' + a - 1));
    }
  }
  for (const FileWriter& w : writers) {
    const std::string file = std::string(w.name) + ".OUT";
    writeFile(file, std::string(20000, 'x'));
    {
      StepScope caller(w.caller);
      w.write(file, *ex.tally, ex.list);
      EXPECT_EQ(location(), locationOf(w.caller)) << w.name;  // its steps end with it
    }
    EXPECT_EQ(contents(file), todays(w.fixture)) << w.name;
    ASSERT_LT(contents(file).size(), kOutputBlock) << w.name;

    const std::string full = std::string(w.name) + ".FUL";
    ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
    EXPECT_EQ(61, voxtest::failureCode([&] { w.write(full, *ex.tally, ex.list); })) << w.name;
    EXPECT_EQ(location(), locationOf(w.steps.close)) << w.name;
    EXPECT_EQ(61, voxtest::failureCode([&] { w.write(full, *large, ex.list); })) << w.name;
    EXPECT_EQ(location(), locationOf(w.steps.write)) << w.name;

    EXPECT_EQ(76, voxtest::failureCode([&] { w.write("NODIR\\" + file, *ex.tally, ex.list); }))
        << w.name;
    EXPECT_EQ(location(), locationOf(w.steps.open)) << w.name;
  }
}

// A large output reaches its file whole, through blocks and past them.
TEST_F(ReportFileTest, LargeOutputsGoWholeThroughTheirBlocks) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  for (int a = 1; a < kAnswers; ++a) {
    t->answerCount[1][a] = 1;
    t->answerText[1][a] = std::string(kMaxText - 5, static_cast<char>('a' + a - 1));
  }
  ColorScheme colors = defaultColors();
  writeReport("BIG.SCR", OutputKind::Ansi, "B.ANS", *t, list, colors, {});
  EXPECT_EQ(contents("BIG.SCR"),
            reportText(*t, list, colors, "B.ANS", todayText(), EscapeRule::Colors));
}

// An ASCII report blanks the scheme, which stays blanked; an ANSI one keeps it.
TEST_F(ReportFileTest, AsciiReportBlanksTheColours) {
  Example ex;
  ColorScheme colors = defaultColors();
  writeReport("OUT.SCR", OutputKind::Ansi, "S.ANS", *ex.tally, ex.list, colors, {});
  EXPECT_EQ(colors[ReportElement::Answer].colorCode, "\x1b[1;36m");
  writeReport("OUT.TXT", OutputKind::Ascii, "S.ANS", *ex.tally, ex.list, colors, {});
  for (const ElementColor& c : colors.elements) {
    EXPECT_TRUE(c.colorCode.empty());
    EXPECT_EQ(c.colorNumber, 0);
  }
  const std::string text = contents("OUT.TXT");
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_TRUE(std::regex_search(text, std::regex("As of: \\d\\d-\\d\\d-\\d{4}\r\n")));
}

TEST_F(ReportFileTest, AnInputIsNeverWrittenOver) {
  // The input reached by its own name, by a link, and a file that is no input.
  writeFile("IN.ANS", "answers\r\n");
  ASSERT_EQ(::symlink("IN.ANS", "LINK.TXT"), 0);
  // The file is known by its identity, not its name, which is how the link is recognised as the
  // same file. The text is the detail the failure must carry.
  const KeptFile input{TextReader("IN.ANS").fileId(), "IN.ANS is kept"};
  Example ex;
  for (const char* name : {"IN.ANS", "LINK.TXT"}) {
    // Made anew for each name, because an ASCII report may blank it.
    ColorScheme colors = defaultColors();
    // Called twice for each name, once for the code and once for the detail, so the refusal must
    // also hold on a second try.
    auto write = [&] {
      writeReport(name, OutputKind::Ascii, "IN.ANS", *ex.tally, ex.list, colors, {&input, 1});
    };
    EXPECT_EQ(55, voxtest::failureCode(write)) << name;
    EXPECT_EQ("IN.ANS is kept", voxtest::failureDetail(write)) << name;  // the caller's reason
    EXPECT_GE(location(), 190);
    EXPECT_LE(location(), 250);
    // The refusal must come before the file is emptied: checking afterwards would already have
    // lost the answers.
    EXPECT_EQ(contents("IN.ANS"), "answers\r\n");
  }
  ColorScheme colors = defaultColors();
  // The list of kept files stops only those files; another name is written as usual.
  writeReport("OUT.TXT", OutputKind::Ascii, "IN.ANS", *ex.tally, ex.list, colors, {&input, 1});
  EXPECT_NE(contents("OUT.TXT"), "");
}

}  // namespace
}  // namespace vox
