// The setup menu: the default directories and extensions, the colours
// menu, and the save question that ends it.
#pragma once

#include <string>

#include "settings/settings.h"

namespace vox {

class Console;

/// The menu's screen and its choice loop; ends with the save question,
/// whose outcome it returns. The run ends after it. `damaged`: as for
/// saveSettings.
SetupOutcome runSetupMenu(Console& console, Settings& settings,
                          const DamagedConfig* damaged = nullptr);

/// The directory dialogue's rule for a typed line: empty keeps `field`,
/// a leading "." makes it empty, anything else gets a final "\".
void applyDirectoryEntry(std::string& field, const std::string& typed);

}  // namespace vox
