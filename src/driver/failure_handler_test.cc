#include "driver/failure_handler.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "console/console.h"
#include "console/screen.h"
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

}  // namespace
}  // namespace vox
