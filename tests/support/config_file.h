// VOXTALLY.CFG files for tests, built from the program's own colour table.
#pragma once

#include <string>
#include <vector>

#include "settings/color_scheme.h"
#include "tests/support/lines.h"

namespace voxtest {

/// The default colour of each report element 1 to 7.
inline const std::vector<int> kDefaultColors = {14, 15, 10, 15, 13, 12, 11};

/// The seven texts of a configuration: the three directories, then the
/// default extensions.
inline std::vector<std::string> configTexts(const std::string& answerDir,
                                            const std::string& listDir,
                                            const std::string& outputDir) {
  return {answerDir, listDir, outputDir, ".ANS", ".LST", ".SCR", ".TXT"};
}

/// A VOXTALLY.CFG of these seven texts and element colours, as the program
/// saves it: per element its colour code line and its number line. A colour
/// outside 1 to 15 gets the number alone; its code line stays that of the
/// element's default colour.
inline std::string configFile(const std::vector<std::string>& texts,
                              const std::vector<int>& colors = kDefaultColors) {
  std::vector<std::string> lines = texts;
  for (std::size_t e = 0; e < colors.size(); ++e) {
    int c = colors[e];
    int coded = c >= 1 && c <= 15 ? c : kDefaultColors[e];
    lines.push_back("\x1b[" + std::string(vox::kColorTable[coded - 1].suffix));
    lines.push_back(" " + std::to_string(c) + " ");
  }
  return crlf(lines);
}

}  // namespace voxtest
