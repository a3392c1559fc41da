// VOXTALLY.CFG: arbitrary bytes loaded as the configuration file from a
// scratch current directory; settings that load are saved and must load
// back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/location.h"
#include "fuzz_support.h"
#include "settings/settings.h"

using voxfuzz::check;
using voxfuzz::checkCode;

// Loads the input as the configuration file, and if that succeeds, saves the settings, loads them
// into a second object and compares the two. A refused load ends the input once its code and
// recorded location are checked. Artifact paths are made absolute first because each input runs
// inside the scratch directory.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  voxfuzz::absoluteArtifactPaths(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Comes before the write so that the relative file name lands in the scratch directory; its
  // destructor goes back on every return.
  voxfuzz::InScratchDir inScratch;
  voxfuzz::writeFile(vox::kConfigName, std::string_view(reinterpret_cast<const char*>(data), size));

  vox::Settings loaded;
  try {
    vox::loadSettings(loaded);
  } catch (const vox::Failure& f) {
    checkCode(f.code(), {6, 62}, "loadSettings");
    check(vox::classifyLocation(vox::location()) == vox::FailureStage::ConfigRead,
          "a load failure is a read failure");
    return 0;
  }

  try {
    vox::writeSettingsFile(loaded);
  } catch (const vox::Failure& f) {
    // An empty list allows no code, so any Failure here aborts.
    checkCode(f.code(), {}, "writeSettingsFile");
  }
  // A separate object keeps the first load intact for the comparison.
  vox::Settings again;
  try {
    vox::loadSettings(again);
  } catch (const vox::Failure& f) {
    checkCode(f.code(), {}, "loading a saved VOXTALLY.CFG");
  }
  check(vox::settingsLines(again).size() == 21, "21 lines");
  // Texts read back as saved: as the file can hold them.
  using vox::savedText;
  // Compared through savedText, since a loaded text may differ from its saved form; only answerDir
  // passes the extra true.
  check(again.answerDir == savedText(loaded.answerDir, true) &&
            again.listDir == savedText(loaded.listDir) &&
            again.outputDir == savedText(loaded.outputDir) &&
            again.answerExt == savedText(loaded.answerExt) &&
            again.listExt == savedText(loaded.listExt) &&
            again.ansiExt == savedText(loaded.ansiExt) &&
            again.asciiExt == savedText(loaded.asciiExt),
        "the seven texts read back as saved");
  for (std::size_t i = 0; i < loaded.colors.elements.size(); ++i)
    check(again.colors.elements[i].colorCode == savedText(loaded.colors.elements[i].colorCode),
          "the colour codes read back as saved");
  return 0;
}
