// The common closing routine of a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "menus/setup_menu.h"
#include "menus/setup_outcome.h"

namespace vox {

class Console;

/// The screen lines of one warning: "Warning: " and `text`, broken at spaces
/// so that no line passes column 80 and no word is cut, the lines after the
/// first indented under the text. A word longer than a line's room (a long
/// path) is cut where the line ends. Standard error keeps the text whole.
std::vector<std::string> warningLines(std::string_view text);

/// Every warning the screen has not shown yet (Diagnostics::takeUnshown),
/// each on lines of its own (warningLines), in kWarningColor
/// (menus/menu_note.h);
/// nothing, not even a colour change, when there is none.
void showWarnings(Console& console);

/// The warnings not shown yet as lines for the top of the setup menu,
/// which clears the screen; from now on they count as shown.
std::vector<MenuNote> warningNotes();

/// The warnings not shown yet; an empty line in white, then light grey,
/// and the program stops with `status` (a ProgramStop, caught in main).
[[noreturn]] void runExit(Console& console, int status);

/// The setup menu (menus/setup_menu.h) for the driver: when standard input
/// ends in it (or in the colours menu), standard error says so, since a
/// script that fed the menus too few lines sees nothing else of why the
/// run stopped with nothing saved.
SetupOutcome runSetup(Console& console, Settings& settings, const DamagedConfig* damaged,
                      MenuNotes notes);

/// The end of a run after the setup menu: the closing routine after a save,
/// an immediate stop when the changes were abandoned; either with `status`.
[[noreturn]] void endAfterSetup(Console& console, SetupOutcome outcome, int status = 0);

}  // namespace vox
