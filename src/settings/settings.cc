#include "settings/settings.h"

#include <optional>
#include <string_view>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/location.h"
#include "base/value_text.h"
#include "files/file_name.h"
#include "files/replace_file.h"
#include "files/text_file.h"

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

void readSettings(TextReader& reader, Settings& settings) {
  StepScope step(Step::ConfigLines);
  int line = 0;
  for (std::string Settings::*field : kTextFields) {
    step.next(Step::ConfigLines, line++);
    reader.readLine(settings.*field);
  }
  step.next(Step::ConfigColors);
  for (ElementColor& element : settings.colors.elements) {
    reader.readLine(element.colorCode);
    element.colorNumber = reader.readNumber();
  }
}

FileId loadSettings(Settings& settings, std::uint64_t* lfAloneLine) {
  StepScope step(Step::ConfigOpen);
  // Only a regular file: a pipe or a device here would hold up the start.
  TextReader reader = TextReader::openRegular(kConfigName);
  try {
    readSettings(reader, settings);
  } catch (const Failure&) {
    if (lfAloneLine != nullptr) *lfAloneLine = reader.lfAloneLine();
    throw;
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
