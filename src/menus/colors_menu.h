// The colours menu: a preview of a sample report in the current colours,
// the list of report elements, and the colour selection.
#pragma once

#include "menus/menu_note.h"

namespace vox {

class Console;
struct Settings;

/// The colours menu, with `notes` above its title; returns when the user
/// chooses 0, and the setup menu is then drawn anew.
void runColorsMenu(Console& console, Settings& settings, MenuNotes notes = {});

/// Show the colour selection below the screen, read a colour and give it to
/// `element` (a real, picked by its nearest whole number).
void chooseColor(Console& console, Settings& settings, float element);

}  // namespace vox
