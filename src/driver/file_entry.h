// File name entry and completion.
//
// Each of the three names comes from the command tail or is asked for; it
// is checked against the short-name pattern (no run of more than eight
// characters between ".", "\" and ":", at most one dot) and completed with
// the default extension and directory. An empty answer at a name prompt
// stops the program at once.
#pragma once

#include <string>
#include <string_view>

#include "driver/command_tail.h"

namespace vox {

class Console;
struct Settings;

/// A checked candidate name.
struct CompletedName {
  std::string name;       ///< the candidate as completed (or as it stood when rejected)
  bool rejected = false;  ///< true when the name breaks the pattern
  std::string rule;       ///< the rule a rejected name breaks, one line; else empty
};

/// Check and complete a non-empty `candidate`; pure.
CompletedName completeName(std::string_view candidate, std::string_view defaultExt,
                           std::string_view defaultDir);

/// completeName with its console side: an empty candidate stops the
/// program (status 0, no closing routine); a rejected name is reported as
/// "Error in Filename <name>!" in light magenta, and the rule it breaks on
/// the line under it.
CompletedName completeFileName(Console& console, std::string_view candidate,
                               std::string_view defaultExt, std::string_view defaultDir);

/// Settle the three names and the report kind, asking for what is missing;
/// then the chart's, the CSV file's and the web page's names when the
/// command line asked for them (default extensions .BUL, .CSV and .HTM,
/// the output directory).
void enterJobFiles(Console& console, JobFiles& jobs, const Settings& settings);

}  // namespace vox
