// The 16 colours of the PC text palette, by name, with the numbers that the
// screens and the colour scheme use for them (Console::setColor, an
// element's colorNumber); 16 to 31 are the same colours blinking. The
// colours menu's list and VOXTALLY.CFG are about the numbers themselves
// and keep them.
#pragma once

namespace vox {

/// A colour of the PC text palette: its number, by name.
enum PcColor : int {
  Black = 0,          ///< black
  Blue = 1,           ///< blue
  Green = 2,          ///< green
  Cyan = 3,           ///< cyan
  Red = 4,            ///< red
  Magenta = 5,        ///< magenta
  Brown = 6,          ///< brown
  LightGray = 7,      ///< light grey, the console's colour at start
  DarkGray = 8,       ///< dark grey
  LightBlue = 9,      ///< light blue
  LightGreen = 10,    ///< light green
  LightCyan = 11,     ///< light cyan
  LightRed = 12,      ///< light red
  LightMagenta = 13,  ///< light magenta
  Yellow = 14,        ///< yellow
  White = 15,         ///< white
};

}  // namespace vox
