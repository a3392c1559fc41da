#include "driver/failure_handler.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "console/console.h"
#include "console/screen.h"
#include "driver/command_tail.h"
#include "driver/run.h"

namespace vox {
namespace {

// The generic message on a blank screen: its rows from the top, trailing
// blanks cut, and the exit status.
std::vector<std::string> genericMessage(int location, int code, int* status) {
  Screen screen;
  std::unique_ptr<Console> console = openScreenConsole(screen, {});
  Program program(*console);
  try {
    handleFailure(program, location, code);
  } catch (const ProgramStop& stop) {
    *status = stop.status;
  }
  std::vector<std::string> rows;
  for (int r = 1; r <= 4; ++r) {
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
  const Case cases[] = {
      {110, 57, "Error  57  in line  110 .  Please call your sysop and ask for VOXTALLY help"},
      {999, 999, "Error  999  in line  999 .  Please call your sysop and ask for VOXTALLY help"},
      {1, 5, "Error  5  in line  1 .  Please call your sysop and ask for VOXTALLY help"},
  };
  for (const Case& c : cases) {
    int status = -1;
    std::vector<std::string> rows = genericMessage(c.location, c.code, &status);
    EXPECT_EQ(rows[0], c.first);
    EXPECT_EQ(rows[1], "to report this error!");
    EXPECT_EQ(rows[2], "");  // the closing routine's blank line
    EXPECT_EQ(rows[3], "");
    EXPECT_EQ(status, kExitFailure);
  }
}

TEST(FailureSummary, OneLinePerStage) {
  JobFiles jobs{"C:\\WC\\A.ANS", "C:\\WC\\L.LST", "C:\\OUT\\R.SCR", OutputKind::Ansi};
  struct Case {
    int location;
    int code;
    const char* line;
  };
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
  for (const Case& c : cases)
    EXPECT_EQ(failureSummary(jobs, c.location, c.code), c.line) << c.location;
}

}  // namespace
}  // namespace vox
