#include "report/page_colors.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/palette.h"

namespace vox {

const std::array<Rgb, 16> kPcPalette = {{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0xAA},  // 1 blue
    {0x00, 0xAA, 0x00},  // 2 green
    {0x00, 0xAA, 0xAA},  // 3 cyan
    {0xAA, 0x00, 0x00},  // 4 red
    {0xAA, 0x00, 0xAA},  // 5 magenta
    {0xAA, 0x55, 0x00},  // 6 brown
    {0xAA, 0xAA, 0xAA},  // 7 light grey
    {0x55, 0x55, 0x55},  // 8 dark grey
    {0x55, 0x55, 0xFF},  // 9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
}};

namespace {

/// The PC colour of each ANSI colour 0 to 7 (black, red, green, yellow,
/// blue, magenta, cyan, white).
constexpr int kAnsiToPc[8] = {Black, Red, Green, Brown, Blue, Magenta, Cyan, LightGray};

/// The colour a terminal starts in, and that 0 and 39 give back.
constexpr int kTerminalStart = LightGray;

/// One channel's share of the luminance, linear light of its sRGB value.
double linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

int codeColor(std::string_view code) {
  int base = kTerminalStart;  // a PC colour 0 to 7
  bool bright = false;        // bold, or one of 90 to 97
  for (std::size_t i = code.find("\x1b["); i != std::string_view::npos; i = code.find("\x1b[", i)) {
    i += 2;
    std::vector<int> params(1, 0);
    while (i < code.size() && ((code[i] >= '0' && code[i] <= '9') || code[i] == ';')) {
      if (code[i] == ';')
        params.push_back(0);
      else if (params.back() < 1000)
        params.back() = params.back() * 10 + (code[i] - '0');
      ++i;
    }
    if (i == code.size() || code[i] != 'm') continue;
    for (std::size_t p = 0; p < params.size(); ++p) {
      const int n = params[p];
      if (n == 0) {
        base = kTerminalStart;
        bright = false;
      } else if (n == 1) {
        bright = true;
      } else if (n == 22) {
        bright = false;
      } else if (n >= 30 && n <= 37) {
        base = kAnsiToPc[n - 30];
      } else if (n == 39) {
        base = kTerminalStart;
      } else if (n >= 90 && n <= 97) {
        base = kAnsiToPc[n - 90];
        bright = true;
      } else if ((n == 38 || n == 48) && p + 1 < params.size()) {
        // An extended colour: its own parameters are no colours of ours.
        p += params[p + 1] == 5 ? 2 : params[p + 1] == 2 ? 4 : 1;
      }
    }
  }
  return base + (bright ? 8 : 0);
}

double contrastOnBlack(Rgb c) {
  const double luminance = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  return (luminance + 0.05) / 0.05;
}

Rgb readableOnBlack(Rgb c) {
  auto toward = [](int channel, int step) {
    return channel + ((255 - channel) * step + 127) / 255;
  };
  for (int step = 0; step < 255; ++step) {
    const Rgb mixed{toward(c.r, step), toward(c.g, step), toward(c.b, step)};
    if (contrastOnBlack(mixed) >= kMinContrast) return mixed;
  }
  return {255, 255, 255};
}

std::string cssColor(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
  return text;
}

}  // namespace vox
