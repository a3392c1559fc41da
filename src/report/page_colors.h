// The web page's colours: the PC palette colour that a report element's
// colour code shows on a caller's terminal, and that colour made readable
// on the page's black.
//
// A code is read as a terminal that starts in light grey (7) reads it:
// every ESC [ ... m sequence in it in turn; 0 resets, 1 is bright, 22
// normal, 30 to 37 and 90 to 97 set the colour, 39 light grey, and the
// others change nothing (an extended colour's own parameters are skipped).
// Contrast is that of WCAG 2.x; a colour with less than kMinContrast on
// black is mixed with white in the least step of 1/255 that reaches it.
// Pure arithmetic: nothing here knows the page.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vox {

/// A colour of the page: red, green and blue, 0 to 255 each.
struct Rgb {
  int r = 0;  ///< red
  int g = 0;  ///< green
  int b = 0;  ///< blue
  /// The same colour.
  bool operator==(const Rgb&) const = default;
};

/// The 16 colours of the PC text palette; index n is console colour n.
extern const std::array<Rgb, 16> kPcPalette;

/// The least contrast on black that the page's texts keep (WCAG AA).
constexpr double kMinContrast = 4.5;

/// The PC palette colour (0 to 15) of text after the colour code `code`;
/// 7 for an empty code.
int codeColor(std::string_view code);

/// The contrast ratio of `c` on black, by WCAG 2.x: 1 to 21.
double contrastOnBlack(Rgb c);

/// `c` as the page shows it on black: unchanged at kMinContrast or more,
/// else mixed with white in the least step of 1/255 that reaches it.
Rgb readableOnBlack(Rgb c);

/// The CSS form "#rrggbb" of `c`.
std::string cssColor(Rgb c);

}  // namespace vox
