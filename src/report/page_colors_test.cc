#include "report/page_colors.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace vox {
namespace {

TEST(PageColors, ColoursOfTheCodesReadableOnBlack) {
  const std::pair<const char*, int> codes[] = {
      {"", 7},
      {"\x1b[1;33m", 14},
      {"\x1b[0;30m", 0},  // Dk Gray's code is black on a terminal
      {"\x1b[0;31m", 4},
      {"\x1b[0;34m", 1},
      {"\x1b[1;37m", 15},
      {"\x1b[94m", 9},
      {"\x1b[90m", 8},    // bright black
      {"\x1b[5;31m", 4},  // blink and underline leave the colour
      {"\x1b[4;31m", 4},
      {"\x1b[1m\x1b[32m", 10},
      {"\x1b[1;32m\x1b[0m", 7},
      {"\x1b[1;35;22m", 5},
      {"\x1b[38;5;1m", 7},  // an extended colour's parameters are not ours
      {"\x1b[1;36", 7},     // cut
      {"hello", 7},
      {"\x1b[38;2;10;20;33m", 7},  // a colour by its red, green and blue
  };
  for (const auto& [code, color] : codes) EXPECT_EQ(codeColor(code), color) << toUtf8(code);

  // Colours below 4.5:1 are mixed with white just enough; the others stay.
  const char* shown[16] = {"#757575", "#6969cd", "#00aa00", "#00aaaa", "#c44d4d", "#bd3abd",
                           "#af6010", "#aaaaaa", "#757575", "#5e5eff", "#55ff55", "#55ffff",
                           "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
  for (int n = 0; n < 16; ++n) {
    const Rgb c = readableOnBlack(kPcPalette[n]);
    EXPECT_EQ(cssColor(c), shown[n]) << n;
    EXPECT_GE(contrastOnBlack(c), kMinContrast) << n;
    EXPECT_EQ(c == kPcPalette[n], contrastOnBlack(kPcPalette[n]) >= kMinContrast) << n;
  }
  EXPECT_NEAR(contrastOnBlack({255, 255, 255}), 21.0, 1e-9);
}

}  // namespace
}  // namespace vox
