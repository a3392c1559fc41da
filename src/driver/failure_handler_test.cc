/*
 * Checks what a failure tells the user, on the screen and as the one-line summary for standard
 * error. The screen tests run handleFailure against an in-memory screen through the helper
 * message, which turns the ProgramStop that ends the run into an exit status and reads the rows
 * back. The summary tests call failureSummary directly, so they can also cover the configuration
 * failures that would lead the handler into the setup menu.
 */
#include "driver/failure_handler.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/failure.h"
#include "console/console.h"
#include "console/screen.h"
#include "driver/command_tail.h"
#include "driver/run.h"

namespace vox {
namespace {

// The message of `failure` at `location` on a blank screen, with the run's
// names `jobs`: its rows from the top, trailing blanks cut, and the exit
// status.
std::vector<std::string> message(int location, const Failure& failure, int* status,
                                 const JobFiles& jobs = {}) {
  // Suited to locations whose failure ends in the closing routine. A failure to open or read the
  // configuration would start the setup menu on this console instead.
  Screen screen;
  std::unique_ptr<Console> console = openScreenConsole(screen, {});
  Program program(*console);
  program.jobs = jobs;
  try {
    // Does not return, so the status is set only in the catch below. A Failure thrown from here is
    // not caught and fails the test.
    handleFailure(program, location, failure);
  } catch (const ProgramStop& stop) {
    *status = stop.status;
  }
  std::vector<std::string> rows;
  // Five rows hold the longest message tested, three lines, and the blank rows the closing routine
  // leaves after it.
  for (int r = 1; r <= 5; ++r) {
    // Rows count from 1. On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the row becomes an empty string.
    std::string row = screen.rowText(r);
    rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
  }
  return rows;
}

TEST(GenericMessage, TwoLinesForTheWidestNumbers) {
  // Three-digit codes and locations are wider than any the program has.
  struct Case {
    int location;
    int code;
    const char* first;
  };
  // Numbers are written with a blank on each side, which makes the doubled spaces. With 999 twice
  // the first line is 76 characters long and still fits 80 columns.
  const Case cases[] = {
      {110, 57, "Error  57  in line  110 .  Please call your sysop and ask for VOXTALLY help"},
      {999, 999, "Error  999  in line  999 .  Please call your sysop and ask for VOXTALLY help"},
      {1, 5, "Error  5  in line  1 .  Please call your sysop and ask for VOXTALLY help"},
  };
  for (const Case& c : cases) {
    // A value the handler does not use, so a status that was never set cannot pass for
    // kExitFailure.
    int status = -1;
    std::vector<std::string> rows =
        message(c.location, Failure(static_cast<ErrorCode>(c.code)), &status);
    EXPECT_EQ(rows[0], c.first);
    // Also shows that the first line did not wrap, since its remainder would stand in this row.
    EXPECT_EQ(rows[1], "to report this error!");
    EXPECT_EQ(rows[2], "");  // the closing routine's blank line
    EXPECT_EQ(rows[3], "");
    EXPECT_EQ(status, kExitFailure);
  }
}

TEST(FailureSummary, OneLinePerStage) {
  // The summaries print these names as they stand here; completing a name is done before a run
  // gets this far.
  JobFiles jobs{"C:\\WC\\A.ANS", "C:\\WC\\L.LST", "C:\\OUT\\R.SCR", OutputKind::Ansi};
  struct Case {
    int location;
    int code;
    const char* line;
  };
  // The location picks the message: 36 names the configuration file while 37 is already generic,
  // and 190 and 250 share the report's message. The code shows only in the generic line, where 999
  // has no text of its own and reads "Unknown error".
  const Case cases[] = {
      {25, 53, "Can't find VOXTALLY.CFG... (maybe doesn't exist?) sending you to Setup..."},
      {36, 62,
       "Uncorrectable Error in VOXTALLY.CFG... (perhaps old version?) sending you to Setup..."},
      {90, 53, "Error opening C:\\WC\\A.ANS. Possibilities:  File doesn't exist or bad pathname."},
      {172, 76, "Error opening C:\\WC\\L.LST. Possibilities:  File doesn't exist or bad pathname."},
      {190, 76, "Error writing C:\\OUT\\R.SCR. Possibilities:  Disk full or disk error."},
      {250, 61, "Error writing C:\\OUT\\R.SCR. Possibilities:  Disk full or disk error."},
      {421, 75, "Error writing configuration. Possibilities:  Disk full or disk error."},
      // The generic message: the code, its text and the location.
      {100, 57, "Error 57 (Device I/O error) in line 100."},
      {500, 5, "Error 5 (Illegal function call) in line 500."},
      {37, 999, "Error 999 (Unknown error) in line 37."},
  };
  // These failures carry a code and nothing else, so no line ends in brackets.
  for (const Case& c : cases)
    EXPECT_EQ(failureSummary(jobs, c.location, Failure(static_cast<ErrorCode>(c.code))), c.line)
        << c.location;
}

TEST(FailureSummary, EndsWithTheHostsReasonOrTheProgramsOwn) {
  JobFiles jobs{"C:\\WC\\A.ANS", "C:\\WC\\L.LST", "D.TXT", OutputKind::Ascii};
  // With an errno value and a path, the detail reads "path: reason".
  const Failure isDirectory(ErrorCode::PathFileAccessError, EISDIR, "/srv/bbs/OUT/D.TXT");
  const Failure readOnly(ErrorCode::PathFileAccessError, EACCES, "/srv/bbs/WC/A.ANS");
  // With errno 0 and no path, the program's own sentence is the whole detail.
  const Failure refused(ErrorCode::FileAlreadyOpen, 0, "",
                        "A.ANS is the run's answer file: an output never replaces an input");
  // With an errno value but an empty path, the reason stands alone, without a leading colon.
  const Failure noPath(ErrorCode::DeviceIoError, EIO, "");
  EXPECT_EQ(failureSummary(jobs, 190, isDirectory),
            "Error writing D.TXT. Possibilities:  Disk full or disk error. (/srv/bbs/OUT/D.TXT: "
            "Is a directory)");
  EXPECT_EQ(failureSummary(jobs, 90, readOnly),
            "Error opening C:\\WC\\A.ANS. Possibilities:  File doesn't exist or bad pathname. "
            "(/srv/bbs/WC/A.ANS: Permission denied)");
  EXPECT_EQ(failureSummary(jobs, 190, refused),
            "Error writing D.TXT. Possibilities:  Disk full or disk error. (A.ANS is the run's "
            "answer file: an output never replaces an input)");
  EXPECT_EQ(failureSummary(jobs, 100, noPath),
            "Error 57 (Device I/O error) in line 100. (Input/output error)");
  // A host path is UTF-8; the line, like the names in it, is code page 437.
  EXPECT_EQ(failureSummary(jobs, 25,
                           Failure(ErrorCode::FileNotFound, EACCES, "/srv/caf\u00e9/VOXTALLY.CFG")),
            "Can't find VOXTALLY.CFG... (maybe doesn't exist?) sending you to Setup... "
            "(/srv/caf\x82/VOXTALLY.CFG: Permission denied)");
}

TEST(FailureMessage, TheReasonIsOneLineUnderThePossibilities) {
  JobFiles jobs{"A.ANS", "L.LST", "D.TXT", OutputKind::Ascii};
  int status = -1;
  // The host's reason with its path, or the program's own.
  EXPECT_EQ(
      message(190, Failure(ErrorCode::PathFileAccessError, EISDIR, "/srv/D.TXT"), &status, jobs),
      (std::vector<std::string>{"Error writing D.TXT.", "Possibilities:  Disk full or disk error.",
                                "/srv/D.TXT: Is a directory", "", ""}));
  EXPECT_EQ(status, kExitFailure);
  // The reason is 65 characters long, so it stays on one row and the next one is blank.
  EXPECT_EQ(message(190,
                    Failure(ErrorCode::FileAlreadyOpen, 0, "",
                            "A.ANS is the run's answer file: an output never replaces an input"),
                    &status, jobs),
            (std::vector<std::string>{
                "Error writing D.TXT.", "Possibilities:  Disk full or disk error.",
                "A.ANS is the run's answer file: an output never replaces an input", "", ""}));
  // Only the answer file has a name here, because location 90 concerns no other file.
  EXPECT_EQ(
      message(90,
              Failure(ErrorCode::PathNotFound, 0, "",
                      "Drive C: is not mapped: VOXTALLY_DRIVE_C is not set"),
              &status, {"C:\\WC\\A.ANS", "", "", OutputKind::None}),
      (std::vector<std::string>{"Error opening C:\\WC\\A.ANS.",
                                "Possibilities:  File doesn't exist or bad pathname.",
                                "Drive C: is not mapped: VOXTALLY_DRIVE_C is not set", "", ""}));
}

}  // namespace
}  // namespace vox
