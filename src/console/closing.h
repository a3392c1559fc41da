// The common closing routine of a run.
#pragma once

namespace vox {

class Console;

/// Location number of the closing routine.
constexpr int kLocExit = 17;

/// An empty line in colour 15, then colour 7, and the program stops with
/// `status` (a ProgramStop, caught in main).
[[noreturn]] void runExit(Console& console, int status);

}  // namespace vox
