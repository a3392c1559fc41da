#include "settings/settings.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/location.h"
#include "base/value_text.h"
#include "files/file_name.h"
#include "files/replace_file.h"
#include "files/text_file.h"
#include "host/current_directory.h"

namespace vox {

namespace {

/// The seven text fields in file order.
constexpr std::string Settings::*kTextFields[] = {
    &Settings::answerDir, &Settings::listDir, &Settings::outputDir, &Settings::answerExt,
    &Settings::listExt,   &Settings::ansiExt, &Settings::asciiExt,
};

}  // namespace

Settings defaultSettings() {
  Settings settings;
  resetSettings(settings);
  return settings;
}

void resetSettings(Settings& settings) {
  settings.answerDir.clear();
  settings.listDir.clear();
  settings.outputDir.clear();
  settings.answerExt = ".ANS";
  settings.listExt = ".LST";
  settings.ansiExt = ".SCR";
  settings.asciiExt = ".TXT";
  assignDefaultColors(settings.colors);
}

std::string lineMeaning(int line) {
  static constexpr const char* kTexts[] = {
      "the default path of answer files", "the default path of list files",
      "the default path of output files", "the default answer extension",
      "the default list extension",       "the default ANSI extension",
      "the default ASCII extension",
  };
  static constexpr const char* kElements[] = {
      "the labels",        "the header values",  "the credit line", "the question",
      "the number column", "the percent column", "the answer",
  };
  if (line <= 7) return kTexts[line - 1];
  return std::string(line % 2 == 0 ? "the colour code of " : "the colour number of ") +
         kElements[(line - 8) / 2];
}

namespace {

/// True when `number` stands for a colour of the palette, 0 to 15, or one of
/// them blinking, 16 to 31.
bool isPaletteColor(float number) {
  const float whole = std::nearbyint(number);
  return whole >= 0 && whole <= 31;
}

}  // namespace

void readSettings(TextReader& reader, Settings& settings, std::vector<std::string>* warnings) {
  StepScope step(Step::ConfigLines);
  int line = 1;  // the line being read
  try {
    for (std::string Settings::*field : kTextFields) {
      step.next(Step::ConfigLines, line - 1);
      reader.readLine(settings.*field);
      ++line;
    }
    step.next(Step::ConfigColors);
    const Settings defaults = defaultSettings();
    for (std::size_t i = 0; i < settings.colors.elements.size(); ++i) {
      ElementColor& element = settings.colors.elements[i];
      reader.readLine(element.colorCode);
      ++line;
      element.colorNumber = reader.readNumber();
      if (!isPaletteColor(element.colorNumber)) {
        const float number =
            std::exchange(element.colorNumber, defaults.colors.elements[i].colorNumber);
        if (warnings != nullptr)
          warnings->push_back(std::string(kConfigName) + " line " + std::to_string(line) + ", " +
                              lineMeaning(line) + ", holds" + numberText(number) +
                              "and no colour 0 to 31: colour" + numberText(element.colorNumber) +
                              "(its default) is used until the colours menu sets one");
      }
      ++line;
    }
  } catch (const Failure& failure) {
    // The host's own failures keep their path and reason.
    if (failure.hostErrno() != 0) throw;
    if (failure.error() == ErrorCode::InputPastEnd)
      throw Failure(failure.error(), 0, {},
                    "it ends after line " + std::to_string(line - 1) + ": line " +
                        std::to_string(line) + ", " + lineMeaning(line) + ", is missing");
    throw Failure(failure.error(), 0, {},
                  "line " + std::to_string(line) + ", " + lineMeaning(line) +
                      ", holds a number too large for a colour");
  }
}

FileId loadSettings(Settings& settings, std::uint64_t* lfAloneLine,
                    std::vector<std::string>* warnings) {
  StepScope step(Step::ConfigOpen);
  // Only a regular file: a pipe or a device here would hold up the start.
  TextReader reader = TextReader::openRegular(kConfigName);
  try {
    readSettings(reader, settings, warnings);
  } catch (const Failure& failure) {
    if (lfAloneLine != nullptr) *lfAloneLine = reader.lfAloneLine();
    if (failure.reason().empty()) throw;
    // Which file: the one in the current directory, from the root.
    throw Failure(failure.error(), 0, {},
                  fromUtf8(absolutePath(hostPath(kConfigName))) + ": " + failure.reason());
  }
  if (lfAloneLine != nullptr) *lfAloneLine = reader.lfAloneLine();
  step.next(Step::ConfigClose);
  reader.close();
  return reader.fileId();
}

std::string savedText(std::string_view text, bool firstLine) {
  std::string saved;
  saved.reserve(text.size());
  for (char c : text) {
    if (c == '\0' || c == '\x1a') continue;                              // never read back
    if (c == '\n' && firstLine) continue;                                // would be the line end
    if (c == '\r' && (saved.empty() || saved.back() != '\n')) continue;  // would end the line
    saved += c;
  }
  while (!saved.empty() && saved.back() == '\n') saved.pop_back();  // would swallow the line end
  return saved;
}

std::vector<std::string> settingsLines(const Settings& settings) {
  std::vector<std::string> lines;
  for (std::string Settings::*field : kTextFields)
    lines.push_back(savedText(settings.*field, lines.empty()));
  for (const ElementColor& element : settings.colors.elements) {
    lines.push_back(savedText(element.colorCode));
    lines.push_back(numberText(element.colorNumber));
  }
  return lines;
}

bool writeSettingsFile(const Settings& settings, const DamagedConfig* damaged) {
  StepScope step(Step::SaveOpen);
  // A VOXTALLY.CFG that is a link (a settings file shared by several
  // boards) is saved through it: the file it names is replaced. Only a
  // regular file is: a pipe or a device is left alone.
  FileReplacement file(hostPath(kConfigName), {.regularOnly = true});
  bool keptOld = false;
  if (damaged != nullptr) {
    step.next(Step::SaveBackup);
    if (std::optional<std::string> old = file.oldBytes()) {
      const KeptFile cfg{*file.oldId(), "VOXTALLY.BAK is VOXTALLY.CFG itself"};
      replaceFile(hostPath(kBackupName), *old, {.kept = {&cfg, 1}, .regularOnly = true});
      keptOld = true;
      if (damaged->tell) damaged->tell(kBackupMessage);
    }
  }
  std::vector<std::string> lines = settingsLines(settings);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i < 7)
      step.next(Step::SaveLines, static_cast<int>(i));
    else
      step.next(Step::SaveColors);
    file.writer().writeLine(lines[i]);
  }
  step.next(Step::SaveClose);
  file.commit();
  return keptOld;
}

}  // namespace vox
