#include "driver/failure_handler.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/location.h"
#include "base/palette.h"
#include "base/value_text.h"
#include "console/console.h"
#include "driver/closing.h"
#include "driver/command_tail.h"
#include "driver/diagnostics.h"
#include "driver/run.h"
#include "menus/setup_menu.h"

namespace vox {

namespace {

constexpr std::string_view kConfigOpenMessage =
    "Can't find VOXTALLY.CFG... (maybe doesn't exist?) sending you to Setup...";
constexpr std::string_view kConfigReadMessage =
    "Uncorrectable Error in VOXTALLY.CFG... (perhaps old version?) sending you to Setup...";
constexpr std::string_view kOpenPossibilities =
    "Possibilities:  File doesn't exist or bad pathname.";
constexpr std::string_view kWritePossibilities = "Possibilities:  Disk full or disk error.";
constexpr std::string_view kConfigWriteMessage = "Error writing configuration.";

/// What the message of a failure with a file names: what went wrong, the
/// file, and the possibilities line.
struct FileTrouble {
  std::string_view what;
  std::string_view name;
  std::string_view possibilities;
};

/// The file message of `stage`; none for a stage that names no file.
std::optional<FileTrouble> fileTrouble(const JobFiles& jobs, FailureStage stage) {
  auto nameOf = [](const std::optional<std::string>& name) {
    return name ? std::string_view(*name) : std::string_view();
  };
  switch (stage) {
    case FailureStage::AnswerOpen:
      return FileTrouble{"Error opening ", jobs.answerFile, kOpenPossibilities};
    case FailureStage::ListOpen:
      return FileTrouble{"Error opening ", jobs.listFile, kOpenPossibilities};
    case FailureStage::ReportWrite:
      return FileTrouble{"Error writing ", jobs.outputFile, kWritePossibilities};
    case FailureStage::ChartWrite:
      return FileTrouble{"Error writing ", nameOf(jobs.chartFile), kWritePossibilities};
    case FailureStage::CsvWrite:
      return FileTrouble{"Error writing ", nameOf(jobs.csvFile), kWritePossibilities};
    case FailureStage::HtmlWrite:
      return FileTrouble{"Error writing ", nameOf(jobs.htmlFile), kWritePossibilities};
    default:
      return std::nullopt;
  }
}

/// What the failure carries beyond its code, as one line under the
/// message: the program's own reason for a refusal, or the host path and
/// the host's reason; nothing when it carries neither.
void reasonLine(Console& console, const Failure& failure) {
  const std::string detail = failure.detail();
  if (!detail.empty()) console.writeLine(detail);
}

/// The two lines naming a file that could not be opened or written.
[[noreturn]] void fileMessage(Console& console, const FileTrouble& trouble,
                              const Failure& failure) {
  console.write(trouble.what);
  console.write(trouble.name);
  console.writeLine(".");
  console.writeLine(trouble.possibilities);
  reasonLine(console, failure);
  runExit(console, kExitFailure);
}

/// Defaults installed, then the setup menu. A run that was to write a
/// report says on standard error that it has not, and ends with status 1;
/// a VOXTALLY.CFG that is there is kept as VOXTALLY.BAK before a save.
[[noreturn]] void toSetup(Program& p, std::string_view message, std::string_view why,
                          const Failure& failure) {
  // The configuration file was closed as the failure left loadSettings.
  // The message and its reason stand at the top of the setup menu, which
  // clears the screen: there they stay readable while the menu is used.
  std::vector<MenuNote> notes = {{std::string(message), LightRed}};
  if (const std::string detail = failure.detail(); !detail.empty())
    notes.push_back({detail, LightRed});
  for (MenuNote& note : warningNotes()) notes.push_back(std::move(note));
  resetSettings(p.settings);
  const bool reportAsked = p.tail != "S";
  if (reportAsked)
    diagnostics().failure("no report was written: VOXTALLY.CFG " + std::string(why) +
                          ", and the run went to the setup menu instead");
  // The screen says it after "done!".
  const DamagedConfig damaged{[](std::string_view line) { diagnostics().warning(line, true); }};
  endAfterSetup(p.console, runSetup(p.console, p.settings, &damaged, notes),
                reportAsked ? kExitFailure : kExitOk);
}

/// True for the failure of a first set-up: `voxtally S` without a
/// VOXTALLY.CFG, which the screen tells but is no failure of the run.
bool isFirstSetUp(const Program& p, int location, int code) {
  return classifyLocation(location) == FailureStage::ConfigOpen &&
         code == static_cast<int>(ErrorCode::FileNotFound) && p.tail == "S";
}

}  // namespace

std::string failureSummary(const JobFiles& jobs, int location, const Failure& failure) {
  const std::string detail = failure.detail();
  const std::string why = detail.empty() ? std::string() : " (" + detail + ")";
  const FailureStage stage = classifyLocation(location);
  if (std::optional<FileTrouble> trouble = fileTrouble(jobs, stage))
    return std::string(trouble->what) + std::string(trouble->name) + ". " +
           std::string(trouble->possibilities) + why;
  switch (stage) {
    case FailureStage::ConfigOpen:
      return std::string(kConfigOpenMessage) + why;
    case FailureStage::ConfigRead:
      return std::string(kConfigReadMessage) + why;
    case FailureStage::ConfigWrite:
      return std::string(kConfigWriteMessage) + " " + std::string(kWritePossibilities) + why;
    default:
      break;
  }
  return "Error " + std::to_string(failure.code()) + " (" + failure.what() + ") in line " +
         std::to_string(location) + "." + why;
}

void handleFailure(Program& p, int location, const Failure& failure) {
  Console& console = p.console;
  const int code = failure.code();
  if (!isFirstSetUp(p, location, code))
    diagnostics().failure(failureSummary(p.jobs, location, failure));
  const FailureStage stage = classifyLocation(location);
  if (std::optional<FileTrouble> trouble = fileTrouble(p.jobs, stage))
    fileMessage(console, *trouble, failure);
  switch (stage) {
    case FailureStage::ConfigOpen:
      toSetup(p, kConfigOpenMessage,
              code == static_cast<int>(ErrorCode::FileNotFound) ? "was not found"
                                                                : "could not be opened",
              failure);
    case FailureStage::ConfigRead:
      toSetup(p, kConfigReadMessage, "could not be read (damaged)", failure);
    case FailureStage::ConfigWrite:
      console.writeLine(kConfigWriteMessage);
      console.writeLine(kWritePossibilities);
      reasonLine(console, failure);
      runExit(console, kExitFailure);
    default:
      break;
  }
  console.write("Error ");
  console.write(numberText(failure.code()));
  console.write(" in line ");
  console.write(numberText(location));
  console.write(".  Please call ");
  console.write(kSupportCallee);
  console.write(" and ask for ");
  console.writeLine(kSupportContact);
  console.writeLine("to report this error!");
  reasonLine(console, failure);
  runExit(console, kExitFailure);
}

}  // namespace vox
