// Whole runs with the extra outputs --chart=, --csv= and --html=, on the
// bundled example: the names, the files they leave and their failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/value_text.h"
#include "tests/support/board.h"
#include "tests/support/program_harness.h"

namespace {

using voxtest::nl;
using voxtest::RunResult;

/// The longest text the program keeps, in bytes.
constexpr long kMaxTextBytes = 32767;

/// The bytes of a file of the source tree.
std::string source(const std::string& path) {
  // Binary mode keeps the CR LF ends that the program's files use, so that comparisons are byte
  // for byte. A file that cannot be opened reads as an empty string, with no error here; a
  // comparison against it fails later instead.
  std::ifstream in(VOXTALLY_SOURCE_DIR "/" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// examples/VOXTALLY.CFG with `outputDir` as its third line.
std::string configWithOutputDir(const std::string& outputDir) {
  std::string cfg = source("examples/VOXTALLY.CFG");
  // The inner find gives the end of the first line, plus 2 for its CR LF; the outer one gives the
  // end of the second. With lines "ab" and "cd" the ends are at 2 and 6, and the third line starts
  // at 8.
  const std::size_t third = cfg.find("\r\n", cfg.find("\r\n") + 2) + 2;
  // The text goes in front of what the third line holds and brings no line end, so the line's own
  // CR LF closes it. An empty `outputDir` leaves the example's bytes unchanged, which the failure
  // test relies on when it compares the settings afterwards.
  return cfg.insert(third, outputDir);
}

/// The bundled example in a board's current directory, with drive C for
/// outputs in C:\OUT\.
struct Example : voxtest::Board {
  // Without an output directory the outputs land in the current directory, where the tests read
  // them through `cwd`; with "C:\\OUT\\" they land under `drive`.
  explicit Example(const std::string& outputDir = "") {
    for (const char* name : {"SURVEY.ANS", "SURVEY.LST"})
      cwd.put(name, source(std::string("examples/") + name));
    cwd.put("VOXTALLY.CFG", configWithOutputDir(outputDir));
    drive.put("OUT/.keep", "");
  }
};

/// A fixture with today's date where it has 12-23-2026 (and 2026-12-23).
std::string today(const std::string& fixture) {
  // The fixture must hold 12-23-2026: without it the first replace would get npos and throw. Just
  // the first occurrence of each form of the date is replaced.
  std::string bytes = source("tests/fixtures/" + fixture);
  const std::string date = vox::todayText();
  bytes.replace(bytes.find("12-23-2026"), 10, date);
  const std::size_t iso = bytes.find("2026-12-23");
  // The ISO form is optional, so one helper serves fixtures with and without it. The date is
  // month, day, year: from 12-23-2026, substr(6) takes 2026, substr(0, 2) takes 12 and substr(3,
  // 2) takes 23, giving 2026-12-23.
  if (iso != std::string::npos)
    bytes.replace(iso, 10, date.substr(6) + '-' + date.substr(0, 2) + '-' + date.substr(3, 2));
  return bytes;
}

TEST(Outputs, ChartCsvAndPageBesideTheReport) {
  // `plain` runs without the extra outputs and supplies the report that `ex` must match byte for
  // byte.
  Example plain, ex;
  ASSERT_EQ(plain.run({"A=SURVEY", "Q=SURVEY", "-=SURVEY"}).status, 0);
  // The options stand before and after the report's keys, in the order CSV, page, chart and in
  // mixed case. The transcript must still name and write them as chart, CSV, page, in capitals.
  RunResult r = ex.run(
      {"--csv=survey", "--html=Survey", "A=SURVEY", "Q=SURVEY", "-=SURVEY", "--chart=SURVEY"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(nl({"Output Filename: SURVEY.TXT", "Chart Filename: SURVEY.BUL",
                           "CSV Filename: SURVEY.CSV", "HTML Filename: SURVEY.HTM"})),
            std::string::npos)
      << r.out;
  EXPECT_NE(
      r.out.find(nl({"Done compiling results, now outputting SURVEY.TXT... DONE.",
                     "Now outputting SURVEY.BUL... DONE.", "Now outputting SURVEY.CSV... DONE.",
                     "Now outputting SURVEY.HTM... DONE."})),
      std::string::npos)
      << r.out;
  // The report is what it is without them; the chart and the page keep the
  // colours that the ASCII report goes without.
  EXPECT_EQ(ex.cwd.get("SURVEY.TXT"), plain.cwd.get("SURVEY.TXT"));
  EXPECT_EQ(ex.cwd.get("SURVEY.BUL"), today("SURVEY.BUL"));
  // The CSV file is compared with its fixture as it stands, with no date put in; the chart and the
  // page need today's.
  EXPECT_EQ(ex.cwd.get("SURVEY.CSV"), source("tests/fixtures/SURVEY.CSV"));
  EXPECT_EQ(ex.cwd.get("SURVEY.HTM"), today("SURVEY.HTM"));
}

TEST(Outputs, AloneWithoutReportKeysInTheOutputPath) {
  // The three boards here share the configured output path. Each asks for a single extra output,
  // so the checks also cover that an extra nobody asked for is not written.
  Example ex("C:\\OUT\\");
  // The report's kind and name are asked for as always.
  RunResult r = ex.run({"--chart=WEEK"}, "SURVEY\nSURVEY\nA\nREPORT\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Chart Filename: C:\\OUT\\WEEK.BUL\n"), std::string::npos) << r.out;
  EXPECT_TRUE(ex.drive.exists("OUT/REPORT.SCR"));
  // The first seven bytes are ESC [ 1 ; 3 3 m, a colour sequence: the chart begins in colour.
  EXPECT_EQ(ex.drive.get("OUT/WEEK.BUL").substr(0, 7), "\x1b[1;33m");
  EXPECT_FALSE(ex.drive.exists("OUT/WEEK.CSV"));

  Example csv("C:\\OUT\\");
  // An extension given with the name is kept: D.TXT stays D.TXT and does not become D.CSV.
  EXPECT_EQ(csv.run({"A=SURVEY", "Q=SURVEY", "+=R", "--csv=D.TXT"}).status, 0);
  EXPECT_EQ(csv.drive.get("OUT/D.TXT"), source("tests/fixtures/SURVEY.CSV"));
  EXPECT_FALSE(csv.drive.exists("OUT/D.BUL"));

  Example page("C:\\OUT\\");
  // Kind C makes a .TXT report where A above made a .SCR one, and the page must match the same
  // fixture as beside an ASCII report.
  r = page.run({"--html=WEB"}, "SURVEY\nSURVEY\nC\nREPORT\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("HTML Filename: C:\\OUT\\WEB.HTM\n"), std::string::npos) << r.out;
  EXPECT_TRUE(page.drive.exists("OUT/REPORT.TXT"));
  EXPECT_EQ(page.drive.get("OUT/WEB.HTM"), today("SURVEY.HTM"));
}

TEST(Outputs, RejectedOrEmptyNamesAreAskedForAndAnEmptyAnswerStops) {
  Example ex;
  // Each bad name is replaced by one typed line, taken in the order chart, CSV, page. TOOLONGNAME
  // has 11 letters and A.B.C two dots, so an error comes before their prompts; the empty CSV name
  // goes straight to its prompt.
  RunResult r =
      ex.run({"A=SURVEY", "Q=SURVEY", "-=R", "--chart=TOOLONGNAME", "--csv=", "--html=A.B.C"},
             "TYPED\nDATA\nPAGE\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(nl({"Error in Filename TOOLONGNAME!",
                           "TOOLONGNAME is over 8 characters: a DOS name has at most 8 between \\, "
                           ": and .",
                           "Chart Filename:", "Default extension: .BUL  Default path: ", "TYPED",
                           "Chart Filename: TYPED.BUL",
                           "CSV Filename:", "Default extension: .CSV  Default path: ", "DATA",
                           "Error in Filename A.B.C!",
                           "A DOS name holds one dot, before its extension; this one holds 2",
                           "HTML Filename:", "Default extension: .HTM  Default path: ", "PAGE",
                           "HTML Filename: PAGE.HTM", ""})),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(ex.cwd.exists("TYPED.BUL"));
  EXPECT_TRUE(ex.cwd.exists("DATA.CSV"));
  EXPECT_TRUE(ex.cwd.exists("PAGE.HTM"));

  Example stop;
  r = stop.run({"A=SURVEY", "Q=SURVEY", "-=R", "--chart="}, "\n");
  EXPECT_EQ(r.status, 0);
  // The run ends before it starts tallying, and with status 0: an empty answer counts as a choice
  // to stop, not as a failure.
  EXPECT_EQ(r.out.find("Working..."), std::string::npos);
}

// Every output is written as it is formatted: the run holds the table's
// texts once, not a whole report (or chart, CSV file, page) of them beside.
TEST(Outputs, WritingHoldsTheTextsOnce) {
#if defined(VOXTALLY_SANITIZED)
  GTEST_SKIP() << "the sanitizers' runtime keeps freed memory for a while";
#endif
  if (voxtest::underEmulator())
    GTEST_SKIP() << "under an emulator the memory measured is the emulator's";
  // 312 answers (questions 1 to 12, letters A to Z) of the longest text, 32767 bytes.
  std::string answers = "-\r\n";
  for (int q = 1; q <= 12; ++q)
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      // Padding to 11 columns puts the bracket in the same place for one-digit and two-digit
      // questions: "     1:" has 7 characters and "     12:" has 8.
      std::string columns = "     " + std::to_string(q) + ":";
      columns.resize(11, ' ');
      // The letter in its brackets takes 3 bytes of the text, so 32764 x's bring it to exactly
      // 32767, the longest that is kept whole.
      answers += columns + "[" + letter + "]" + std::string(kMaxTextBytes - 3, 'x') + "\r\n";
    }
  // 312 * 32767 / 1024 is 9983 KB. The limit below is 6144 KB more, 16127 KB, which a second copy
  // of the texts (about 19967 KB in all) would pass.
  const long textsKb = 312 * kMaxTextBytes / 1024;
  Example ex;
  ex.cwd.put("BIG.ANS", answers);
  RunResult r = ex.run({"A=BIG", "Q=SURVEY", "-=BIG", "--chart=BIG", "--csv=BIG", "--html=BIG"});
  ASSERT_EQ(r.status, 0) << r.out;
  // Without this check, a run that cut or dropped texts could meet the memory limit for the wrong
  // reason.
  ASSERT_GT(ex.cwd.get("BIG.CSV").size(), 312u * kMaxTextBytes);  // the texts came through whole
  EXPECT_LT(r.peakKb, textsKb + 6 * 1024) << "texts of " << textsKb << " KB";
}

// Each case makes one extra output fail and checks the screen, standard error, the exit status and
// the files left behind. Where a link is refused, the message names the link and the detail names
// the input it leads to.
TEST(Outputs, WriteFailuresAndNamesOfFilesTheRunTouches) {
  // "$D" stands for the current directory's host path, "$C" for drive C's.
  struct Case {
    const char* what;
    // These are added to the keys for the answer file, the list and the report R. Where two
    // outputs share BOTH.X, the earlier one in the order chart, CSV, page has the name and the
    // later one is refused.
    std::vector<std::string> args;
    const char* name;    // as the message shows it
    const char* detail;  // what standard error adds
    bool refused;        // the detail is the program's reason, also on the screen
  };
  const Case cases[] = {
      {"chart in a missing directory",
       {"--chart=C:\\NODIR\\X"},
       "C:\\NODIR\\X.BUL",
       "$C/NODIR: No such file or directory",
       false},
      {"CSV in a missing directory",
       {"--csv=NODIR\\X"},
       "NODIR\\X.CSV",
       "$D/NODIR: No such file or directory",
       false},
      {"chart over the answer file",
       {"--chart=survey.ans"},
       "SURVEY.ANS",
       "SURVEY.ANS is the run's answer file: an output never replaces an input",
       true},
      {"CSV over the question list",
       {"--csv=SURVEY.LST"},
       "SURVEY.LST",
       "SURVEY.LST is the run's question list: an output never replaces an input",
       true},
      {"chart through a link to the list",
       {"--chart=LINK.LST"},
       "LINK.LST",
       "SURVEY.LST is the run's question list: an output never replaces an input",
       true},
      {"CSV over the report",
       {"--csv=R.TXT"},
       "R.TXT",
       "R.TXT is the run's report: an output never replaces another",
       true},
      {"CSV over the chart",
       {"--chart=BOTH.X", "--csv=BOTH.X"},
       "BOTH.X",
       "BOTH.X is the run's chart: an output never replaces another",
       true},
      {"chart over VOXTALLY.CFG",
       {"--chart=VOXTALLY.CFG"},
       "VOXTALLY.CFG",
       "VOXTALLY.CFG is the run's settings file: an output never replaces an input",
       true},
      {"CSV over VOXTALLY.CFG",
       {"--csv=voxtally.cfg"},
       "VOXTALLY.CFG",
       "VOXTALLY.CFG is the run's settings file: an output never replaces an input",
       true},
      {"chart on a full disk",
       {"--chart=FULL"},
       "FULL.BUL",
       "/dev/full: No space left on device",
       false},
      {"CSV on a full disk",
       {"--csv=FULL.BUL"},
       "FULL.BUL",
       "/dev/full: No space left on device",
       false},
      {"page in a missing directory",
       {"--html=NODIR\\X"},
       "NODIR\\X.HTM",
       "$D/NODIR: No such file or directory",
       false},
      {"page over the answer file",
       {"--html=Survey.Ans"},
       "SURVEY.ANS",
       "SURVEY.ANS is the run's answer file: an output never replaces an input",
       true},
      {"page through a link to the list",
       {"--html=LINK.LST"},
       "LINK.LST",
       "SURVEY.LST is the run's question list: an output never replaces an input",
       true},
      {"page over the report",
       {"--html=R.TXT"},
       "R.TXT",
       "R.TXT is the run's report: an output never replaces another",
       true},
      {"page over the chart",
       {"--chart=BOTH.X", "--html=BOTH.X"},
       "BOTH.X",
       "BOTH.X is the run's chart: an output never replaces another",
       true},
      {"page over the CSV",
       {"--csv=BOTH.X", "--html=BOTH.X"},
       "BOTH.X",
       "BOTH.X is the run's CSV file: an output never replaces another",
       true},
      {"page over VOXTALLY.CFG",
       {"--html=VOXTALLY.CFG"},
       "VOXTALLY.CFG",
       "VOXTALLY.CFG is the run's settings file: an output never replaces an input",
       true},
      {"page on a full disk",
       {"--html=FULL.BUL"},
       "FULL.BUL",
       "/dev/full: No space left on device",
       false},
  };
  for (const Case& c : cases) {
    // A fresh board for each case keeps the reports, charts and links of one from deciding the
    // outcome of the next.
    Example ex;
    ASSERT_EQ(::symlink("SURVEY.LST", ex.cwd.file("LINK.LST").c_str()), 0);
    // On Linux a write to /dev/full fails with "No space left on device", which stands in for a
    // full disk. The chart reaches this link as FULL, through its default extension; the CSV file
    // and the page must spell out FULL.BUL.
    ASSERT_EQ(::symlink("/dev/full", ex.cwd.file("FULL.BUL").c_str()), 0);
    std::vector<std::string> args = {"A=SURVEY", "Q=SURVEY", "-=R"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = ex.run(args);
    EXPECT_EQ(r.status, 1) << c.what;
    std::string detail = c.detail;
    // The boards' host paths are known only once the board exists, so the table carries marks, and
    // the real path replaces their two characters here.
    if (detail.starts_with("$D")) detail.replace(0, 2, ex.cwd.path());
    if (detail.starts_with("$C")) detail.replace(0, 2, ex.drive.path());
    const std::string message = std::string("Now outputting ") + c.name + "... Error writing " +
                                c.name + ".\nPossibilities:  Disk full or disk error.\n" + detail +
                                "\n\n";
    // The transcript must end with the message, so nothing may be printed after the failure.
    EXPECT_TRUE(r.out.ends_with(message)) << c.what << "\n" << r.out;
    EXPECT_NE(r.err.find(std::string("voxtally: Error writing ") + c.name +
                         ". Possibilities:  Disk full or disk error. (" + detail + ")\n"),
              std::string::npos)
        << c.what << "\n"
        << r.err;
    EXPECT_EQ(ex.cwd.get("SURVEY.ANS"), source("examples/SURVEY.ANS")) << c.what;
    EXPECT_EQ(ex.cwd.get("SURVEY.LST"), source("examples/SURVEY.LST")) << c.what;
    EXPECT_EQ(ex.cwd.get("VOXTALLY.CFG"), configWithOutputDir("")) << c.what;
    // The report is written before the extra outputs and survives their failure, also when the
    // failed output was aimed at R.TXT itself.
    EXPECT_TRUE(ex.cwd.get("R.TXT").starts_with("File: SURVEY.ANS")) << c.what;
  }
}

TEST(Outputs, ALinkOfTheHostLeadsToTheFileItNames) {
  // The host's own links, whatever host reads them (under wine, a link of
  // Linux seen through drive Z:): an output through one to an input is
  // refused and the input stays.
  struct Case {
    const char* what;
    const char* link;    // made in the current directory
    const char* target;  // what it names
    const char* output;  // the output's name through it
    const char* reason;
  };
  // The targets are relative, so they are resolved from the link's own directory. HERE names the
  // current directory, which makes HERE\SURVEY.ANS the answer file under another path: comparing
  // names alone would not find it.
  const Case cases[] = {
      {"a link to the list", "LINK.LST", "SURVEY.LST", "--chart=LINK.LST",
       "SURVEY.LST is the run's question list: an output never replaces an input"},
      {"a link to the directory", "HERE", ".", "--csv=HERE\\SURVEY.ANS",
       "SURVEY.ANS is the run's answer file: an output never replaces an input"},
  };
  for (const Case& c : cases) {
    Example ex;
    ASSERT_EQ(::symlink(c.target, ex.cwd.file(c.link).c_str()), 0) << c.what;
    RunResult r = ex.run({"A=SURVEY", "Q=SURVEY", "-=R", c.output});
    EXPECT_EQ(r.status, 1) << c.what;
    // The parentheses pin the whole reason, from its first word to its last, as standard error
    // shows it.
    EXPECT_NE(r.err.find(std::string("(") + c.reason + ")"), std::string::npos) << c.what << r.err;
    EXPECT_EQ(ex.cwd.get("SURVEY.ANS"), source("examples/SURVEY.ANS")) << c.what;
    EXPECT_EQ(ex.cwd.get("SURVEY.LST"), source("examples/SURVEY.LST")) << c.what;
  }
}

}  // namespace
