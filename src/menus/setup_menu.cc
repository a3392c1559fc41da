#include "menus/setup_menu.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/location.h"
#include "base/palette.h"
#include "base/value_text.h"
#include "console/console.h"
#include "files/file_name.h"
#include "host/current_directory.h"
#include "host/process.h"
#include "menus/colors_menu.h"
#include "settings/settings.h"

namespace vox {

namespace {

/// One line of the menu: its label and the field it shows.
struct MenuItem {
  const char* label;
  // Pointer to member: drawMenu reads the field through it and runSetupMenu hands the same field
  // to a dialogue for writing.
  std::string Settings::*field;
  bool directory;
  const char* question;
};

// Row order matters: choice n edits row n - 1, and the numbers in the labels are plain text that
// must agree with it.
const MenuItem kItems[] = {
    {"1. Default Path-Answer File: ", &Settings::answerDir, true,
     "New default path to find Wildcat's answer files?"},
    {"2. Default Path-List File:   ", &Settings::listDir, true,
     "New default path to find list files produced by ASKSMITH?"},
    {"3. Default Path-Output File: ", &Settings::outputDir, true,
     "New default path to output VOXTALLY files?"},
    {"4. Default Answer Extension: ", &Settings::answerExt, false,
     "New default extension for answer files? (Enter for no change)"},
    {"5. Default List Extension:   ", &Settings::listExt, false,
     "New default extension for Asksmith list files? (Enter for no change)"},
    {"6. Default ANSI Extension:   ", &Settings::ansiExt, false,
     "New default extension for ANSI files outputted? (Enter for no change)"},
    {"7. Default ASCII Extension:  ", &Settings::asciiExt, false,
     "New default extension for ASCII files outputted? (Enter for no change)"},
};

/// True for a byte that no DOS name holds.
bool isBadNameByte(unsigned char c) {
  return c < 32 || c == 127 || kBadNameCharacters.find(static_cast<char>(c)) != std::string::npos;
}

/// The rule that the extension `ext` (without its dot) breaks; empty when
/// a DOS name can carry it.
std::string extensionRule(std::string_view ext) {
  if (ext.size() > 3) return "Extensions can not be more than three characters.";
  if (ext.empty()) return "An extension has one to three characters after its dot.";
  for (char c : ext) {
    if (c == '.' || c == '\\' || c == ':')
      return std::string("An extension holds no ") + c + ": it ends a part of a DOS name.";
    if (isBadNameByte(static_cast<unsigned char>(c)))
      return badCharacterRule(static_cast<unsigned char>(c)) + ".";
  }
  return {};
}

/// The rule that the default directory `dir` breaks, so that no name in it
/// could be used; empty when it breaks none.
std::string directoryRule(const std::string& dir) {
  if (dir.empty()) return {};  // the current directory
  std::size_t run = 0;
  for (std::size_t i = 0; i < dir.size(); ++i) {
    const auto c = static_cast<unsigned char>(dir[i]);
    if (c == '.' || c == '\\' || c == ':') {
      run = 0;
    } else if (++run > 8) {
      const std::size_t start = i + 1 - run;
      const std::string part = dir.substr(start, dir.find_first_of(".\\:", start) - start);
      return part + " is over 8 characters: a DOS name has at most 8 between \\, : and .";
    }
  }
  try {
    normalizeDosName(dir);
  } catch (const Failure& failure) {
    return failure.reason().empty() ? std::string(failure.what()) + "." : failure.reason() + ".";
  }
  return {};
}

/// The host path `path` made whole and normal ("." and ".." taken out), in
/// UTF-8 on every host (a std::string path on Windows would go through the
/// ANSI code page); `generic`: with "/" between names on every host.
std::string normalWholePath(const std::string& path, bool generic) {
  const std::string whole = absolutePath(path);
  const std::filesystem::path normal =
      std::filesystem::path(std::u8string(whole.begin(), whole.end())).lexically_normal();
  const std::u8string text = generic ? normal.generic_u8string() : normal.u8string();
  return std::string(text.begin(), text.end());
}

/// The line under the menu after a directory entry: the host directory
/// that `dir` stands for (white), or why it stands for none yet (a
/// warning: the sysop may map the drive or make the directory later).
MenuNote directoryNote(const std::string& dir) {
  const std::string shown = dir.empty() ? "Current Directory" : dir;
  try {
    std::string host = normalWholePath(dir.empty() ? "." : hostPath(dir), false);
    // No separator at the end, but for a root ("/", "C:\\").
    const bool root = host.size() == 1 || (host.size() == 3 && host[1] == ':');
    if (!root && host.size() > 1 && host.back() == pathSeparator()) host.pop_back();
    return {shown + " is " + fromUtf8(host), White};
  } catch (const Failure& failure) {
    if (!failure.reason().empty()) return {failure.reason(), kWarningColor};
    const std::string host = fromUtf8(failure.hostPath());
    if (failure.hostErrno() == ENOENT)
      return {shown + " (" + host + ") does not exist", kWarningColor};
    if (failure.hostErrno() == ENOTDIR)
      return {shown + " (" + host + ") is no directory", kWarningColor};
    return {shown + " (" + failure.detail() + ")", kWarningColor};
  }
}

/// True when `part`, one component of a host path, is a DOS name's part
/// as it stands: up to 8 characters, a dot and up to 3, none refused.
bool isShortPart(std::string_view part) {
  const std::size_t dot = part.find('.');
  const std::string_view base = part.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : part.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos)
    return false;
  for (char c : part)
    if (isBadNameByte(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) > 127 ||
        c == ' ' || c == '\\' || c == ':')
      return false;
  return true;
}

/// The parts of the host path `path` made absolute and normal, from the
/// root on: "/srv/bbs/" is {"srv", "bbs"}.
std::vector<std::string> hostParts(const std::string& path) {
  const std::string normal = normalWholePath(path, true);
  std::vector<std::string> parts;
  for (std::size_t at = 0; at < normal.size();) {
    std::size_t next = normal.find('/', at);
    if (next == std::string::npos) next = normal.size();
    if (next > at) parts.push_back(normal.substr(at, next - at));
    at = next + 1;
  }
  return parts;
}

/// `parts` as a DOS directory on drive `letter`: "C:\\OUT\\".
std::string dosDirectory(char letter, const std::vector<std::string>& parts) {
  std::string dos = std::string(1, letter) + ":\\";
  for (const std::string& part : parts) {
    for (char c : part) dos += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    dos += '\\';
  }
  return dos;
}

}  // namespace

