/*
 * Turns pending diagnostics into warning lines of at most 80 columns and ends a run by throwing
 * ProgramStop. showWarnings and warningNotes both drain the same store through takeUnshown, so
 * whichever runs first gets a warning, as console output or as notes for the setup menu.
 * endAfterSetup passes on to runExit unless the changes were abandoned, and neither of the two
 * returns.
 */
#include "driver/closing.h"

#include <string>
#include <vector>

#include "base/failure.h"
#include "base/location.h"
#include "base/palette.h"
#include "console/console.h"
#include "driver/diagnostics.h"

namespace vox {

std::vector<std::string> warningLines(std::string_view text) {
  constexpr std::size_t kWidth = 80;
  const std::string kLead = "Warning: ";
  const std::string indent(kLead.size(), ' ');
  std::vector<std::string> lines;
  std::string line = kLead;
  bool lineHasWord = false;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    // The joining space counts too: after "Warning: " (9) a first word of 71 characters fills
    // column 80 exactly.
    const std::size_t used = line.size() + (lineHasWord ? 1 : 0);
    if (used + word.size() <= kWidth) {
      if (lineHasWord) line += ' ';
      line += word;
      lineHasWord = true;
      continue;
    }
    // The word moves down whole only if it fits beside the indent, so up to 80 - 9 = 71
    // characters.
    if (lineHasWord && word.size() <= kWidth - indent.size()) {
      lines.push_back(line);
      line = indent + std::string(word);
      continue;
    }
    // A word no line holds: cut where each line ends.
    if (lineHasWord && used >= kWidth) {
      // At 79 characters the joining space would take the last column and leave none for the word,
      // so the line is closed instead.
      lines.push_back(line);
      line = indent;
    } else if (lineHasWord) {
      line += ' ';
    }
    while (line.size() + word.size() > kWidth) {
      const std::size_t fits = kWidth - line.size();
      line += word.substr(0, fits);
      word.remove_prefix(fits);
      lines.push_back(line);
      line = indent;
    }
    line += word;
    lineHasWord = !word.empty();
  }
  lines.push_back(line);
  return lines;
}

void showWarnings(Console& console) {
  const std::vector<std::string> texts = diagnostics().takeUnshown();
  if (texts.empty()) return;
  console.setColor(kWarningColor);
  for (const std::string& text : texts)
    for (const std::string& line : warningLines(text)) console.writeLine(line);
}

std::vector<MenuNote> warningNotes() {
  std::vector<MenuNote> notes;
  for (const std::string& text : diagnostics().takeUnshown())
    for (const std::string& line : warningLines(text)) notes.push_back({line, kWarningColor});
  return notes;
}

void runExit(Console& console, int status) {
  StepScope step(Step::Exit);
  showWarnings(console);
  console.setColor(White);
  console.writeLine("");
  console.setColor(LightGray);
  throw ProgramStop{status, StopReason::Closed};
}

SetupOutcome runSetup(Console& console, Settings& settings, const DamagedConfig* damaged,
                      MenuNotes notes) {
  try {
    return runSetupMenu(console, settings, damaged, notes);
  } catch (const ProgramStop& stop) {
    if (stop.reason == StopReason::InputEnded)
      diagnostics().failure("standard input ended in the setup menu: nothing was saved");
    // Rethrows the same stop, so its status and reason reach the caller unchanged.
    throw;
  }
}

void endAfterSetup(Console& console, SetupOutcome outcome, int status) {
  // This path skips runExit, so warnings still pending are not written to the console here.
  if (outcome == SetupOutcome::Abandoned) throw ProgramStop{status, StopReason::ChangesDropped};
  runExit(console, status);
}

}  // namespace vox
