// Whole runs of the program with piped input: the transcript and the files
// it leaves, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/value_text.h"
#include "tests/support/board.h"
#include "tests/support/config_file.h"
#include "tests/support/examples.h"
#include "tests/support/program_harness.h"

namespace {

using voxtest::crlf;
using voxtest::kDefaultColors;
using voxtest::nl;
using voxtest::RunResult;
using voxtest::TempDir;

/// The banner as the transcript shows it (code page 437 0xC5 as UTF-8).
std::string banner() {
  // U+253C takes three bytes in UTF-8, so the finished frame is 108 bytes for 36 columns.
  std::string frame;
  // 36 is the width of the three text lines in columns, their two border characters included. Text
  // changed inside the box needs its padding changed too, or the right edge no longer lines up
  // with the frame.
  for (int i = 0; i < 36; ++i) frame += "\u253C";
  return nl({frame, "\u253C         VOXTALLY v. 2.0          \u253C",
             "\u253C   Compiles statistics based on   \u253C",
             "\u253C Wildcat v. 2 or 3 Questionnaires \u253C", frame});
}

// Tests append this straight to the banner, so the empty first and last entries are part of the
// expected transcript: the blank line under the frame and the one before the first prompt. The
// help test looks for the same text inside the output of --help.
const std::string kUsage = nl({
    "",
    "A=: Answer Filename (Uses default path unless path is included)",
    "Q=: Question List from Asksmith (Uses default path unless path is included)",
    "+=: Outputs Questionnaire Results to specified ANSI file",
    "-=: Outputs Questionnaire Results to specified ASCII file",
    " S: Program Setup",
    "Any files not supplied on the command line will be requested, but will",
    "require their complete path unless in the current directory.",
    "Enter on a blank line will exit the program when entering filenames.",
    "",
});

/// A VOXTALLY.CFG with these directories and the default extensions.
std::string config(const std::string& answerDir, const std::string& listDir,
                   const std::string& outputDir, const std::vector<int>& colors = kDefaultColors) {
  return voxtest::configFile(voxtest::configTexts(answerDir, listDir, outputDir), colors);
}

/// The worked example's answer file and question list as files hold them.
const std::string kAnswers = crlf(voxtest::kWorkedAnswers);
// Both files end each line with CR LF, as DOS programs write them. The tests for Linux line ends
// start from these texts and take the CRs out with lfOnly.
const std::string kList = crlf(voxtest::kWorkedList);

/// The report of the worked example, with `codes` giving each element's code.
std::string report(const std::string& answerFile, const std::vector<std::string>& codes) {
  // Elements count from 1 and the vector from 0, so c(7) reads codes[6]. A caller passes either
  // seven codes or none; with none, each call gives an empty string and the same lines become the
  // plain ASCII report.
  auto c = [&](int element) { return codes.empty() ? std::string() : codes[element - 1]; };
  // The report carries the day it was made, so the date is worked out on each call and not kept in
  // a constant beside the worked example.
  std::string today = vox::todayText();
  // Percentages are of the answers to that question, not of the 3 callers in the header: one
  // answer of two is 50.0%. They are cut, not rounded: 2 of 3 is 66.66..., shown as 66.6%, where
  // rounding would give 66.7%. The count and the percentage are padded on the left, so the answers
  // line up.
  return crlf({
      c(1) + "File: " + c(2) + answerFile + "   " + c(1) + "Answered by: " + c(2) + " 3    " +
          c(1) + "As of: " + c(2) + today,
      c(3) + "                Courtesy of Voxtally by Brightwell Software",
      "",
      c(4) + "Which came first: the chicken or the egg?",
      c(5) + "     2 " + c(6) + " 66.6% " + c(7) + "[A] - The chicken came first.",
      c(5) + "     1 " + c(6) + " 33.3% " + c(7) + "[B] - The egg came first.",
      c(4) + "Do you like eggs at all?",
      c(5) + "     1 " + c(6) + " 50.0% " + c(7) + "Yes",
      c(5) + "     1 " + c(6) + " 50.0% " + c(7) + "[N]",
      c(4) + "How many eggs do you eat in a week?",
      c(5) + "     1 " + c(6) + " 50.0% " + c(7) + "[ 3] - Three",
      c(5) + "     1 " + c(6) + " 50.0% " + c(7) + "[10] - Ten",
  });
}

// In the order that report() reads them: header labels, header values, credit line, question,
// count, percentage, answer. The values and the question share bright white, so a search for that
// code in the configuration finds more than one place.
const std::vector<std::string> kDefaultCodes = {"\x1b[1;33m", "\x1b[1;37m", "\x1b[1;32m",
                                                "\x1b[1;37m", "\x1b[1;35m", "\x1b[1;31m",
                                                "\x1b[1;36m"};

/// A board's drive C with the worked example in C:\WC\ and reports in C:\OUT\.
struct Board : voxtest::Board {
  // Each test builds its own Board, so a report or configuration saved by one test is not seen by
  // the next. VOXTALLY.CFG goes into the current directory, while the survey files go on the host
  // directory that serves as drive C.
  Board() {
    cwd.put("VOXTALLY.CFG", config("C:\\WC\\", "C:\\WC\\", "C:\\OUT\\"));
    drive.put("WC/SURVEY.ANS", kAnswers);
    drive.put("WC/SURVEY.LST", kList);
    // The file's content does not matter: it makes the directory OUT exist. The program does not
    // create a missing report directory but fails with "Error writing", as the C:\NODIR case
    // further down shows.
    drive.put("OUT/.keep", "");
  }
};

TEST(Program, TypedNamesThroughEveryPrompt) {
  Board board;
  // The four lines answer the prompts in their order: answer file, question list, kind of report,
  // report name. The kind comes before the name because it sets the default extension: "A" leads
  // to .SCR.
  RunResult r = board.run({}, "SURVEY\nSURVEY\nA\nSURVEY\n");
  EXPECT_EQ(r.status, 0);
  // The whole transcript is compared, so an extra, missing or reordered line fails the test. The
  // typed names appear in it although the input is a pipe, because the program writes what it
  // reads.
  EXPECT_EQ(r.out, banner() + kUsage +
                       nl({
                           "Answer Filename:",
                           "Default extension: .ANS  Default path: C:\\WC\\",
                           "SURVEY",
                           "Question Filename:",
                           "Default extension: .LST  Default path: C:\\WC\\",
                           "SURVEY",
                           "Output to:  (A)NSI file or AS(C)II file? A",
                           "Output Filename:",
                           "Default extension: .SCR  Default path: C:\\OUT\\",
                           "SURVEY",
                           "",
                           "Working...",
                           "Loading answer file C:\\WC\\SURVEY.ANS",
                           "Now loading question file C:\\WC\\SURVEY.LST",
                           "Done compiling results, now outputting C:\\OUT\\SURVEY.SCR... DONE.",
                           "",
                       }));
  // The report names the answer file by its DOS name, with the default path and extension added,
  // and not by its path on the host.
  EXPECT_EQ(board.drive.get("OUT/SURVEY.SCR"), report("C:\\WC\\SURVEY.ANS", kDefaultCodes));
}

// With all three names in the tail there is no prompt, so the input can be empty: a prompt would
// meet the end of input and end the run with status 1. Each accepted name is shown in full after
// its prompt's title.
TEST(Program, AllNamesOnTheTail) {
  for (const char* key : {"+=", "-="}) {
    Board board;
    // The comparison needs a std::string on one side: == between two const char* compares
    // addresses, not characters.
    bool ansi = std::string(key) == "+=";
    // The key q= and the name survey are in lower case on purpose. The transcript below must show
    // C:\WC\SURVEY.LST, so keys are taken in either case and names are raised.
    RunResult r = board.run({"A=SURVEY", "q=survey", std::string(key) + "SURVEY"}, "");
    std::string out = ansi ? "C:\\OUT\\SURVEY.SCR" : "C:\\OUT\\SURVEY.TXT";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner() + kUsage +
                         nl({"Answer Filename: C:\\WC\\SURVEY.ANS",
                             "Question Filename: C:\\WC\\SURVEY.LST", "Output Filename: " + out, "",
                             "Working...", "Loading answer file C:\\WC\\SURVEY.ANS",
                             "Now loading question file C:\\WC\\SURVEY.LST",
                             "Done compiling results, now outputting " + out + "... DONE.", ""}));
    // The key chooses both the extension and the form: += gives .SCR with the seven codes, -=
    // gives .TXT with no code at all, which report() writes when its vector is empty.
    EXPECT_EQ(board.drive.get(ansi ? "OUT/SURVEY.SCR" : "OUT/SURVEY.TXT"),
              report("C:\\WC\\SURVEY.ANS", ansi ? kDefaultCodes : std::vector<std::string>{}));
  }
}