std::string hostPathHint(const std::string& typed) {
  const bool drive = typed.size() >= 2 && typed[1] == ':' &&
                     ((typed[0] >= 'A' && typed[0] <= 'Z') || (typed[0] >= 'a' && typed[0] <= 'z'));
  if (drive) {
    std::string dos = typed;
    for (char& c : dos)
      if (c == '/') c = '\\';
    if (dos.back() != '\\') dos += '\\';
    return "DOS paths take \\ between directories: type " + dos;
  }
  const std::vector<std::string> parts = hostParts(toUtf8(typed));
  const std::string shown = "/" + [&] {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
    return joined;
  }();
  // The drive that maps the longest beginning of the path.
  char best = 0;
  std::size_t bestDepth = 0;
  char spare = 0;  // the first drive from C: on that no variable maps
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const char* mapped = driveMapping(letter);
    if (mapped == nullptr) {
      if (spare == 0 && letter >= 'C') spare = letter;
      continue;
    }
    const std::vector<std::string> rootParts = hostParts(mapped);
    if (rootParts.size() > parts.size() || (best != 0 && rootParts.size() <= bestDepth)) continue;
    if (!std::equal(rootParts.begin(), rootParts.end(), parts.begin())) continue;
    best = letter;
    bestDepth = rootParts.size();
  }
  if (spare == 0) spare = 'A';
  const std::string spareVar = std::string("VOXTALLY_DRIVE_") + spare;
  if (best != 0) {
    const std::vector<std::string> below(parts.begin() + static_cast<long>(bestDepth), parts.end());
    if (std::all_of(below.begin(), below.end(), isShortPart)) {
      const std::string dos = dosDirectory(best, below);
      return fromUtf8(shown) + " is " + dos + " here: type " + dos;
    }
    return fromUtf8(shown) + " has no DOS name on drive " + best + ": map a drive to it (" +
           spareVar + "=" + fromUtf8(shown) + "), then type " + spare + ":\\";
  }
  if (!parts.empty() && isShortPart(parts.back())) {
    std::string parent;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) parent += "/" + parts[i];
    if (parent.empty()) parent = "/";
    return fromUtf8(shown) + " is on no drive: map one to its parent (" + spareVar + "=" +
           fromUtf8(parent) + "), then type " + dosDirectory(spare, {parts.back()});
  }
  return fromUtf8(shown) + " is on no drive: map one to it (" + spareVar + "=" + fromUtf8(shown) +
         "), then type " + spare + ":\\";
}

