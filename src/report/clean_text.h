// Texts from the input files made safe to show on a caller's terminal.
//
// Question and answer texts come from the board and from callers; before
// they go into a report, the bytes that make a terminal act rather than
// print are taken out: ENQ, BEL, BS, LF, VT, FF, CR, SO, SI, XON, XOFF, CAN,
// SUB and DEL, and every escape sequence whole (control sequences, strings
// such as window titles, and the short two-byte forms). In an ANSI report
// a colour sequence (ESC [ digits and ";" then "m") stays, so that a sysop
// may colour a question, and a text whose colours are not reset at its end
// gets ESC [0m there, so that they end with it; an ASCII report keeps
// nothing of any ESC. Every
// other byte stays: TAB, the control bytes that code page 437 shows as
// glyphs, and bytes 128 to 255.
#pragma once

#include <string>
#include <string_view>

namespace vox {

/// Which escape sequences a cleaned text may keep.
enum class EscapeRule {
  None,    ///< nothing of any ESC stays (ASCII report)
  Colors,  ///< colour sequences (ESC [ digits and ";" then "m") stay (ANSI report)
};

/// `text` without the bytes and escape sequences that drive a terminal.
std::string cleanText(std::string_view text, EscapeRule rule);

/// The colour sequences (ESC [ digits and ";" then "m") of `code` alone, in
/// their order: every other byte of it is left out, and every other escape
/// sequence whole. A colour code of the settings goes into a report, chart
/// or page only as this.
std::string colorSequences(std::string_view code);

}  // namespace vox