// Started without standard input, output or error (a daemon, a careless
// wrapper): the first file the program opens may get descriptor 0, 1 or 2,
// and must be taken for what it is. The report is written whole, nothing
// goes into it that was meant for a closed stream, and VOXTALLY.CFG stays.
// The second run of each finds the first one's report, as the next night's
// job does, and replaces it.
TEST(Program, ClosedStandardStreams) {
  // Opening a file takes the lowest free descriptor, so the set decides where the first file
  // lands: with {0} closed it becomes descriptor 0, with {1, 2} closed it becomes 1. The sets
  // cover each stream alone, both outputs together, and all three.
  const std::vector<std::vector<int>> closings = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : closings) {
    std::string what = "closed";
    for (int fd : closed) what += " " + std::to_string(fd);
    Board board;
    // Kept from before the first run, since a message sent to a closed stream could otherwise end
    // up in the configuration file. Both runs are compared with this one copy.
    const std::string cfg = board.cwd.get("VOXTALLY.CFG");
    // These runs need more than Board::run is given here, so the environment setting that maps
    // drive C is passed on by hand. Without it the C: names below would lead to no host directory.
    voxtest::RunOptions options{{board.env}};
    options.closed = closed;
    // Both runs use the same Board. Only so does the second one meet the report that the first one
    // left.
    for (const char* night : {"first run", "second run"}) {
      RunResult r =
          voxtest::runVoxtally(board.cwd.path(), {"A=SURVEY", "Q=SURVEY", "-=SURVEY"}, "", options);
      EXPECT_EQ(r.status, 0) << what << ", " << night;
      // Equality of the whole file covers both dangers at once: a report cut short, and transcript
      // text that strayed into it through a reused descriptor.
      EXPECT_EQ(board.drive.get("OUT/SURVEY.TXT"), report("C:\\WC\\SURVEY.ANS", {}))
          << what << ", " << night;
      EXPECT_EQ(board.cwd.get("VOXTALLY.CFG"), cfg) << what << ", " << night;
    }
  }
  // Without standard input, a name that is missing ends the run at its
  // prompt: status 1, no report, and no setup menu or save.
  Board board;
  // The snapshot is taken before the run, and the comparison at the end shows that a run stopped
  // at its prompt has changed nothing.
  const auto before = board.snapshot();
  voxtest::RunOptions options{{board.env}};
  options.closed = {0};
  // The tail names both input files but no report, so the first thing the program has to ask for
  // is the kind of output, and that prompt meets the closed input.
  RunResult r = voxtest::runVoxtally(board.cwd.path(), {"A=SURVEY", "Q=SURVEY"}, "", options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("standard input ended at the prompt"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Setup Menu"), std::string::npos) << r.out;
  EXPECT_EQ(board.snapshot(), before);
}

TEST(Program, NamesWithAccentsFindTheSameHostFiles) {
  // Host names are UTF-8. The same answer file is found from the tail and
  // typed, and the report is made with a UTF-8 name; only a to z are raised.
  struct Case {
    // A case fills either the tail or the typed input. Both lead to the same answer file and the
    // same report name, so one set of checks serves for the two.
    std::vector<std::string> tail;
    std::string input;
    // The transcript just before the blank line and "Working...". It is empty for the typed case,
    // where the names stand between their prompts; the search then begins at the line feed that
    // ends the last name.
    std::string echo;
  };
  const Case cases[] = {
      {{"A=\u00e9x", "Q=SURVEY", "-=\u00fcr"},
       "",
       "Answer Filename: C:\\WC\\\u00e9X.ANS\nQuestion Filename: C:\\WC\\SURVEY.LST\n"
       "Output Filename: C:\\OUT\\\u00fcR.TXT\n"},
      {{}, "\u00e9X\nSURVEY\nC\n\u00fcR\n", ""},
  };
  for (const Case& c : cases) {
    Board board;
    // Stored under the raised name, with a capital X, because that is the name the program makes
    // from the x typed in the tail.
    board.drive.put("WC/\u00e9X.ANS", kAnswers);
    RunResult r = board.run(c.tail, c.input);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(c.echo + "\nWorking...\nLoading answer file C:\\WC\\\u00e9X.ANS\n"),
              std::string::npos)
        << r.out;
    // The transcript shows the accented letter as UTF-8, but the report holds it as the single
    // byte 0x82. The hex escape ends before X because X is no hex digit; a letter from A to F
    // there would be taken into it.
    EXPECT_EQ(board.drive.get("OUT/\u00fcR.TXT"), report("C:\\WC\\\x82X.ANS", {}));
  }
  // A default path in VOXTALLY.CFG is code page 437 (0x82 is \u00e9) too.
  {
    Board board;
    // The path is written as the bytes a DOS configuration file has, while the next line makes the
    // directory under its UTF-8 name. The run succeeds only if the program converts between the
    // two.
    board.cwd.put("VOXTALLY.CFG", config("C:\\\x82T\x82\\", "C:\\WC\\", "C:\\OUT\\"));
    board.drive.put("\u00e9T\u00e9/SURVEY.ANS", kAnswers);
    RunResult r = board.run({"A=SURVEY", "Q=SURVEY", "-=R"}, "");
    // Checked up to "Now loading", the line for the question list, so the answer file was not only
    // named but opened and read without an error message in between.
    EXPECT_NE(r.out.find("Loading answer file C:\\\u00e9T\u00e9\\SURVEY.ANS\nNow loading"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.status, 0);
  }
  // A character that code page 437 lacks is "?", which no file name holds.
  Board board;
  // The euro sign cannot be converted, so the name becomes ?X and the run ends at the answer file
  // with the ordinary message for a file that cannot be opened.
  RunResult r = board.run({"A=\u20acX", "Q=SURVEY", "-=R"}, "");
  EXPECT_NE(r.out.find("Error opening C:\\WC\\?X.ANS.\n"), std::string::npos) << r.out;
}

TEST(Program, ExistingReportIsReplaced) {
  Board board;
  // 5000 bytes are far more than the new report has. If the program wrote over the old file
  // without shortening it, a tail of x would remain and the comparison would fail.
  board.drive.put("OUT/SURVEY.TXT", std::string(5000, 'x'));
  RunResult r = board.run({"A=SURVEY", "Q=SURVEY", "-=SURVEY"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(board.drive.get("OUT/SURVEY.TXT"), report("C:\\WC\\SURVEY.ANS", {}));
}

TEST(Program, ReportsCarryNoTerminalControlFromTheTexts) {
  // A question coloured on purpose, and a caller's free text that makes a
  // bracketed answer carrying a window title, a screen clear and a bell.
  Board board;
  // The line has the form of an answer to question 3 with key Y. After the key come a title
  // sequence closed by a bell, a screen clear, the word hi and another bell; only "[Y] hi" may
  // reach a report.
  board.drive.put("WC/EVIL.ANS", crlf({"-----", "     3:   [Y] \x1b]2;owned\x07\x1b[2Jhi\x07"}));
  // The question holds two colour sequences, which the ANSI report keeps, and a form feed at its
  // end, which neither report may hold.
  board.drive.put("WC/EVIL.LST", crlf({"3. \x1b[1;31mRed\x1b[0m question\x0c"}));
  // One Board serves both rounds, since the reports have different extensions and do not meet.
  for (const char* key : {"+=", "-="}) {
    bool ansi = std::string(key) == "+=";
    RunResult r = board.run({"A=EVIL", "Q=EVIL", std::string(key) + "EVIL"}, "");
    EXPECT_EQ(r.status, 0) << r.out;
    std::string text = board.drive.get(ansi ? "OUT/EVIL.SCR" : "OUT/EVIL.TXT");
    // In the ANSI report the question's own red follows the element's white, so both codes stand
    // side by side. In the ASCII report the colour sequences go as well and only the words remain.
    std::string question = ansi ? "\x1b[1;37m\x1b[1;31mRed\x1b[0m question" : "Red question";
    // This is the only answer, so it has 100.0%, which fills the field where 66.6% has a space
    // before it.
    std::string answer =
        ansi ? "\x1b[1;35m     1 \x1b[1;31m100.0% \x1b[1;36m[Y] hi" : "     1 100.0% [Y] hi";
    // The search starts with the empty line under the header and ends with the line end after the
    // answer. That ties both texts to whole lines, so a leftover control byte at either end makes
    // the search fail.
    EXPECT_NE(text.find("\r\n\r\n" + question + "\r\n" + answer + "\r\n"), std::string::npos)
        << key << "\n"
        << text;
    // The ANSI report holds escape bytes of its own, from the element codes, so the search for a
    // stray one makes sense only in the ASCII report.
    if (!ansi) {
      EXPECT_EQ(text.find('\x1b'), std::string::npos);
    }
  }
}

TEST(Program, SetupRequestOnTheTail) {
  // "S", "s" and spaces before "S" open the setup menu; SETUP and "S " do not.
  for (const char* tail : {"S", "s", "   S"}) {
    Board board;
    // "0" leaves the setup menu and "n" declines the save.
    RunResult r = board.run({tail}, "0\nn\n");
    EXPECT_EQ(r.status, 0) << tail;
    EXPECT_NE(r.out.find("Setup Menu for Voxtally"), std::string::npos) << tail;
    // The usage text belongs to an ordinary run. Its absence shows that the request was seen
    // before the program got to the prompts.
    EXPECT_EQ(r.out.find("A=: Answer Filename"), std::string::npos) << tail;
  }
  // Nothing is taken from them, and a warning says so.
  for (std::string word : {"SETUP", "S"}) {
    Board board;
    // The S case is passed with a space after it, which is what keeps it from being a setup
    // request. The warning names the word without that space, hence the separate variable. The
    // empty line then ends the run at its first prompt.
    RunResult r = board.run({word == "S" ? "S " : word}, "\n");
    EXPECT_EQ(r.status, 0) << word;
    const std::string warning = "the command-line word " + word +
                                " was ignored: a command tail that begins with S takes nothing"
                                " (S alone opens the setup menu)";
    EXPECT_EQ(r.out,
              banner() + kUsage + voxtest::warningShown(warning) +
                  nl({"Answer Filename:", "Default extension: .ANS  Default path: C:\\WC\\", ""}))
        << word;
    // Standard error has the warning as one unbroken line, while warningShown gives the form in
    // which the transcript shows it.
    EXPECT_EQ(r.err, "voxtally: warning: " + warning + "\n");
  }
}

TEST(Program, EmptyNameEndsTheRunAtOnce) {
  Board board;
  // Only the answer file is named, so the empty line meets the prompt for the question list. The
  // run stops there: it does not go on to the kind or name of the report, and leaving this way
  // counts as success.
  RunResult r = board.run({"A=SURVEY"}, "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner() + kUsage +
                       nl({"Answer Filename: C:\\WC\\SURVEY.ANS", "Question Filename:",
                           "Default extension: .LST  Default path: C:\\WC\\", ""}));
}

TEST(Program, KindQuestionRepeatsAndRejectedNamesAreAskedAgain) {
  Board board;
  // QUESTIONS has 9 characters and is refused, so the first line, SURVEY, replaces it. The empty
  // line and X are no kind and repeat the question; "ascii" begins with an a and therefore means
  // ANSI, so the extension is .SCR. OLD.SURVEY.SCR has two dots and is refused, and REPORT is
  // taken.
  RunResult r =
      board.run({"A=QUESTIONS", "Q=SURVEY"}, "SURVEY\n\nX\nascii\nOLD.SURVEY.SCR\nREPORT\n");
  EXPECT_EQ(r.status, 0);
  // The order shows that names are settled one at a time: the list from the tail is shown only
  // after the answer file has been accepted. The refused report name is quoted with the default
  // path added.
  EXPECT_EQ(r.out, banner() + kUsage +
                       nl({
                           "Error in Filename QUESTIONS!",
                           "QUESTIONS is over 8 characters: a DOS name has at most 8 between \\, : "
                           "and .",
                           "Answer Filename:",
                           "Default extension: .ANS  Default path: C:\\WC\\",
                           "SURVEY",
                           "Question Filename: C:\\WC\\SURVEY.LST",
                           "Output to:  (A)NSI file or AS(C)II file? ",
                           "Output to:  (A)NSI file or AS(C)II file? X",
                           "Output to:  (A)NSI file or AS(C)II file? ascii",
                           "Output Filename:",
                           "Default extension: .SCR  Default path: C:\\OUT\\",
                           "OLD.SURVEY.SCR",
                           "Error in Filename C:\\OUT\\OLD.SURVEY.SCR!",
                           "A DOS name holds one dot, before its extension; this one holds 2",
                           "Output Filename:",
                           "Default extension: .SCR  Default path: C:\\OUT\\",
                           "REPORT",
                           "",
                           "Working...",
                           "Loading answer file C:\\WC\\SURVEY.ANS",
                           "Now loading question file C:\\WC\\SURVEY.LST",
                           "Done compiling results, now outputting C:\\OUT\\REPORT.SCR... DONE.",
                           "",
                       }));
  // That the file exists is enough here; other tests compare the report's content.
  EXPECT_TRUE(board.drive.exists("OUT/REPORT.SCR"));
}

TEST(Program, RejectedTailOutputNameIsAskedAgainAndEchoed) {
  Board board;
  // An empty output directory means the current one. The report therefore goes beside
  // VOXTALLY.CFG, and the default path in the prompt is blank.
  board.cwd.put("VOXTALLY.CFG", config("C:\\WC\\", "C:\\WC\\", ""));
  RunResult r = board.run({"A=SURVEY", "Q=SURVEY", "-=TOOLONGNAME"}, "REPORT\n");
  EXPECT_EQ(r.status, 0);
  // The refused name came with the key -=, so the program asks for the name only and keeps .TXT,
  // without the question about the kind. The accepted name is then shown again in full, as a name
  // from the tail would be.
  EXPECT_NE(r.out.find(nl({"Error in Filename TOOLONGNAME!"}) +
                       voxtest::flow({"TOOLONGNAME is over 8 characters: a DOS name has at "
                                      "most 8 between \\, : and .\n"}) +
                       nl({"Output Filename:", "Default extension: .TXT  Default path: ", "REPORT",
                           "Output Filename: REPORT.TXT", ""})),
            std::string::npos)
      << r.out;
  // Looked for in the current directory, not on drive C, because of the empty output path set
  // above.
  EXPECT_EQ(board.cwd.get("REPORT.TXT"), report("C:\\WC\\SURVEY.ANS", {}));
}

TEST(Program, EndOfInputAtAPromptStopsWithFailureAndSaysWhere) {
  struct Case {
    // What the tail leaves out, or gives in a form that is refused, decides which prompt the run
    // reaches, so each list of words is chosen to stop at one certain place.
    std::vector<std::string> args;
    std::string err;
    const char* input = "";  // what standard input holds before it ends
  };
  // Where a name was refused before the input ended, the expected line also tells the refusal and
  // its reason. The last case first changes the answer extension and then enters the colours menu,
  // so there is an unsaved change when the input ends.
  const Case cases[] = {
      {{"Q=SURVEY", "-=R"}, "voxtally: standard input ended at the prompt \"Answer Filename:\"\n"},
      {{"A=SURVEY", "Q=SURVEY"},
       "voxtally: standard input ended at the prompt \"Output to:  (A)NSI file or AS(C)II "
       "file?\"\n"},
      {{"A=SURVEY", "Q=SURVEY", "-=TOOLONGNAME"},
       "voxtally: standard input ended at the prompt \"Output Filename:\" after \"Error in "
       "Filename TOOLONGNAME!\" (TOOLONGNAME is over 8 characters: a DOS name has at most 8 "
       "between \\, : and .)\n"},
      {{"A=SURVEY", "Q=SURVEY.A.B", "-=R"},
       "voxtally: standard input ended at the prompt \"Question Filename:\" after \"Error in "
       "Filename C:\\WC\\SURVEY.A.B!\" (A DOS name holds one dot, before its extension; this "
       "one holds 2)\n"},
      {{"A=SURVEY", "Q=SURVEY", "-=R", "--csv=TOOLONGNAME"},
       "voxtally: standard input ended at the prompt \"CSV Filename:\" after \"Error in "
       "Filename TOOLONGNAME!\" (TOOLONGNAME is over 8 characters: a DOS name has at most 8 "
       "between \\, : and .)\n"},
      // In the setup menu, and in the colours menu it leads to, nothing is saved.
      {{"S"}, "voxtally: standard input ended in the setup menu: nothing was saved\n"},
      {{"S"},
       "voxtally: standard input ended in the setup menu: nothing was saved\n",
       "4\n.XYZ\n8\n"},
  };
  for (const Case& c : cases) {
    Board board;
    // This name hides the function config() inside the loop. The copy shows that unsaved changes
    // from the setup menu do not reach the file.
    const std::string config = board.cwd.get("VOXTALLY.CFG");
    RunResult r = board.run(c.args, c.input);
    EXPECT_EQ(board.cwd.get("VOXTALLY.CFG"), config) << c.err;
    // End of input gives status 1, unlike an empty line, which is a wish to leave and gives 0, as
    // the run after the loop shows.
    EXPECT_EQ(r.status, 1) << c.err;
    // Without "Working..." the run has stopped before it opened the answer file or the question
    // list.
    EXPECT_EQ(r.out.find("Working..."), std::string::npos) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  // An empty line at a prompt is no failure and says nothing.
  Board board;
  RunResult r = board.run({"Q=SURVEY", "-=R"}, "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(Program, HelpAndVersionPrintAndTouchNothing) {
  // Input that would save a first VOXTALLY.CFG in an ordinary run.
  for (const char* option : {"--help", "--version"}) {
    // An empty directory instead of a Board: with nothing in it beforehand, any file that the
    // program made would show in the is_empty check below.
    TempDir dir;
    RunResult r = voxtest::runVoxtally(dir.path(), {option}, "\n\n");
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.err, "") << option;
    // This text is part of the banner, so its absence shows that these options answer without
    // starting an ordinary run.
    EXPECT_EQ(r.out.find("VOXTALLY v. 2.0"), std::string::npos) << option << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << option;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << option;
  }
  TempDir dir;
  // Only the first line of the version output is fixed; what follows it may change without
  // breaking the test.
  EXPECT_TRUE(
      voxtest::runVoxtally(dir.path(), {"--version"}, "").out.starts_with("voxtally 2.0\n"));
  RunResult help = voxtest::runVoxtally(dir.path(), {"--help"}, "");
  EXPECT_TRUE(help.out.starts_with("Usage: voxtally ")) << help.out;
  // The help has to contain the usage text as the program shows it at a prompt, so the two must be
  // changed together.
  EXPECT_NE(help.out.find(kUsage), std::string::npos) << help.out;
  // A standard output that cannot be written is a failure, said on
  // standard error.
  for (const char* option : {"--help", "--version"}) {
    TempDir errDir;
    // /dev/full can be opened, but each write to it fails as if the disk were full. The error
    // therefore shows only when the output is written, and the program has to notice it there.
    int full = ::open("/dev/full", O_WRONLY);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    // Standard error goes to a file in a directory of its own, so the message can be read back
    // after the program has ended.
    int err = ::open(errDir.file("err").c_str(), O_WRONLY | O_CREAT, 0600);
    int status = voxtest::waitProgram(
        voxtest::startProgram(dir.path(), {option}, full, full, voxtest::RunOptions{}, err));
    ::close(full);
    ::close(err);
    // The text was asked for and did not arrive, so the status must not be 0, although nothing
    // else went wrong.
    EXPECT_EQ(status, 1) << option;
    EXPECT_EQ(errDir.get("err"), "voxtally: cannot write to standard output\n") << option;
  }
}

TEST(Program, LongOptionsAmongOtherWordsStayInTheTail) {
  // "--help A=SURVEY" is the tail --HELP A=SURVEY, as it always was; a
  // warning says that --help was ignored.
  Board board;
  // Beside another word, --help loses its meaning but does no harm to the rest: A=SURVEY is still
  // taken, and the run goes on to the prompt for the question list, where the empty line ends it.
  RunResult r = board.run({"--help", "A=SURVEY"}, "\n");
  EXPECT_EQ(r.status, 0);
  const std::string warning =
      "the command-line word --help was ignored: it counts only as the whole command line "
      "(voxtally --help)";
  EXPECT_EQ(r.out, banner() + kUsage + voxtest::warningShown(warning) +
                       nl({"Answer Filename: C:\\WC\\SURVEY.ANS", "Question Filename:",
                           "Default extension: .LST  Default path: C:\\WC\\", ""}));
  EXPECT_EQ(r.err, "voxtally: warning: " + warning + "\n");
}

TEST(Program, MistypedLongOptionStopsBeforeTheBanner) {
  // A complete command line, so that without the bad option the run would go through and write its
  // report.
  const std::vector<std::string> kRun = {"A=SURVEY", "Q=SURVEY", "-=SURVEY"};
  const struct {
    // The words put into kRun. The first one also labels the failures, so the list may not be
    // empty.
    std::vector<std::string> options;
    std::string err;
  } cases[] = {
      {{"--chrat=SURVEY"},
       "voxtally: unknown option '--chrat=SURVEY' (voxtally --help lists them)\n"},
      {{"--CSV=SURVEY"}, "voxtally: unknown option '--CSV=SURVEY' (voxtally --help lists them)\n"},
      {{"--csv", "SURVEY"},
       "voxtally: option '--csv' is missing its name: --csv=NAME (voxtally --help lists them)\n"},
      {{"--chart"},
       "voxtally: option '--chart' is missing its name: --chart=NAME (voxtally --help lists "
       "them)\n"},
      {{"--verbose"}, "voxtally: unknown option '--verbose' (voxtally --help lists them)\n"},
      // A name that no file can have is refused before the report is written.
      {{"--html==X"},
       "voxtally: option '--html==X' names no file that can be written: DOS names do not take the "
       "character = (voxtally --help lists them)\n"},
  };
  for (const auto& c : cases) {
    Board board;
    // A run that would replace the report and save nothing else.
    board.drive.put("OUT/SURVEY.TXT", "old report");
    // Taken after the old report is in place, so the comparison at the end covers that report too.
    const auto before = board.snapshot();
    std::vector<std::string> args = kRun;
    // The words go in after the first key, which makes for example A=SURVEY --csv SURVEY Q=SURVEY
    // -=SURVEY. An unknown option must be noticed wherever it stands, not only as the first word.
    args.insert(args.begin() + 1, c.options.begin(), c.options.end());
    RunResult r = board.run(args, "");
    // Status 2 means a command line that was refused, apart from 1 for a run that failed. Standard
    // output stays empty, so the check comes before the banner.
    EXPECT_EQ(r.status, 2) << c.options[0];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "") << c.options[0];
    EXPECT_EQ(board.snapshot(), before) << c.options[0];
  }
}

// ---- failures ----

TEST(Program, MissingConfigurationLeadsToSetup) {
  TempDir dir;
  // The tail names all three files, yet without a configuration the run goes to the setup menu and
  // does not return to them. The input leaves the menu and declines to save.
  RunResult r = voxtest::runVoxtally(dir.path(), {"A=X", "Q=Y", "+=Z"}, "0\nn\n");
  EXPECT_EQ(r.status, 1);  // a report was asked for and none was written
  EXPECT_EQ(
      r.out,
      // The message and the host's reason stand at the top of the menu.
      banner() + nl({
                     "Can't find VOXTALLY.CFG... (maybe doesn't exist?) sending you to Setup...",
                     dir.path() + "/VOXTALLY.CFG: No such file or directory",
                     "Setup Menu for Voxtally",
                     "",
                     "1. Default Path-Answer File: Current Directory",
                     "2. Default Path-List File:   Current Directory",
                     "3. Default Path-Output File: Current Directory",
                     "4. Default Answer Extension: .ANS",
                     "5. Default List Extension:   .LST",
                     "6. Default ANSI Extension:   .SCR",
                     "7. Default ASCII Extension:  .TXT",
                     "8. Set Up Output Colors",
                     "0. Done",
                     "Your Choice? 0",
                     "Save VOXTALLY.CFG? ([Y],n) n",
                     "Changes aborted... ",
                 }));
  // The defaults were shown in the menu but, after "n", not written.
  EXPECT_FALSE(dir.exists("VOXTALLY.CFG"));
}

TEST(Program, DamagedConfigurationLeadsToSetupWithDefaults) {
  // 20 lines: the last number is missing. LF line ends after a first line
  // ended by CR LF: the rest is one long line.
  std::string full = config("C:\\BBS\\", "", "", kDefaultColors);
  std::string shortFile = full.substr(0, full.size() - 6);
  std::string lfAfterFirst = full;
  for (std::size_t at; (at = lfAfterFirst.find("\r\n", 10)) != std::string::npos;)
    lfAfterFirst.erase(at, 1);
  // Above the menu: the message, which line is missing, and the warning
  // that tells why.
  const struct {
    // The file is put in place from these bytes and compared with them again after the run, so
    // declining the save has to leave even a damaged file as it was.
    std::string bytes;
    std::string reason;
    // Empty for the file that is only too short: its line ends are in order, so there is nothing
    // more to explain.
    std::string warning;
  } cases[] = {
      {shortFile, "it ends after line 20: line 21, the colour number of the answer, is missing",
       ""},
      {lfAfterFirst, "it ends after line 3: line 4, the default answer extension, is missing",
       voxtest::warningShown("VOXTALLY.CFG has LF alone from line 3 on, not read as line ends: "
                             "its first line ends in CR (unix2dos converts it)")},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.put("VOXTALLY.CFG", c.bytes);
    RunResult r = voxtest::runVoxtally(dir.path(), {}, "0\nn\n");
    EXPECT_EQ(r.status, 1);  // the names were to be asked for, and a report written
    const std::string reason = dir.path() + "/VOXTALLY.CFG: " + c.reason;
    // The message is cut after "Set" because the line is then 80 columns wide. The search spans
    // everything from the banner to the first menu item, so no other text may come between.
    EXPECT_NE(r.out.find(banner() +
                         nl({"Uncorrectable Error in VOXTALLY.CFG... (perhaps old "
                             "version?) sending you to Set",
                             "up..."}) +
                         voxtest::flow({reason + "\n"}) + c.warning +
                         nl({"Setup Menu for Voxtally", "",
                             "1. Default Path-Answer File: Current Directory"})),
              std::string::npos)
        << r.out;
    // On standard error the same message stays on one line, with the reason in brackets after it.
    EXPECT_NE(r.err.find("sending you to Setup... (" + reason + ")\n"), std::string::npos) << r.err;
    EXPECT_EQ(dir.get("VOXTALLY.CFG"), c.bytes);
  }
}

/// `text` with each CR LF made a LF alone, as files made on Linux have them.
std::string lfOnly(std::string text) {
  // Erasing one character at the place found removes the CR and leaves the LF: "a\r\n" becomes
  // "a\n". A CR without LF after it is not touched.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

TEST(Program, FilesWithLfLineEndsReadAsMeant) {
  // Answer file, question list and VOXTALLY.CFG made on Linux: the same
  // report, in the colours of the file, and not a word on standard error.
  Board board;
  // Here the first line ends in LF alone, and then LF counts as the line end throughout the file.
  // The mixed files in other tests begin with CR LF, and in them a lone LF is no line end and
  // brings a warning.
  board.cwd.put("VOXTALLY.CFG", lfOnly(board.cwd.get("VOXTALLY.CFG")));
  board.drive.put("WC/SURVEY.ANS", lfOnly(kAnswers));
  board.drive.put("WC/SURVEY.LST", lfOnly(kList));
  RunResult r = board.run({"A=SURVEY", "Q=SURVEY", "+=SURVEY"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(board.drive.get("OUT/SURVEY.SCR"), report("C:\\WC\\SURVEY.ANS", kDefaultCodes));
}

TEST(Program, ReportOnAFullDisk) {
  Board board;
  // The report name becomes a link to /dev/full, so opening it succeeds and the failure comes with
  // the writing. That reaches a different path in the program than a report that cannot be opened.
  if (::symlink("/dev/full", board.drive.file("OUT/SURVEY.SCR").c_str()) != 0)
    GTEST_SKIP() << "no symbolic link to /dev/full can be made";
  RunResult r = board.run({"A=SURVEY", "Q=SURVEY", "+=SURVEY"}, "");
  EXPECT_EQ(r.status, 1);
  // The DOS name starts a new line because 74 columns are already used and the name with its full
  // stop needs 18 more. The reason under it names /dev/full, the target of the link, and not the
  // link.
  EXPECT_NE(r.out.find(
                "now outputting C:\\OUT\\SURVEY.SCR... Error writing \nC:\\OUT\\SURVEY.SCR.\n"
                "Possibilities:  Disk full or disk error.\n/dev/full: No space left on device\n\n"),
            std::string::npos)
      << r.out;
}

TEST(Program, EveryFailureGivesOneLineOnStandardError) {
  // "$C" stands for drive C's host path, "$D" for the current directory's.
  struct Case {
    const char* name;
    // Changes the fresh Board just before the run, for example by removing a file or setting
    // another drive mapping in env.
    std::function<void(Board&)> prepare;
    std::vector<std::string> args;
    const char* input;
    // All of standard error, not a part of it. It may hold marks for host paths, which are known
    // only once the Board exists.
    std::string err;
    /// When not empty, how the transcript ends; the run then fails and
    /// leaves no C:\OUT\SURVEY.SCR.
    std::string outEnd = {};
  };
  const std::string kCantFind =
      "voxtally: Can't find VOXTALLY.CFG... (maybe doesn't exist?) sending you to Setup... "
      "($D/VOXTALLY.CFG: No such file or directory)\n";
  // After the configuration file's line, a run that was to write a report
  // says that it has not, and why.
  const std::string kNoReport = "voxtally: no report was written: VOXTALLY.CFG ";
  // Joined with kNoReport around the state of the file, as in "was not found". The cases that
  // start with S have no such line, since they asked for the setup menu and not for a report.
  const std::string kInstead = ", and the run went to the setup menu instead\n";
  // Failures are sorted by where they arise: configuration, input files, report, drive mapping,
  // setup menu. The reason in brackets is the host's own error text where the host refused
  // something, and the program's words where it refused by itself, as for a report that would
  // replace an input.
  const Case cases[] = {
      {"no configuration",
       [](Board& b) { std::filesystem::remove(b.cwd.file("VOXTALLY.CFG")); },
       {"A=SURVEY", "Q=SURVEY", "+=SURVEY"},
       "0\nn\n",
       kCantFind + kNoReport + "was not found" + kInstead},
      {"damaged configuration",
       [](Board& b) { b.cwd.put("VOXTALLY.CFG", crlf({"C:\\WC\\"})); },
       {},
       "0\nn\n",
       "voxtally: Uncorrectable Error in VOXTALLY.CFG... (perhaps old version?) sending you to "
       "Setup... ($D/VOXTALLY.CFG: it ends after line 1: line 2, the default path of list files, "
       "is missing)\n" +
           kNoReport + "could not be read (damaged)" + kInstead},
      {"missing answer file",
       [](Board&) {},
       {"A=NONE", "Q=SURVEY", "+=SURVEY"},
       "",
       "voxtally: Error opening C:\\WC\\NONE.ANS. Possibilities:  File doesn't exist or bad "
       "pathname. ($C/WC/NONE.ANS: No such file or directory)\n",
       nl({"Loading answer file C:\\WC\\NONE.ANS", "Error opening C:\\WC\\NONE.ANS.",
           "Possibilities:  File doesn't exist or bad pathname.",
           "$C/WC/NONE.ANS: No such file or directory", ""})},
      {"missing question list",
       [](Board&) {},
       {"A=SURVEY", "Q=NONE", "+=SURVEY"},
       "",
       "voxtally: Error opening C:\\WC\\NONE.LST. Possibilities:  File doesn't exist or bad "
       "pathname. ($C/WC/NONE.LST: No such file or directory)\n",
       nl({"Now loading question file C:\\WC\\NONE.LST", "Error opening C:\\WC\\NONE.LST.",
           "Possibilities:  File doesn't exist or bad pathname.",
           "$C/WC/NONE.LST: No such file or directory", ""})},
      // A name relative to the current directory is told from the root.
      {"missing answer file under a one-letter directory",
       [](Board&) {},
       {"A=X\\NOPE", "Q=SURVEY", "+=SURVEY"},
       "",
       "voxtally: Error opening X\\NOPE.ANS. Possibilities:  File doesn't exist or bad "
       "pathname. ($D/X: No such file or directory)\n"},
      {"answer file that cannot be read once open",
       [](Board& b) {
         // /proc/self/mem is the memory of the process that opens it. Opening it works, but
         // reading from its start gives an input/output error, because nothing is mapped at
         // address 0. That tests a failed read after a successful open.
         ASSERT_EQ(::symlink("/proc/self/mem", b.drive.file("WC/MEM.ANS").c_str()), 0);
       },
       {"A=MEM", "Q=SURVEY", "+=SURVEY"},
       "",
       "voxtally: Error 57 (Device I/O error) in line 100. ($C/WC/MEM.ANS: Input/output "
       "error)\n"},
      {"question list that cannot be read once open",
       [](Board& b) {
         // The same trick for the question list. The expected message differs from the previous
         // case in the file and in the line number, 180 and not 100.
         ASSERT_EQ(::symlink("/proc/self/mem", b.drive.file("WC/MEM.LST").c_str()), 0);
       },
       {"A=SURVEY", "Q=MEM", "+=SURVEY"},
       "",
       "voxtally: Error 57 (Device I/O error) in line 180. ($C/WC/MEM.LST: Input/output "
       "error)\n"},
      {"report in a missing directory",
       [](Board&) {},
       {"A=SURVEY", "Q=SURVEY", "+=C:\\NODIR\\SURVEY"},
       "",
       "voxtally: Error writing C:\\NODIR\\SURVEY.SCR. Possibilities:  Disk full or disk "
       "error. ($C/NODIR: No such file or directory)\n",
       nl({"Done compiling results, now outputting C:\\NODIR\\SURVEY.SCR... Error writing ",
           "C:\\NODIR\\SURVEY.SCR.", "Possibilities:  Disk full or disk error.",
           "$C/NODIR: No such file or directory", ""})},
      {"report that is a directory",
       [](Board& b) { b.drive.put("OUT/D.TXT/KEEP", ""); },
       {"A=SURVEY", "Q=SURVEY", "-=C:\\OUT\\D.TXT"},
       "",
       "voxtally: Error writing C:\\OUT\\D.TXT. Possibilities:  Disk full or disk error. "
       "($C/OUT/D.TXT: Is a directory)\n"},
      {"report named like the answer file",
       [](Board&) {},
       {"A=SURVEY", "Q=SURVEY", "-=C:\\WC\\SURVEY.ANS"},
       "",
       "voxtally: Error writing C:\\WC\\SURVEY.ANS. Possibilities:  Disk full or disk error. "
       "(C:\\WC\\SURVEY.ANS is the run's answer file: an output never replaces an input)\n"},
      {"unmapped drive",
       [](Board& b) { b.env = "VOXTALLY_DRIVE_D=/tmp"; },
       {"A=SURVEY", "Q=SURVEY", "-=SURVEY"},
       "",
       "voxtally: Error opening C:\\WC\\SURVEY.ANS. Possibilities:  File doesn't exist or bad "
       "pathname. (Drive C: is not mapped: VOXTALLY_DRIVE_C is not set)\n"},
      {"drive mapped to nothing",
       [](Board& b) { b.env = "VOXTALLY_DRIVE_C="; },
       {"A=SURVEY", "Q=SURVEY", "-=SURVEY"},
       "",
       "voxtally: Error opening C:\\WC\\SURVEY.ANS. Possibilities:  File doesn't exist or bad "
       "pathname. (Drive C: is not mapped: VOXTALLY_DRIVE_C is empty)\n"},
      {"unmapped drive of the report",
       [](Board&) {},
       {"A=SURVEY", "Q=SURVEY", "-=Q:\\SURVEY"},
       "",
       "voxtally: Error writing Q:\\SURVEY.TXT. Possibilities:  Disk full or disk error. (Drive "
       "Q: is not mapped: VOXTALLY_DRIVE_Q is not set)\n"},
      // A directory where VOXTALLY.CFG should be: it cannot be read, and the
      // save from the setup menu cannot replace it. Two failures, two lines.
      {"configuration that cannot be saved",
       [](Board& b) {
         // The file has to go first, because the next line makes a directory with the same name by
         // putting a file into it.
         std::filesystem::remove(b.cwd.file("VOXTALLY.CFG"));
         b.cwd.put("VOXTALLY.CFG/KEEP", "");
       },
       {},
       "0\ny\n",
       "voxtally: Can't find VOXTALLY.CFG... (maybe doesn't exist?) sending you to Setup... "
       "($D/VOXTALLY.CFG: Is a directory)\n" +
           kNoReport + "could not be opened" + kInstead +
           "voxtally: Error writing configuration. Possibilities:  Disk full or disk error. "
           "($D/VOXTALLY.CFG is no regular file)\n"},
      {"configuration with LF alone after its first line",
       [](Board& b) {
         b.cwd.put("VOXTALLY.CFG", "C:\\WC\\\r\n" + lfOnly(crlf({"", "", ".ANS"})));
       },
       {},
       "0\nn\n",
       "voxtally: warning: VOXTALLY.CFG has LF alone from line 2 on, not read as line ends: its "
       "first line ends in CR (unix2dos converts it)\n"
       "voxtally: Uncorrectable Error in VOXTALLY.CFG... (perhaps old version?) sending you to "
       "Setup... ($D/VOXTALLY.CFG: it ends after line 2: line 3, the default path of output "
       "files, is missing)\n" +
           kNoReport + "could not be read (damaged)" + kInstead},
      {"a colour number outside the palette: mended in the colours menu, no failure",
       [](Board& b) {
         // 40 is outside 0 to 31. The input opens the colours menu, leaves it, leaves the setup
         // menu and declines to save, so one warning is all that standard error gets.
         b.cwd.put("VOXTALLY.CFG",
                   config("C:\\WC\\", "C:\\WC\\", "C:\\OUT\\", {14, 15, 10, 15, 13, 12, 40}));
       },
       {"S"},
       "8\n0\n0\nn\n",
       "voxtally: warning: VOXTALLY.CFG line 21, the colour number of the answer, holds 40 and no "
       "colour 0 to 31: colour 11 (its default) is used until the colours menu sets one\n"},
      {"a blinking colour number (16 to 31) is a colour: no warning",
       [](Board& b) {
         // 27 is 16 + 11, the blinking form of the answer's default colour. It lies inside the
         // range 0 to 31, so the same steps as in the case before must give no line at all.
         b.cwd.put("VOXTALLY.CFG",
                   config("C:\\WC\\", "C:\\WC\\", "C:\\OUT\\", {14, 15, 10, 15, 13, 12, 27}));
       },
       {"S"},
       "8\n0\n0\nn\n",
       ""},
      {"a colour number too large for a real",
       [](Board&) {},
       {"S"},
       "8\n1e39\n",
       "voxtally: Error 6 (Overflow) in line 501.\n"},
  };
  for (const Case& c : cases) {
    Board board;
    // An ASSERT that fails inside prepare returns only from that function. This wrapper ends the
    // test as well, so the program is not run on a Board that was only half prepared.
    ASSERT_NO_FATAL_FAILURE(c.prepare(board)) << c.name;
    RunResult r = board.run(c.args, c.input);
    std::string err = c.err;
    // Puts the real host paths in place of the two marks. Each pass replaces one mark of two
    // characters, and the loop goes on until none is left.
    for (auto [mark, path] : {std::pair{"$C", board.drive.path()}, {"$D", board.cwd.path()}})
      for (std::size_t at; (at = err.find(mark)) != std::string::npos;) err.replace(at, 2, path);
    EXPECT_EQ(r.err, err) << c.name << "\n" << r.out;
    // Only cases that give an ending are checked further. The status of the others is left open,
    // since some of them, such as the colour numbers, are no failures.
    if (!c.outEnd.empty()) {
      std::string outEnd = c.outEnd;
      // Only $C is replaced here, because none of the expected endings holds $D. An ending that
      // needs it would have to get the same treatment as err above.
      for (std::size_t at; (at = outEnd.find("$C")) != std::string::npos;)
        outEnd.replace(at, 2, board.drive.path());
      EXPECT_EQ(r.status, 1) << c.name;
      EXPECT_TRUE(r.out.ends_with(outEnd)) << c.name << "\n" << r.out;
      EXPECT_FALSE(board.drive.exists("OUT/SURVEY.SCR")) << c.name;
    }
  }
}

// Every warning is one line on standard error and the same text in the
// transcript, "Warning: " and its own lines, after the run's last line (or,
// for the command line's words, before the first name); never in a report.
TEST(Program, WarningsOnStandardErrorAndInTheTranscript) {
  // Two cases share this text: one where the answer file's line is out of place, and one where the
  // whole answer file counts as a single long line.
  const std::string kNoQuestion =
      "voxtally: warning: C:\\OUT\\SURVEY.TXT holds no question: no line of "
      "C:\\WC\\SURVEY.ANS fitted an answer form\n";
  struct Case {
    const char* name;
    std::function<void(Board&)> prepare;
    std::vector<std::string> args;
    std::string err;
  };
  // Names everything, so the cases that use it run with no prompt and differ only in what prepare
  // does to the files.
  const std::vector<std::string> kRun = {"A=SURVEY", "Q=SURVEY", "-=SURVEY"};
  // Several numbers in the texts follow from the files: the end mark stands at offset
  // kAnswers.size(), counted from 0, and "9. More" with its CR LF makes the 9 bytes that were not
  // read. The cases with an empty err matter as much: harmless leftovers after an end mark or
  // after the last line bring no warning.
  const Case cases[] = {
      {"a good run", [](Board&) {}, kRun, ""},
      {"answer file and question list with LF line ends",
       [&](Board& b) {
         b.drive.put("WC/SURVEY.ANS", lfOnly(kAnswers));
         b.drive.put("WC/SURVEY.LST", lfOnly(kList));
       },
       kRun, ""},
      {"configuration of CR LF line ends with a LF after its last line, never read",
       [](Board& b) { b.cwd.put("VOXTALLY.CFG", b.cwd.get("VOXTALLY.CFG") + "\n"); }, kRun, ""},
      {"answer file with LF line ends appended",
       [&](Board& b) { b.drive.put("WC/SURVEY.ANS", kAnswers + lfOnly(kAnswers)); }, kRun,
       "voxtally: warning: C:\\WC\\SURVEY.ANS has LF alone from line 12 on, not read as line "
       "ends: its first line ends in CR (unix2dos converts it)\n"},
      {"question list with LF line ends appended",
       [&](Board& b) { b.drive.put("WC/SURVEY.LST", crlf({"1. One"}) + lfOnly(kList)); }, kRun,
       "voxtally: warning: C:\\WC\\SURVEY.LST has LF alone from line 2 on, not read as line "
       "ends: its first line ends in CR (unix2dos converts it)\n"},
      {"the same file twice, warned once",
       [&](Board& b) { b.drive.put("WC/SURVEY.ANS", "\r\n" + lfOnly(kAnswers)); },
       {"A=SURVEY", "Q=SURVEY.ANS", "-=SURVEY"},
       "voxtally: warning: C:\\WC\\SURVEY.ANS has LF alone from line 2 on, not read as line "
       "ends: its first line ends in CR (unix2dos converts it)\n" +
           kNoQuestion},
      {"answer files joined with the first one's end mark",
       [&](Board& b) { b.drive.put("WC/SURVEY.ANS", kAnswers + "\x1a" + kAnswers); }, kRun,
       "voxtally: warning: C:\\WC\\SURVEY.ANS ends at a Ctrl-Z (end mark) at byte offset " +
           std::to_string(kAnswers.size()) + ": the " + std::to_string(kAnswers.size()) +
           " bytes after it were not read (tr -d '\\032' removes end marks)\n"},
      {"only line ends, NULs and end marks after the end mark",
       [&](Board& b) {
         // The length 6 must be given because the text holds a NUL, at which a plain C string
         // would end. The bytes are an end mark, CR, LF, NUL and two more end marks: nothing in
         // them that a sysop would miss.
         b.drive.put("WC/SURVEY.ANS", kAnswers + std::string("\x1a\r\n\0\x1a\x1a", 6));
       },
       kRun, ""},
      {"colour codes that hold more than colour sequences",
       [](Board& b) {
         std::string cfg = b.cwd.get("VOXTALLY.CFG");
         for (const char* code : {"\x1b[1;37m", "\x1b[1;36m"})
           cfg.replace(cfg.rfind(code), 0, "\x1b[2J\x1b]0;owned\x07");
         b.cwd.put("VOXTALLY.CFG", cfg);
       },
       {"A=SURVEY", "Q=SURVEY", "+=SURVEY"},
       "voxtally: warning: VOXTALLY.CFG line 14, the colour code of the question, holds more "
       "than colour sequences (ESC [ digits and ; then m): only those are written\n"
       "voxtally: warning: VOXTALLY.CFG line 20, the colour code of the answer, holds more than "
       "colour sequences (ESC [ digits and ; then m): only those are written\n"},
      {"no answer line fits a form",
       [](Board& b) {
         // An answer line is indented, as in the worked report test with "     3:". This one
         // starts in the first column, so it fits no form and no question is found.
         b.drive.put("WC/SURVEY.ANS", crlf({"-----", "1: [A] - too far left"}));
       },
       kRun, kNoQuestion},
      {"answer lines whose key is outside the answers",
       [&](Board& b) {
         // Both lines have the form of an answer, but key 96 is outside 1 to 26. They give one
         // warning with their number, 2, and the place of the first, which is the line right after
         // the worked example.
         b.drive.put("WC/SURVEY.ANS",
                     kAnswers + crlf({"     3:   [96] - 9600", "     3:   [96] - 9600", "-"}));
       },
       kRun,
       "voxtally: warning: C:\\WC\\SURVEY.ANS: 2 lines shaped like answers were not counted; the "
       "first is line " +
           std::to_string(voxtest::kWorkedAnswers.size() + 1) +
           ", because its answer [96] is no number 1 to 26\n"},
      {"a question list with an end mark and more after it",
       [&](Board& b) { b.drive.put("WC/SURVEY.LST", kList + "\x1a" + crlf({"9. More"})); }, kRun,
       "voxtally: warning: C:\\WC\\SURVEY.LST ends at a Ctrl-Z (end mark) at byte offset " +
           std::to_string(kList.size()) +
           ": the 9 bytes after it were not read (tr -d '\\032' removes end marks)\n"},
      {"command-line words that are ignored or overridden",
       [](Board&) {},
       {"A=SURVEY", "Q=SURVEY", "+=SURVEY", "F=NEWUSER", "-chart=WK", "-=SURVEY", "--csv=A",
        "--csv=B"},
       "voxtally: warning: the command-line word --csv=A was ignored: the later --csv=B counts\n"
       "voxtally: warning: the command-line word F=NEWUSER was ignored: it holds none of the keys "
       "A=, Q=, += and -=\n"
       "voxtally: warning: the command-line word -chart=WK was ignored: options begin with two "
       "dashes (--chart=WK)\n"
       "voxtally: warning: the command-line word -=SURVEY was ignored: the ANSI report +=SURVEY is "
       "written, and a run writes one report\n"},
  };
  for (const Case& c : cases) {
    Board board;
    ASSERT_NO_FATAL_FAILURE(c.prepare(board)) << c.name;
    RunResult r = board.run(c.args, "");
    // A warning does not change the outcome: all these runs write their report and end with 0.
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    // The transcript: the same texts, in the same order.
    std::string shown;
    // Rebuilds the transcript's form from the expected standard error. "voxtally: warning: " has
    // 19 characters, which are cut from each line. Each expected text must end in a line feed,
    // since the loop steps from one to the next.
    for (std::size_t at = 0; at < c.err.size();) {
      const std::size_t end = c.err.find('\n', at);
      shown += voxtest::warningShown(c.err.substr(at + 19, end - at - 19));
      at = end + 1;
    }
    std::string out;  // the transcript's warning lines
    // Gathers the warnings out of the transcript in the order they appear, leaving out all other
    // lines, so that the comparison below checks text, number and order together.
    for (std::size_t at = r.out.find("Warning: "); at != std::string::npos;
         at = r.out.find("Warning: ", at + 1)) {
      std::size_t end = r.out.find('\n', at);
      // A warning goes on in the lines indented under its text.
      while (r.out.compare(end + 1, 9, std::string(9, ' ')) == 0) end = r.out.find('\n', end + 1);
      out += r.out.substr(at, end + 1 - at);
    }
    EXPECT_EQ(out, shown) << c.name << "\n" << r.out;
    // A run writes one of the two reports, and the cases use both kinds, so each name is looked at
    // only if it exists.
    for (const char* report : {"OUT/SURVEY.TXT", "OUT/SURVEY.SCR"}) {
      if (board.drive.exists(report)) {
        // Leaving out the first letter finds the word with a capital W and with a small one.
        EXPECT_EQ(board.drive.get(report).find("arning"), std::string::npos) << c.name;
      }
    }
  }
}

// ---- setup menu ----

const std::string kDefaultMenu = nl({
    "",
    "Setup Menu for Voxtally",
    "",
    "1. Default Path-Answer File: Current Directory",
    "2. Default Path-List File:   Current Directory",
    "3. Default Path-Output File: Current Directory",
    "4. Default Answer Extension: .ANS",
    "5. Default List Extension:   .LST",
    "6. Default ANSI Extension:   .SCR",
    "7. Default ASCII Extension:  .TXT",
    "8. Set Up Output Colors",
    "0. Done",
});

TEST(SetupMenu, ChoicesThatEndTheMenu) {
  // The choice is read as a number from the start of the line. Text that does not begin with one
  // counts as 0, so "abc" and "x1" end the menu as "0", "-0" and an empty line do.
  for (const char* choice : {"", "0", "abc", "-0", "x1"}) {
    TempDir dir;
    dir.put("VOXTALLY.CFG", config("", "", ""));
    RunResult r = voxtest::runVoxtally(dir.path(), {"S"}, std::string(choice) + "\nn\n");
    // The whole transcript is compared, which shows that the save question comes straight after
    // the choice and that the menu is not shown a second time.
    EXPECT_EQ(r.out, banner() + kDefaultMenu +
                         nl({std::string("Your Choice? ") + choice, "Save VOXTALLY.CFG? ([Y],n) n",
                             "Changes aborted... "}))
        << choice;
  }
}

TEST(SetupMenu, ChoicesOutOfRangeAndTheirRounding) {
  struct Case {
    const char* choice;
    // Tells which item was chosen: the first line of its dialogue, or the refusal.
    const char* follows;  // the line after the choice
  };
  // The range is checked before rounding: 0.5 and 8.5 are refused although they would round to 0
  // and 8. Within the range a half goes to the even number, so 2.5 is item 2 and 7.5 is item 8,
  // while 1.4 is item 1. Letters after the digits and spaces before them do no harm.
  const Case cases[] = {
      {"9", "Please use a number from 1 to 8."},
      {"0.5", "Please use a number from 1 to 8."},
      {"-1", "Please use a number from 1 to 8."},
      {"8.5", "Please use a number from 1 to 8."},
      {"3abc", "New default path to output VOXTALLY files?"},
      {" 2", "New default path to find list files produced by ASKSMITH?"},
      {"1.4", "New default path to find Wildcat's answer files?"},
      {"2.5", "New default path to find list files produced by ASKSMITH?"},
      {"7.5", "Colors for VOXTALLY ANSI output:"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.put("VOXTALLY.CFG", config("", "", ""));
    // After the case: leave any dialogue or prompt, then 0 and no save.
    RunResult r = voxtest::runVoxtally(dir.path(), {"S"}, std::string(c.choice) + "\n\n0\n0\nn\n");
    // The choice and the next line are searched as one text, so the dialogue or refusal must
    // follow at once.
    EXPECT_NE(r.out.find(std::string("Your Choice? ") + c.choice + "\n" + c.follows + "\n"),
              std::string::npos)
        << c.choice << "\n"
        << r.out;
    EXPECT_EQ(r.status, 0);
  }
}

TEST(SetupMenu, EditAndSave) {
  TempDir dir;
  dir.put("VOXTALLY.CFG", config("", "", ""));
  RunResult r = voxtest::runVoxtally(dir.path(), {"S"},
                                     "1\n/srv/bbs/WC\nC:\\BBS\n2\nC:\n3\nD:\\OUT\\\n3\n./IN\n"
                                     "4\nABCD\n\n7\nTXT\n5\nAN\n6\n.A\n\ny\n",
                                     std::vector<std::string>{"VOXTALLY_DRIVE_C="});
  EXPECT_EQ(r.status, 0);
  // A host path is refused with one line saying how to map a drive, and
  // the same item's question comes again; a line beginning with "." keeps
  // its meaning.
  EXPECT_NE(r.out.find(nl({"Your Choice? 1", "New default path to find Wildcat's answer files?",
                           "(. for current directory, Enter for no change)", "/srv/bbs/WC",
                           "/srv/bbs/WC is on no drive: map one to its parent (VOXTALLY_DRIVE_C=/s"
                           "rv/bbs), t",
                           "hen type C:\\WC\\", "New default path to find Wildcat's answer files?",
                           "(. for current directory, Enter for no change)", "C:\\BBS", ""})),
            std::string::npos)
      << r.out;
  // ABCD has four characters. The refusal repeats the question for the same item and does not
  // return to the menu, so the empty line after it answers that question.
  EXPECT_NE(r.out.find(nl(
                {"Your Choice? 4", "New default extension for answer files? (Enter for no change)",
                 "ABCD", "Extensions can not be more than three characters.",
                 "New default extension for answer files? (Enter for no change)", "", ""})),
            std::string::npos)
      << r.out;
  // Shows how entries are completed: a backslash is added to C:\BBS and to C:, and a dot to AN and
  // TXT where it was left out. Drive C is mapped to nothing in this run, which does not keep the
  // menu from taking paths on it.
  EXPECT_NE(
      r.out.find(
          nl({"1. Default Path-Answer File: C:\\BBS\\", "2. Default Path-List File:   C:\\",
              "3. Default Path-Output File: Current Directory", "4. Default Answer Extension: .ANS",
              "5. Default List Extension:   .AN", "6. Default ANSI Extension:   .A",
              "7. Default ASCII Extension:  .TXT", "8. Set Up Output Colors", "0. Done",
              "Your Choice? ", "Save VOXTALLY.CFG? ([Y],n) y",
              "Saving VOXTALLY.CFG in current directory... done!", ""})),
      std::string::npos)
      << r.out;
  // The saved file holds the completed entries, not what was typed. The colours were not touched,
  // so configFile is left to fill in its defaults.
  EXPECT_EQ(dir.get("VOXTALLY.CFG"),
            voxtest::configFile({"C:\\BBS\\", "C:\\", "", ".ANS", ".AN", ".A", ".TXT"}));
}

TEST(SetupMenu, FirstStartSavesTheDefaults) {
  TempDir dir;
  // With no configuration the run begins in the setup menu. The first empty line ends the menu and
  // the second takes the default answer, Y, to the save question.
  RunResult r = voxtest::runVoxtally(dir.path(), {}, "\n\n");
  EXPECT_EQ(r.status, 1);  // saved, but the run wrote no report
  EXPECT_EQ(dir.get("VOXTALLY.CFG"), config("", "", ""));
  // The saved file is read back without failure.
  RunResult again = voxtest::runVoxtally(dir.path(), {"S"}, "0\nn\n");
  // "VOXTALLY.CFG..." with its three dots stands in the messages for a missing and for a damaged
  // file, but not in the questions and messages about saving. Its absence means that the saved
  // file was read.
  EXPECT_EQ(again.out.find("VOXTALLY.CFG..."), std::string::npos);
}

// ---- colours menu ----

// Each case ends the colours menu and the setup menu with 0 and saves.
TEST(ColorsMenu, ChoicesAndTheSavedFile) {
  struct Case {
    const char* what;
    const char* input;
    std::vector<std::string> shown;  ///< parts of the transcript, in full lines
    std::vector<int> saved;          ///< the element colours VOXTALLY.CFG then holds
    std::string savedPart = {};      ///< lines the saved file holds, as bytes
  };
  // Element n is entry n of the list in saved, so element 4 changes the fourth number and the
  // others must keep their defaults. In the last case 5 goes to element 3, and the 1 before 7.5
  // only picks the element whose colour then stays 14.
  const Case cases[] = {
      {"element 4 gets colour 9",
       "8\n4\n9\n0\n0\ny\n",
       {nl({"Your Choice? 4", "New color for Question?", "Color Selection:",
            " 1. Dk Blue    2. Dk Green   3. Dk Cyan", " 4. Dk Brown   5. Dk Purple  6. Brown",
            " 7. Lt Gray    8. Dk Gray    9. Lt Blue", "10. Lt Green  11. Lt Cyan   12. Lt Red",
            "13. Lt Purple 14. Yellow    15. White", "Your Choice? 9"})},
       {14, 15, 10, 9, 13, 12, 11}},
      // The last element and the last colour are choices like the others.
      {"the last element gets the last colour",
       "8\n7\n15\n0\n0\ny\n",
       {nl({"Your Choice? 7", "New color for Answer?"})},
       {14, 15, 10, 15, 13, 12, 15}},
      // 8 refused; 2.6 gives element 3 with no question line; 16, 0, empty
      // and abc refused as colours; 7.5 taken and changes nothing; then 4
      // gets 8, whose code line is black's.
      {"refused and odd entries",
       "8\n8\n2.6\n16\n0\n\nabc\n5\n1\n7.5\n4\n8\n0\n0\ny\n",
       {nl({"Your Choice? 8", "1 through 7, please.", "Your Choice? 2.6", "Color Selection:"}),
        nl({"Your Choice? 16", "1 through 15, please.", "Your Choice? 0", "1 through 15, please.",
            "Your Choice? ", "1 through 15, please.", "Your Choice? abc", "1 through 15, please.",
            "Your Choice? 5"})},
       {14, 15, 5, 8, 13, 12, 11},
       "\x1b[0;30m\r\n 8 \r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.put("VOXTALLY.CFG", config("", "", ""));
    RunResult r = voxtest::runVoxtally(dir.path(), {"S"}, c.input);
    EXPECT_EQ(r.status, 0) << c.what;
    // Each part is searched by itself, so the parts must occur in the transcript but their order
    // is not checked.
    for (const std::string& part : c.shown)
      EXPECT_NE(r.out.find(part), std::string::npos) << c.what << "\n" << part << "\n" << r.out;
    const std::string saved = dir.get("VOXTALLY.CFG");
    EXPECT_EQ(saved, config("", "", "", c.saved)) << c.what;
    // Where savedPart is empty this check passes of itself, because an empty text is found at
    // position 0. It matters for colour 8, whose code line and number line are looked at byte for
    // byte.
    EXPECT_NE(saved.find(c.savedPart), std::string::npos) << c.what;
  }
}

TEST(ColorsMenu, ColourNumberOutsideThePaletteIsMendedThere) {
  // Line 15 holds 99 for the question: read as its default, 15; the
  // colours menu opens, says so above its title, and the sysop re-picks it.
  TempDir dir;
  dir.put("VOXTALLY.CFG", config("", "", "", {14, 15, 10, 99, 13, 12, 11}));
  // 8 opens the colours menu, 4 picks the question and 9 its colour; the two zeros leave the
  // colours menu and the setup menu, and y saves.
  RunResult r = voxtest::runVoxtally(dir.path(), {"S"}, "8\n4\n9\n0\n0\ny\n");
  EXPECT_EQ(r.status, 0);
  const std::string warning =
      "VOXTALLY.CFG line 15, the colour number of the question, holds 99 and no colour 0 to 31: "
      "colour 15 (its default) is used until the colours menu sets one";
  // The transcript shows the warning in both menus, but standard error gets it once.
  EXPECT_EQ(r.err, "voxtally: warning: " + warning + "\n");
  const std::string shown = voxtest::warningShown(warning);
  // In each menu the warning has to stand directly above the title, so both searches join it to
  // the title line.
  EXPECT_NE(r.out.find(shown + "Setup Menu for Voxtally\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Your Choice? 8\n" + shown + "Colors for VOXTALLY ANSI output:\n"),
            std::string::npos)
      << r.out;
  // The 99 has given way to the chosen 9, and the other six colours are as they were.
  EXPECT_EQ(dir.get("VOXTALLY.CFG"), config("", "", "", {14, 15, 10, 9, 13, 12, 11}));
}

}  // namespace
