// voxtally: questionnaire statistics for bulletin-board sysops.
#include "console/console.h"
#include "driver/command_tail.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  std::unique_ptr<vox::Console> console = vox::openConsole();
  int status = vox::runProgram(*console, vox::joinArguments(argc, argv));
  console.reset();  // puts the terminal back as it was
  return status;
}
