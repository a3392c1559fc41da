// The setup menu: the default directories and extensions, the colours
// menu, and the save question that ends it.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace vox {

class Console;

/// The menu's screen and its choice loop; ends with the save question,
/// whose outcome it returns. The run ends after it. `damaged`: as for
/// saveSettings.
SetupOutcome runSetupMenu(Console& console, Settings& settings,
                          const DamagedConfig* damaged = nullptr);

/// The line that refuses a directory typed as a host path ("/srv/bbs/").
inline constexpr std::string_view kHostPathRefusal =
    "No / in a DOS path: map a drive (VOXTALLY_DRIVE_C=/srv/bbs), then type C:\\WC\\";

/// The directory dialogue's rule for a typed line: empty keeps `field`,
/// a leading "." makes it empty, a line holding a "/" is refused (false,
/// `field` kept), anything else gets a final "\".
bool applyDirectoryEntry(std::string& field, const std::string& typed);

}  // namespace vox
