// The setup menu: the default directories and extensions, the colours
// menu, and the save question that ends it. An entry that no run could use
// (a host path, a name that breaks the DOS name rules, an extension no DOS
// name carries) is refused with the rule and asked again; a directory
// entry is followed, once, by the host directory it stands for, or by why
// it stands for none yet (an unmapped drive, a missing directory), which
// the sysop may mend later. The console's side of the
// settings: what they are and how VOXTALLY.CFG is read and written is
// settings/settings.h.
#pragma once

#include <string>
#include <string_view>

#include "menus/menu_note.h"
#include "menus/setup_outcome.h"
#include "settings/settings.h"

namespace vox {

class Console;

/// The menu's screen and its choice loop; ends with the save question,
/// whose outcome it returns. The run ends after it. `damaged`: as for
/// saveSettings. `notes` (why the menu came, warnings) stand in place of
/// the empty line above the menu's title every time it is drawn, so that
/// clearing the screen does not take them away; the colours menu shows
/// those among them that are warnings (in kWarningColor).
SetupOutcome runSetupMenu(Console& console, Settings& settings,
                          const DamagedConfig* damaged = nullptr, MenuNotes notes = {});

/// The save question: "Save VOXTALLY.CFG? ([Y],n) "; an answer starting
/// with N or n abandons the changes, anything else saves them
/// (writeSettingsFile, with `damaged`). A failed save throws its Failure,
/// as every step does.
SetupOutcome saveSettings(Console& console, const Settings& settings,
                          const DamagedConfig* damaged = nullptr);

/// The line that refuses a directory typed as a host path (`typed` holds a
/// "/"): the DOS name that stands for it with the drives in force ("/srv/bbs/OUT
/// is C:\\OUT\\ here: type C:\\OUT\\"), or the drive to map for it.
std::string hostPathHint(const std::string& typed);

/// The directory dialogue's rule for a typed line: empty keeps `field`,
/// a leading "." makes it empty, a line holding a "/" is refused (false,
/// `field` kept), anything else gets a final "\".
bool applyDirectoryEntry(std::string& field, const std::string& typed);

}  // namespace vox
