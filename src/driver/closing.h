// The common closing routine of a run.
#pragma once

#include "menus/setup_outcome.h"

namespace vox {

class Console;

/// An empty line in white, then light grey, and the program stops with
/// `status` (a ProgramStop, caught in main).
[[noreturn]] void runExit(Console& console, int status);

/// The end of a run after the setup menu: the closing routine after a save,
/// an immediate stop when the changes were abandoned; either with `status`.
[[noreturn]] void endAfterSetup(Console& console, SetupOutcome outcome, int status = 0);

}  // namespace vox
