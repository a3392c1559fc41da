/*
 * Ends a run by throwing, not exiting, so destructors run on the way to main.
 */
#include "console/closing.h"

#include "console/console.h"
#include "console/failure.h"

namespace vox {

void runExit(Console& console, int status) {
  setLocation(kLocExit);
  console.setColor(15);
  console.writeLine("");
  console.setColor(7);
  throw ProgramStop{status};
}

}  // namespace vox
