// The program's entry and run sequence.
//
// Banner, command tail, settings, setup menu or usage text, the three file
// names, the answer tally, the question list, the report, and the closing
// routine. Every failure goes, with the current location number, to the one
// failure handler; every way out is a ProgramStop caught here.
#pragma once

#include <string_view>

#include "driver/closing.h"
#include "driver/command_tail.h"
#include "driver/long_options.h"
#include "settings/settings.h"
#include "tally/answer_file.h"
#include "tally/question_list.h"

namespace vox {

class Console;

/// Everything a run owns, once for the whole run.
struct Program {
  /// A run on `console` with nothing known yet.
  explicit Program(Console& c) : console(c) {}
  /// The console of the run.
  Console& console;
  /// The command tail in working form.
  std::string tail;
  /// The three file names and the report kind.
  JobFiles jobs;
  /// The settings from VOXTALLY.CFG or the defaults.
  Settings settings;
  /// The VOXTALLY.CFG the settings came from.
  FileId settingsFile;
  /// The answers counted.
  TallyTable tally;
  /// The question texts.
  QuestionList list;
};

/// Clear the screen and write the banner in light cyan.
void showBanner(Console& console);

/// The usage text, in the colour in force; leaves yellow.
void showUsage(Console& console);

/// Run the whole program on `rawTail` and the long options with values
/// (--chart=, --csv=, --html=) taken out of it; the exit status.
int runProgram(Console& console, std::string_view rawTail,
               std::span<const OptionValue> options = {});

}  // namespace vox
