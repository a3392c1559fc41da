// The colour scheme of ANSI reports.
//
// Each of the seven report elements has a console colour number (for the
// colours menu's preview) and a colour code text (the ANSI escape written
// into reports). assignColor sets both from the fixed table of 15 colours.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vox {

/// The parts of a report that carry their own colour, numbered 1 to 7.
enum class ReportElement : int {
  Labels = 1,         ///< "File: ", "Answered by: ", "As of: "
  HeaderValues = 2,   ///< the file name, respondent count and date
  ProgramLine = 3,    ///< the credit line
  Question = 4,       ///< the question lines
  NumberColumn = 5,   ///< the count column
  PercentColumn = 6,  ///< the percentage column
  Answer = 7,         ///< the answer text
};

/// One element's colour.
struct ElementColor {
  /// Console colour (a real, as loaded from the configuration file).
  float colorNumber = 0;
  /// ANSI escape text, or empty.
  std::string colorCode;
};

/// One selectable colour of the table.
struct ColorTableRow {
  /// The text in the colour selection list, " 1. Dk Blue" to "15. White".
  std::string_view listText;
  /// The code after ESC "[", "0;34m" to "1;37m".
  std::string_view suffix;
};

/// The 15 selectable colours; row n - 1 is colour n.
extern const std::array<ColorTableRow, 15> kColorTable;

/// The label of element n in the colours menu ("4) Question"); empty
/// outside 1 to 7.
std::string_view elementLabel(int element);
/// The question shown when element n is chosen ("New color for Question?");
/// empty outside 1 to 7.
std::string_view elementQuestion(int element);

/// Colour number and code of each element 1 to 7.
struct ColorScheme {
  /// Index 0 is element 1.
  std::array<ElementColor, 7> elements;
  /// The colour of `e`.
  ElementColor& operator[](ReportElement e) { return elements[static_cast<int>(e) - 1]; }
  /// The colour of `e`.
  const ElementColor& operator[](ReportElement e) const {
    return elements[static_cast<int>(e) - 1];
  }
};

/// Give element toWhole(element) the colour `color` when it equals one of
/// the whole numbers 1 to 15; any other colour, or an element that rounds
/// outside 1 to 7, changes nothing.
void assignColor(ColorScheme& scheme, float element, float color);
/// The default colours: 14, 15, 10, 15, 13, 12, 11.
void assignDefaultColors(ColorScheme& scheme);
/// Every code empty and every number 0, for ASCII reports.
void blankColors(ColorScheme& scheme);

}  // namespace vox
