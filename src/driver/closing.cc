#include "driver/closing.h"

#include <string>
#include <vector>

#include "base/failure.h"
#include "base/location.h"
#include "base/palette.h"
#include "console/console.h"
#include "driver/diagnostics.h"

namespace vox {

void showWarnings(Console& console) {
  const std::vector<std::string> texts = diagnostics().takeUnshown();
  if (texts.empty()) return;
  console.setColor(kWarningColor);
  for (const std::string& text : texts) console.writeLine("Warning: " + text);
}

std::vector<MenuNote> warningNotes() {
  std::vector<MenuNote> notes;
  for (const std::string& text : diagnostics().takeUnshown())
    notes.push_back({"Warning: " + text, kWarningColor});
  return notes;
}

void runExit(Console& console, int status) {
  StepScope step(Step::Exit);
  showWarnings(console);
  console.setColor(White);
  console.writeLine("");
  console.setColor(LightGray);
  throw ProgramStop{status, StopReason::Closed};
}

void endAfterSetup(Console& console, SetupOutcome outcome, int status) {
  if (outcome == SetupOutcome::Abandoned) throw ProgramStop{status, StopReason::ChangesDropped};
  runExit(console, status);
}

}  // namespace vox
