// The build's programs started on the machine the tests run on: directly,
// or, in a build for another machine, through the emulator the build names
// (VOXTALLY_EMULATOR, its words apart by spaces, empty in a native build).
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace voxtest {

/// The emulator's command words; none in a native build.
inline std::vector<std::string> emulatorWords() {
  std::vector<std::string> words;
  std::istringstream in(VOXTALLY_EMULATOR);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

/// True when the build's programs run under an emulator, where what the
/// host measures of a process (its memory, its time) is the emulator's.
inline bool underEmulator() { return !emulatorWords().empty(); }

/// The command words that start the build's program at `path`.
inline std::vector<std::string> commandFor(const std::string& path) {
  std::vector<std::string> words = emulatorWords();
  words.push_back(path);
  return words;
}

}  // namespace voxtest
