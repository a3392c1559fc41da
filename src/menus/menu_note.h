// A line that a menu shows at its top every time it is drawn: why the menu
// came, a warning. The menus clear the screen, so that a line written
// before them would be gone at once.
#pragma once

#include <span>
#include <string>

#include "base/palette.h"

namespace vox {

/// The colour of warnings on the screen: brown, which no other message uses.
inline constexpr int kWarningColor = Brown;

/// A line that a menu shows in a colour of its own.
struct MenuNote {
  std::string text;  ///< the line
  int color;         ///< its colour
};

/// The notes of a menu.
using MenuNotes = std::span<const MenuNote>;

}  // namespace vox
