#include "settings/settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

#include "base/cp437.h"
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

FileId loadSettings(Settings& settings) {
  setLocation(Step::ConfigOpen);
  // Only a regular file: a pipe or a device here would hold up the start.
  TextReader reader = TextReader::openRegular(kConfigName);
  readSettings(reader, settings);
  setLocation(Step::ConfigClose);
  reader.close();
  return reader.fileId();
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

/// The new file's name beside the old one: this, then six letters and digits.
constexpr std::string_view kTempPrefix = ".VOXTALLY.CFG.";

/// A save lasts well under a second; a temporary file this much older than
/// its last change belongs to a save that was killed.
constexpr time_t kLeftoverAge = 10 * 60;

/// The directory part of a host path, with its final "/", or "".
std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// The path that `path` names in the end: symbolic links followed to their
/// last target, which need not exist.
std::string finalTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char link[4096];
    ssize_t n = ::readlink(path.c_str(), link, sizeof link);
    if (n < 0) failFor(errno, FileStep::Replace, path);
    if (static_cast<std::size_t>(n) == sizeof link) fail(ErrorCode::BadFileName);
    std::string next(link, static_cast<std::size_t>(n));
    path = next.starts_with('/') ? next : directoryOf(path) + next;
  }
  failFor(ELOOP, FileStep::Replace, path);
}

/// True for a name that the save's temporary files have.
bool isTempName(std::string_view name) {
  if (name.size() != kTempPrefix.size() + 6 || !name.starts_with(kTempPrefix)) return false;
  for (char c : name.substr(kTempPrefix.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

/// Remove from `dir` the temporary files of saves that were killed before
/// they finished. What cannot be removed stays; nothing is reported.
void removeLeftovers(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(d)) {
    if (!isTempName(e->d_name)) continue;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        now - st.st_mtime > kLeftoverAge)
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

/// Give the new file open at `fd` the owner and group of `old`, or at
/// least its group, as far as this user may give a file away.
void keepOwner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return;
  // Neither: the new file is this user's, with their group.
}

/// The 21 lines of `settings` through `writer`, which is then closed.
void writeLines(TextWriter writer, const Settings& settings) {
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
}

}  // namespace

void writeSettingsFile(const Settings& settings) {
  setLocation(Step::SaveOpen);
  // A VOXTALLY.CFG that is a link (a settings file shared by several
  // boards) is saved through it: the file it names is replaced.
  const std::string target = finalTarget(hostPath(kConfigName));
  const std::string dir = directoryOf(target);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // Only a regular file is replaced; a pipe or a device is left alone.
  if (exists && !S_ISREG(old.st_mode))
    refuse(ErrorCode::PathFileAccessError, fromUtf8(target) + " is not a regular file");
  // A configuration file that this user may not write stays as it is.
  if (exists && ::access(target.c_str(), W_OK) != 0) failFor(errno, FileStep::Replace, target);
  removeLeftovers(dir);

  TempFile temp;
  std::string pattern = dir + std::string(kTempPrefix) + "XXXXXX";
  Descriptor made(::mkstemp(pattern.data()));
  if (!made.isOpen()) {
    const int error = errno;
    // In a directory that this user may not write, no new file can be made
    // beside the old one; rewriting the old one in place is the only way.
    if (exists && (error == EACCES || error == EPERM)) {
      writeLines(TextWriter::createHost(target), settings);
      return;
    }
    failFor(error, FileStep::Replace, dir.empty() ? "." : dir);
  }
  temp.path = pattern;
  // The new file gets the old one's owner, group and mode; a new one, the
  // usual mode for this user's umask.
  mode_t mode;
  if (exists) {
    keepOwner(made.get(), old);
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // The mode after the owner: a change of owner may clear set-id bits.
  if (::fchmod(made.get(), mode) != 0) failFor(errno, FileStep::Replace, temp.path);
  writeLines(TextWriter::adopt(std::move(made)), settings);
  if (::rename(temp.path.c_str(), target.c_str()) != 0) {
    const int error = errno;
    // A sticky directory lets only a file's owner replace it; another user
    // who may write the file rewrites it in place (the new one goes).
    if (exists && error == EPERM) {
      writeLines(TextWriter::createHost(target), settings);
      return;
    }
    failFor(error, FileStep::Replace, target);
  }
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
