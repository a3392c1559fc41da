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
#include <vector>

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

/// A warning for every word of the tail that the run takes nothing from
/// (no key, a key already taken, "-=" beside "+=", a tail that begins with
/// "S" but is more), naming the word as typed: `raw` is the tail before
/// normalizeTail, `tail` after it, `jobs` what parseCommandTail took.
/// `aloneOptions` are the options that count only as the whole command
/// line ("--help"), which among other words are ignored too.
std::vector<std::string> ignoredWords(std::string_view raw, std::string_view tail,
                                      const JobFiles& jobs,
                                      std::span<const std::string_view> aloneOptions = {});

/// The eight lines of the usage text that explain the tail.
std::span<const std::string_view> usageLines();

}  // namespace vox