namespace {

/// Clear the screen and draw the menu, with `notes` at its top and `below`
/// under it.
void drawMenu(Console& console, const Settings& settings, MenuNotes notes, MenuNotes below) {
  StepScope step(Step::SetupDraw);
  console.clearScreen();
  for (const MenuNote& note : notes) {
    console.setColor(note.color);
    console.writeLine(note.text);
  }
  console.setColor(LightRed);
  if (notes.empty()) console.writeLine("");
  console.writeLine("Setup Menu for Voxtally");
  console.writeLine("");
  for (const MenuItem& item : kItems) {
    const std::string& value = settings.*item.field;
    console.setColor(Yellow);
    console.write(item.label);
    console.setColor(White);
    console.writeLine(item.directory && value.empty() ? "Current Directory" : value);
  }
  console.setColor(Yellow);
  console.writeLine("8. Set Up Output Colors");
  console.writeLine("0. Done");
  for (const MenuNote& note : below) {
    console.setColor(note.color);
    console.writeLine(note.text);
  }
}

/// The choice prompt, repeated until the value is 0 or within 1 to 8;
/// 0 for done, else the item.
int readChoice(Console& console) {
  for (;;) {
    StepScope step(Step::SetupChoice);
    console.setColor(White);
    float value = storeReal(parseNumber(console.readLine("Your Choice? ")));
    if (value == 0) return 0;
    // A fraction can pass this range test, so toWhole makes it an item number; 0.5 fails both
    // tests and is asked again.
    if (value >= 1 && value <= 8) return toWhole(value);
    console.writeLine("Please use a number from 1 to 8.");
  }
}

/// Items 1 to 3; a host path, or a name that no run could use, is refused
/// and the question asked again. The line for under the menu: the host
/// directory that the entry stands for, or why it stands for none yet.
MenuNote directoryDialogue(Console& console, std::string& field, const char* question) {
  for (;;) {
    console.setColor(Yellow);
    console.writeLine(question);
    console.writeLine("(. for current directory, Enter for no change)");
    console.setColor(White);
    const std::string typed = console.readLine("");
    const std::string before = field;
    if (!applyDirectoryEntry(field, typed)) {
      console.writeLine(hostPathHint(typed));
      continue;
    }
    const std::string rule = directoryRule(field);
    if (rule.empty()) return directoryNote(field);
    field = before;
    console.writeLine(rule);
  }
}

/// Items 4 to 7. A leading dot typed is the extension's own; an extension
/// no DOS name can carry is refused with its rule and asked again.
void extensionDialogue(Console& console, std::string& field, const char* question) {
  for (;;) {
    console.setColor(Yellow);
    console.writeLine(question);
    console.setColor(White);
    std::string typed = console.readLine("");
    if (typed.empty()) return;
    std::string_view ext = typed;
    if (ext[0] == '.') ext.remove_prefix(1);
    std::string rule = extensionRule(ext);
    if (rule.empty()) {
      field = "." + std::string(ext);
      return;
    }
    console.writeLine(rule);
  }
}

}  // namespace

bool applyDirectoryEntry(std::string& field, const std::string& typed) {
  if (typed.empty()) return true;
  // Tested before the "/" search, so "./srv" clears the field instead of being refused.
  if (typed[0] == '.') {
    field.clear();
    return true;
  }
  // No DOS name holds a "/": this is a host path, which every later run
  // would fail to open.
  if (typed.find('/') != std::string::npos) return false;
  field = typed;
  // back() needs a non-empty string, which the first test ensures.
  if (field.back() != '\\') field += '\\';
  return true;
}

SetupOutcome runSetupMenu(Console& console, Settings& settings, const DamagedConfig* damaged,
                          MenuNotes notes) {
  std::vector<MenuNote> below;  // after a directory entry, once
  for (;;) {
    drawMenu(console, settings, notes, below);
    below.clear();
    int item = readChoice(console);
    if (item == 0) return saveSettings(console, settings, damaged);
    StepScope step(Step::SetupItem);
    if (item == 8) {
      {
        // The colours menu shows the warnings among the notes (a colour
        // number that VOXTALLY.CFG held, say), not why the menu came.
        std::vector<MenuNote> warnings;
        for (const MenuNote& note : notes)
          if (note.color == kWarningColor) warnings.push_back(note);
        runColorsMenu(console, settings, warnings);
      }
      continue;
    }
    const MenuItem& chosen = kItems[item - 1];
    if (chosen.directory)
      below.push_back(directoryDialogue(console, settings.*chosen.field, chosen.question));
    else
      extensionDialogue(console, settings.*chosen.field, chosen.question);
  }
}

SetupOutcome saveSettings(Console& console, const Settings& settings,
                          const DamagedConfig* damaged) {
  console.setColor(White);
  console.write("Save VOXTALLY.CFG? ([Y],n) ");
  std::string answer = console.readLine("");
  // Only the first character counts, and Enter alone saves.
  if (!answer.empty() && (answer[0] == 'N' || answer[0] == 'n')) {
    console.writeLine("Changes aborted... ");
    return SetupOutcome::Abandoned;
  }
  console.setColor(LightRed);
  console.write("Saving VOXTALLY.CFG in current directory... ");
  // A Failure thrown here skips "done!" and the Saved result.
  const bool keptOld = writeSettingsFile(settings, damaged);
  console.writeLine("done!");
  if (keptOld) console.writeLine(kBackupMessage);
  return SetupOutcome::Saved;
}

}  // namespace vox
