// The kind of report a run writes, on its own so that whoever only names
// the kind (the command tail, the job files) needs nothing else.
#pragma once

namespace vox {

/// Kind of report chosen for the run.
enum class OutputKind : int {
  None = 0,   ///< not chosen yet
  Ascii = 1,  ///< plain ASCII text
  Ansi = 2,   ///< ANSI colour codes in front of every piece
};

}  // namespace vox
