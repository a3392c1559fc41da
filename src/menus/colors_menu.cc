#include "menus/colors_menu.h"

#include <string>

#include "base/failure.h"
#include "base/location.h"
#include "base/palette.h"
#include "base/value_text.h"
#include "console/console.h"
#include "settings/color_scheme.h"
#include "settings/settings.h"

namespace vox {

namespace {

/// One piece of the preview: the element whose colour it takes, its text,
/// and whether it ends its line.
struct PreviewPiece {
  int element;
  const char* text;
  bool lineEnd;
};

/// Marks the piece that shows today's date.
constexpr const char* kDate = nullptr;

const PreviewPiece kPreview[] = {
    {1, "File: ", false},
    {2, "QUES1.ANS   ", false},
    {1, "Answered by: ", false},
    {2, "18   ", false},
    {1, "As of: ", false},
    {2, kDate, true},
    {3, "                Courtesy of Voxtally by Brightwell Software", true},
    {3, "", true},
    {4, "Which came first: the chicken or the egg?", true},
    {5, "     8  ", false},
    {6, "44.4% ", false},
    {7, "[A] - The chicken came first.", true},
    {5, "     7  ", false},
    {6, "38.8% ", false},
    {7, "[B] - The egg came first.", true},
    {5, "     1  ", false},
    {6, " 5.5% ", false},
    {7, "[C] - They both came at the same time.", true},
    {5, "     2  ", false},
    {6, "11.1% ", false},
    {7, "[D] - Other than you, who cares?", true},
    {7, "", true},
};

/// What is written while it lives is colour content (Console::setColorContent),
/// also when a failure leaves the writing.
class ColorContent {
 public:
  /// Mark the output of `console` from now on.
  explicit ColorContent(Console& console) : console_(console) { console_.setColorContent(true); }
  ColorContent(const ColorContent&) = delete;
  ColorContent& operator=(const ColorContent&) = delete;
  /// End the mark.
  ~ColorContent() { console_.setColorContent(false); }

 private:
  Console& console_;
};

/// Clear the screen; the notes, the title, the preview and the change list.
void drawMenu(Console& console, const Settings& settings, MenuNotes notes) {
  console.clearScreen();
  for (const MenuNote& note : notes) {
    console.setColor(note.color);
    console.writeLine(note.text);
  }
  console.setColor(White);
  console.writeLine("Colors for VOXTALLY ANSI output:");
  StepScope step(Step::ColorsPreview);
  const std::string today = todayText();
  {
    // The preview's colours are what it shows: in colour also without colours.
    ColorContent content(console);
    for (const PreviewPiece& piece : kPreview) {
      console.setColor(toWhole(settings.colors.elements[piece.element - 1].colorNumber));
      std::string_view text = piece.text == kDate ? std::string_view(today) : piece.text;
      if (piece.lineEnd)
        console.writeLine(text);
      else
        console.write(text);
    }
  }
  console.setColor(White);
  console.writeLine("Change:");
  for (int element = 1; element <= 7; ++element) console.writeLine(elementLabel(element));
  console.writeLine("0) Done");
}

}  // namespace

void chooseColor(Console& console, Settings& settings, float element) {
  StepScope step(Step::ColorsSelect);
  console.setColor(White);
  console.writeLine("Color Selection:");
  {
    // Each choice in its colour, also without colours: the colour is the choice.
    ColorContent content(console);
    for (int n = 1; n <= 15; ++n) {
      console.setColor(n);
      if (n % 3 == 0)
        console.writeLine(kColorTable[n - 1].listText);
      else
        console.writeZoned(kColorTable[n - 1].listText);
    }
  }
  for (;;) {
    float color = storeReal(parseNumber(console.readLine("Your Choice? ")));
    if (color >= 1 && color <= 15) {
      assignColor(settings.colors, element, color);
      return;
    }
    console.writeLine("1 through 15, please.");
  }
}

void runColorsMenu(Console& console, Settings& settings, MenuNotes notes) {
  for (;;) {
    drawMenu(console, settings, notes);
    for (;;) {
      StepScope step(Step::ColorsChoice);
      console.setColor(White);
      float element = storeReal(parseNumber(console.readLine("Your Choice? ")));
      if (element == 0) return;
      if (element < 1 || element > 7) {
        console.writeLine("1 through 7, please.");
        continue;
      }
      console.setColor(Yellow);
      for (int whole = 1; whole <= 7; ++whole)
        if (element == static_cast<float>(whole)) console.writeLine(elementQuestion(whole));
      chooseColor(console, settings, element);
      break;
    }
  }
}

}  // namespace vox
