#include "settings/settings.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"
#include "base/location.h"
#include "base/value_text.h"
#include "console/console.h"
#include "files/file_name.h"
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
  int line = 0;
  for (std::string Settings::*field : kTextFields) {
    setLocation(Step::ConfigLines, line++);
    reader.readLine(settings.*field);
  }
  setLocation(Step::ConfigColors);
  for (ElementColor& element : settings.colors.elements) {
    reader.readLine(element.colorCode);
    element.colorNumber = reader.readNumber();
  }
}

void loadSettings(Settings& settings) {
  setLocation(Step::ConfigOpen);
  // Only a regular file: a pipe or a device here would hold up the start.
  TextReader reader = TextReader::openRegular(kConfigName);
  readSettings(reader, settings);
  setLocation(Step::ConfigClose);
  reader.close();
}

std::string savedText(std::string_view text) {
  std::string saved;
  saved.reserve(text.size());
  for (char c : text) {
    if (c == '\0' || c == '\x1a') continue;                              // never read back
    if (c == '\r' && (saved.empty() || saved.back() != '\n')) continue;  // would end the line
    saved += c;
  }
  while (!saved.empty() && saved.back() == '\n') saved.pop_back();  // would swallow the line end
  return saved;
}

std::vector<std::string> settingsLines(const Settings& settings) {
  std::vector<std::string> lines;
  for (std::string Settings::*field : kTextFields) lines.push_back(savedText(settings.*field));
  for (const ElementColor& element : settings.colors.elements) {
    lines.push_back(savedText(element.colorCode));
    lines.push_back(numberText(element.colorNumber));
  }
  return lines;
}

namespace {

/// A new file beside the configuration file, removed unless kept.
struct TempFile {
  std::string path;
  bool keep = false;
  TempFile() = default;
  TempFile(const TempFile&) = delete;  // one owner unlinks it
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!path.empty() && !keep) ::unlink(path.c_str());
  }
};

/// The directory part of a host path, with its final "/", or "".
std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void writeSettingsFile(const Settings& settings) {
  setLocation(Step::SaveOpen);
  const std::string target = hostPath(kConfigName);
  // A configuration file that this user may not write stays as it is.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
    fail(errorCodeFor(errno, FileStep::Replace));
  // Keep the permissions of the file being replaced; a new file gets the
  // usual ones for this user's umask.
  struct stat old {};
  mode_t mode;
  if (::stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  TempFile temp;
  std::string pattern = directoryOf(target) + ".VOXTALLY.CFG.XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) fail(errorCodeFor(errno, FileStep::Replace));
  ::close(fd);
  temp.path = pattern;
  TextWriter writer = TextWriter::createHost(temp.path);
  std::vector<std::string> lines = settingsLines(settings);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i < 7)
      setLocation(Step::SaveLines, static_cast<int>(i));
    else
      setLocation(Step::SaveColors);
    writer.writeLine(lines[i]);
  }
  setLocation(Step::SaveClose);
  writer.close();
  if (::chmod(temp.path.c_str(), mode) != 0) fail(errorCodeFor(errno, FileStep::Replace));
  if (::rename(temp.path.c_str(), target.c_str()) != 0)
    fail(errorCodeFor(errno, FileStep::Replace));
  temp.keep = true;
}

SetupOutcome saveSettings(Console& console, const Settings& settings) {
  console.setColor(15);
  console.write("Save VOXTALLY.CFG? ([Y],n) ");
  std::string answer = console.readLine("");
  if (!answer.empty() && (answer[0] == 'N' || answer[0] == 'n')) {
    console.writeLine("Changes aborted... ");
    return SetupOutcome::Abandoned;
  }
  console.setColor(12);
  console.write("Saving VOXTALLY.CFG in current directory... ");
  writeSettingsFile(settings);
  console.writeLine("done!");
  return SetupOutcome::Saved;
}

}  // namespace vox
