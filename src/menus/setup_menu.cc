#include "menus/setup_menu.h"

#include <string>

#include "base/failure.h"
#include "base/location.h"
#include "base/palette.h"
#include "base/value_text.h"
#include "console/console.h"
#include "menus/colors_menu.h"
#include "settings/settings.h"

namespace vox {

namespace {

/// One line of the menu: its label and the field it shows.
struct MenuItem {
  const char* label;
  std::string Settings::*field;
  bool directory;
  const char* question;
};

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

/// Clear the screen and draw the menu, with `notes` at its top.
void drawMenu(Console& console, const Settings& settings, MenuNotes notes) {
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
}

/// The choice prompt, repeated until the value is 0 or within 1 to 8;
/// 0 for done, else the item.
int readChoice(Console& console) {
  for (;;) {
    StepScope step(Step::SetupChoice);
    console.setColor(White);
    float value = storeReal(parseNumber(console.readLine("Your Choice? ")));
    if (value == 0) return 0;
    if (value >= 1 && value <= 8) return toWhole(value);
    console.writeLine("Please use a number from 1 to 8.");
  }
}

/// Items 1 to 3; a host path is refused and the question asked again.
void directoryDialogue(Console& console, std::string& field, const char* question) {
  for (;;) {
    console.setColor(Yellow);
    console.writeLine(question);
    console.writeLine("(. for current directory, Enter for no change)");
    console.setColor(White);
    if (applyDirectoryEntry(field, console.readLine(""))) return;
    console.writeLine(kHostPathRefusal);
  }
}

/// Items 4 to 7.
void extensionDialogue(Console& console, std::string& field, const char* question) {
  for (;;) {
    console.setColor(Yellow);
    console.writeLine(question);
    console.setColor(White);
    std::string typed = console.readLine("");
    if (typed.empty()) return;
    if (typed.size() <= 3) {
      field = "." + typed;
      return;
    }
    console.writeLine("Extensions can not be more than three characters.");
  }
}

}  // namespace

bool applyDirectoryEntry(std::string& field, const std::string& typed) {
  if (typed.empty()) return true;
  if (typed[0] == '.') {
    field.clear();
    return true;
  }
  // No DOS name holds a "/": this is a host path, which every later run
  // would fail to open.
  if (typed.find('/') != std::string::npos) return false;
  field = typed;
  if (field.back() != '\\') field += '\\';
  return true;
}

SetupOutcome runSetupMenu(Console& console, Settings& settings, const DamagedConfig* damaged,
                          MenuNotes notes) {
  for (;;) {
    drawMenu(console, settings, notes);
    int item = readChoice(console);
    if (item == 0) return saveSettings(console, settings, damaged);
    StepScope step(Step::SetupItem);
    if (item == 8) {
      runColorsMenu(console, settings, notes);
      continue;
    }
    const MenuItem& chosen = kItems[item - 1];
    if (chosen.directory)
      directoryDialogue(console, settings.*chosen.field, chosen.question);
    else
      extensionDialogue(console, settings.*chosen.field, chosen.question);
  }
}

SetupOutcome saveSettings(Console& console, const Settings& settings,
                          const DamagedConfig* damaged) {
  console.setColor(White);
  console.write("Save VOXTALLY.CFG? ([Y],n) ");
  std::string answer = console.readLine("");
  if (!answer.empty() && (answer[0] == 'N' || answer[0] == 'n')) {
    console.writeLine("Changes aborted... ");
    return SetupOutcome::Abandoned;
  }
  console.setColor(LightRed);
  console.write("Saving VOXTALLY.CFG in current directory... ");
  const bool keptOld = writeSettingsFile(settings, damaged);
  console.writeLine("done!");
  if (keptOld) console.writeLine(kBackupMessage);
  return SetupOutcome::Saved;
}

}  // namespace vox
