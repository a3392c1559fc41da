#include "driver/failure_handler.h"

#include "base/failure.h"
#include "base/location.h"
#include "base/value_text.h"
#include "console/console.h"
#include "driver/closing.h"
#include "driver/run.h"
#include "settings/setup_menu.h"

namespace vox {

namespace {

/// The two lines naming a file that could not be opened or written.
[[noreturn]] void fileMessage(Console& console, std::string_view what, std::string_view name,
                              std::string_view possibilities) {
  console.write(what);
  console.write(name);
  console.writeLine(".");
  console.writeLine(possibilities);
  runExit(console, kExitFailure);
}

/// Defaults installed, then the setup menu.
[[noreturn]] void toSetup(Program& p, std::string_view message) {
  p.console.setColor(12);
  // The configuration file was closed as the failure left loadSettings.
  p.console.writeLine(message);
  resetSettings(p.settings);
  endAfterSetup(p.console, runSetupMenu(p.console, p.settings));
}

}  // namespace

void handleFailure(Program& p, int location, int code) {
  Console& console = p.console;
  switch (classifyLocation(location)) {
    case FailureStage::ConfigOpen:
      toSetup(p, "Can't find VOXTALLY.CFG... (maybe doesn't exist?) sending you to Setup...");
    case FailureStage::ConfigRead:
      toSetup(p,
              "Uncorrectable Error in VOXTALLY.CFG... (perhaps old version?) sending you to "
              "Setup...");
    case FailureStage::AnswerOpen:
      fileMessage(console, "Error opening ", p.jobs.answerFile,
                  "Possibilities:  File doesn't exist or bad pathname.");
    case FailureStage::ListOpen:
      fileMessage(console, "Error opening ", p.jobs.listFile,
                  "Possibilities:  File doesn't exist or bad pathname.");
    case FailureStage::ReportWrite:
      fileMessage(console, "Error writing ", p.jobs.outputFile,
                  "Possibilities:  Disk full or disk error.");
    case FailureStage::ConfigWrite:
      console.writeLine("Error writing configuration.");
      console.writeLine("Possibilities:  Disk full or disk error.");
      runExit(console, kExitFailure);
    case FailureStage::Other:
      break;
  }
  console.write("Error ");
  console.write(numberText(code));
  console.write(" in line ");
  console.write(numberText(location));
  console.write(".  Please call ");
  console.write(kSupportCallee);
  console.write(" and ask for ");
  console.writeLine(kSupportContact);
  console.writeLine("to report this error!");
  runExit(console, kExitFailure);
}

}  // namespace vox
