/*
 * Holds the fixed texts and codes behind the report colours and the functions that fill a
 * ColorScheme from them. assignColor is the one place that builds an escape code, and
 * assignDefaultColors goes through it for each element, so a code and its number are set together.
 * Element and colour numbers count from 1 while the arrays count from 0, which is why each lookup
 * subtracts 1 after a range check.
 */
#include "settings/color_scheme.h"

#include "base/palette.h"
#include "base/value_text.h"

namespace vox {

// The order is part of the data: assignColor finds a row by its position, not by the number in its
// text. The suffixes leave out ESC and "[", which assignColor puts in front.
const std::array<ColorTableRow, 15> kColorTable = {{
    {" 1. Dk Blue", "0;34m"},
    {" 2. Dk Green", "0;32m"},
    {" 3. Dk Cyan", "0;36m"},
    {" 4. Dk Brown", "0;31m"},
    {" 5. Dk Purple", "0;35m"},
    {" 6. Brown", "0;33m"},
    {" 7. Lt Gray", "0;37m"},
    {" 8. Dk Gray", "0;30m"},
    {" 9. Lt Blue", "1;34m"},
    {"10. Lt Green", "1;32m"},
    {"11. Lt Cyan", "1;36m"},
    {"12. Lt Red", "1;31m"},
    {"13. Lt Purple", "1;35m"},
    {"14. Yellow", "1;33m"},
    {"15. White", "1;37m"},
}};

namespace {

struct ElementTexts {
  std::string_view label;
  std::string_view question;
};

constexpr ElementTexts kElementTexts[7] = {
    {"1) File, Answered By, Date labels", "New color for File, Answered By, Date labels?"},
    {"2) Filename, Number of People Answered, Date",
     "New color for Filename, Number of People Answered, Date?"},
    {"3) Program credit line", "New color for Program credit line?"},
    {"4) Question", "New color for Question?"},
    {"5) Number Answered column", "New color for Number Answered column?"},
    {"6) Percent Answered column", "New color for Percent Answered column?"},
    {"7) Answer", "New color for Answer?"},
};

}  // namespace

std::string_view elementLabel(int element) {
  if (element < 1 || element > 7) return {};
  return kElementTexts[element - 1].label;
}

std::string_view elementQuestion(int element) {
  if (element < 1 || element > 7) return {};
  return kElementTexts[element - 1].question;
}

void assignColor(ColorScheme& scheme, float element, float color) {
  int chosen = 0;
  // Comparing with each whole number avoids converting the real to an int: 2.5, 16 or a NaN equals
  // none of them and leaves chosen at 0. The bound must match the number of table rows.
  for (int n = 1; n <= 15; ++n) {
    if (color == static_cast<float>(n)) chosen = n;
  }
  if (chosen == 0) return;
  // The menu only hands over elements 1 to 7; anything that rounds outside
  // them has no entry to change.
  int index = toWhole(element);
  if (index < 1 || index > 7) return;
  ElementColor& target = scheme.elements[index - 1];
  // For colour 14 this gives ESC "[" and "1;33m". assign drops the old code first, so repeated
  // changes do not pile up.
  target.colorCode.assign("\x1b[");
  target.colorCode.append(kColorTable[chosen - 1].suffix);
  target.colorNumber = static_cast<float>(chosen);
}

void assignDefaultColors(ColorScheme& scheme) {
  // In element order. Each constant must have the value of a table row from 1 to 15, since
  // assignColor silently skips others and the element would keep its old colour.
  static constexpr PcColor kDefaults[7] = {Yellow,       White,    LightGreen, White,
                                           LightMagenta, LightRed, LightCyan};
  for (int e = 1; e <= 7; ++e) assignColor(scheme, static_cast<float>(e), kDefaults[e - 1]);
}

void blankColors(ColorScheme& scheme) {
  for (ElementColor& c : scheme.elements) {
    c.colorCode.clear();
    c.colorNumber = 0;
  }
}

}  // namespace vox
