// How the setup menu ended, on its own so that the run's ending needs
// nothing else of the menus.
#pragma once

namespace vox {

/// How the setup menu ended.
enum class SetupOutcome {
  Saved,      ///< VOXTALLY.CFG was written
  Abandoned,  ///< the save question was answered no; nothing was written
};

}  // namespace vox
