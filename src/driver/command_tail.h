// The command tail and the run's job files.
//
// The tail is the arguments after the program's name joined by single
// spaces, with leading spaces removed and a to z made capitals. The keys
// A=, Q=, += and -= are found wherever they stand; each value runs to the
// next space. A tail beginning with "S" takes nothing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "report/output_kind.h"

namespace vox {

/// The three file names of a run and the kind of report.
struct JobFiles {
  std::string answerFile;                    ///< answer file; empty until known
  std::string listFile;                      ///< question list; empty until known
  std::string outputFile;                    ///< report file; empty until known
  OutputKind outputKind = OutputKind::None;  ///< None unless += or -= was given
  /// The chart bulletin: none unless --chart= was given; empty when asked for.
  std::optional<std::string> chartFile = std::nullopt;
  /// The CSV of the counts: none unless --csv= was given; empty when asked for.
  std::optional<std::string> csvFile = std::nullopt;
  /// The web page: none unless --html= was given; empty when asked for.
  std::optional<std::string> htmlFile = std::nullopt;
};

/// The tail words (the arguments after the program's name, long options
/// taken out) joined by single spaces.
std::string joinArguments(std::span<const std::string> words);

/// Bring a raw tail into working form: leading spaces removed, a to z as
/// capitals, everything else (trailing spaces too) unchanged.
std::string normalizeTail(std::string_view raw);

/// The job files that a normalised tail names.
JobFiles parseCommandTail(std::string_view tail);

/// The eight lines of the usage text that explain the tail.
std::span<const std::string_view> usageLines();

}  // namespace vox
