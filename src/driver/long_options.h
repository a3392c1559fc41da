// Long options: the words of the command line that start with "--". The
// ones in the table below are taken out of the arguments before the command
// tail is formed; any other word that starts with "--" is an error, so that
// a mistyped option is not passed over without a word. Every word that does
// not start with "--" (also "-=NAME") stays in the tail exactly as typed.
//
// A stand-alone option (--help, --version) counts only as the whole
// command line; anywhere else it is an ordinary tail word. An option with
// a value is written --name=VALUE and may stand among the tail's words;
// written without "=" it is an error too.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_tail.h"

namespace vox {

/// How a long option is written.
enum class OptionUse {
  Alone,      ///< the whole command line, no value
  WithValue,  ///< --name=VALUE, among any other words
};

/// One known long option.
struct LongOption {
  std::string_view name;       ///< with its dashes, e.g. "--help"
  OptionUse use;               ///< alone or with a value
  std::string_view valueName;  ///< the value's name in the help text ("NAME"); empty when Alone
  std::string_view help;       ///< what it does, for the help text
};

/// The long options of the program, in the order the help text lists them.
inline constexpr LongOption kLongOptions[] = {
    {"--help", OptionUse::Alone, "", "show this text and stop"},
    {"--version", OptionUse::Alone, "", "show the version and stop"},
    {"--chart", OptionUse::WithValue, "NAME",
     "also write a bar chart of the answers for callers (.BUL)"},
    {"--csv", OptionUse::WithValue, "NAME", "also write the counts for a spreadsheet (.CSV)"},
    {"--html", OptionUse::WithValue, "NAME", "also write the results as a web page (.HTM)"},
};

/// A long option found with its value.
struct OptionValue {
  const LongOption* option;  ///< the table entry
  std::string value;         ///< the text after "=", possibly empty
};

/// The command line sorted into long options and tail words.
struct Arguments {
  const LongOption* alone = nullptr;  ///< the stand-alone option that is the whole line, if any
  std::vector<OptionValue> values;    ///< options with a value, in command-line order
  std::vector<std::string> words;     ///< everything else, in order, for the command tail
  /// The first word that is no usable long option, or one whose name no
  /// file can have, as the message for standard error (without
  /// "voxtally: "); empty when there is none.
  std::string error;
  /// A warning for each option with a value that the last one of the same
  /// name overrides ("--csv=A" before "--csv=B").
  std::vector<std::string> warnings;
};

/// Sort `words` (the arguments after the program's name) by `table`; pure.
Arguments splitArguments(std::span<const std::string> words,
                         std::span<const LongOption> table = kLongOptions);

/// The arguments after the program's name, sorted by the program's table.
Arguments splitArguments(int argc, const char* const* argv);

/// The names that --chart=, --csv= and --html= give, into `jobs.chartFile`,
/// `jobs.csvFile` and `jobs.htmlFile`: from UTF-8 into code page 437 and brought into the
/// tail's working form (normalizeTail), so that they complete and show as
/// the tail's names do. Of one option given twice the later counts.
void takeOutputOptions(std::span<const OptionValue> values, JobFiles& jobs);

/// The text of --help: usage, the tail keys, the long options, the
/// environment and the manual page; lines ended by "\n".
std::string helpText(std::span<const LongOption> table = kLongOptions);

/// The text of --version: "voxtally 2.0" and the build's version.
std::string versionText();

/// The text that a stand-alone option prints.
std::string standAloneText(const LongOption& option);

}  // namespace vox
