/*
 * Both ways of ending a run throw ProgramStop rather than exit, so destructors run while the stack
 * unwinds.
 */
#include "driver/closing.h"

#include "base/failure.h"
#include "base/location.h"
#include "base/palette.h"
#include "console/console.h"

namespace vox {

void runExit(Console& console, int status) {
  StepScope step(Step::Exit);
  console.setColor(White);
  console.writeLine("");
  console.setColor(LightGray);
  throw ProgramStop{status, StopReason::Closed};
}

void endAfterSetup(Console& console, SetupOutcome outcome, int status) {
  // Dropped changes stop at once, writing nothing more to the console.
  if (outcome == SetupOutcome::Abandoned) throw ProgramStop{status, StopReason::ChangesDropped};
  runExit(console, status);
}

}  // namespace vox
