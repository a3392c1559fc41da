#include "driver/long_options.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/failure.h"
#include "driver/command_tail.h"
#include "driver/file_entry.h"
#include "files/file_name.h"

#ifndef VOXTALLY_VERSION
#define VOXTALLY_VERSION "unknown"
#endif
#ifndef VOXTALLY_BUILD_VERSION
#define VOXTALLY_BUILD_VERSION "unknown"
#endif

namespace vox {

namespace {

/// The table entry that `word` names, with its value after "=" for an
/// option that takes one; nullptr when `word` is no known long option.
const LongOption* findOption(std::string_view word, std::span<const LongOption> table,
                             std::string* value) {
  for (const LongOption& option : table) {
    // An option without a value must match whole, so --help=x is not --help. One with a value
    // needs "=" right after its name: --charts=A starts with --chart but has "s" at index 7. The
    // length test comes first to keep that index inside the word.
    if (option.use == OptionUse::Alone) {
      if (word == option.name) return &option;
    } else if (word.size() > option.name.size() && word.starts_with(option.name) &&
               word[option.name.size()] == '=') {
      *value = std::string(word.substr(option.name.size() + 1));
      return &option;
    }
  }
  return nullptr;
}

/// The message for `word`, which starts with "--" and is no option of
/// `table`: an option that takes a name given without it, or an unknown one.
std::string optionError(std::string_view word, std::span<const LongOption> table) {
  constexpr std::string_view kSee = " (voxtally --help lists them)";
  for (const LongOption& option : table) {
    if (option.use == OptionUse::WithValue && word == option.name)
      return "option '" + std::string(word) + "' is missing its name: " + std::string(word) + "=" +
             std::string(option.valueName) + std::string(kSee);
  }
  return "unknown option '" + std::string(word) + "'" + std::string(kSee);
}

/// How an option is shown in the help text: "--help", "--chart=NAME".
std::string shownName(const LongOption& option) {
  std::string shown(option.name);
  if (option.use == OptionUse::WithValue) {
    shown += '=';
    shown += option.valueName;
  }
  return shown;
}

/// Why the value of an option with a name, `value` (UTF-8), names no file
/// the run could write, by the rules of DOS names ("DOS names do not take
/// the character ="), although the name entry would take it; empty when it
/// may, and when the name entry asks for another.
std::string unusableName(std::string_view value) {
  const std::string name = normalizeTail(fromUtf8(value));
  // An empty name, or one the short-name pattern rejects, is asked for.
  if (name.empty() || completeName(name, "", "").rejected) return {};
  try {
    normalizeDosName(name);
  } catch (const Failure& failure) {
    return failure.reason().empty() ? failure.what() : failure.reason();
  }
  return {};
}

}  // namespace

Arguments splitArguments(std::span<const std::string> words, std::span<const LongOption> table) {
  Arguments args;
  std::string value;
  if (words.size() == 1) {
    const LongOption* option = findOption(words[0], table, &value);
    if (option != nullptr && option->use == OptionUse::Alone) {
      args.alone = option;
      return args;
    }
  }
  std::vector<std::string_view> given;  // the options with a value, as typed
  for (const std::string& word : words) {
    const LongOption* option = findOption(word, table, &value);
    if (option != nullptr && option->use == OptionUse::WithValue) {
      if (std::string why = unusableName(value); !why.empty() && args.error.empty())
        args.error = "option '" + word + "' names no file that can be written: " + why +
                     " (voxtally --help lists them)";
      args.values.push_back({option, value});
      given.push_back(word);
    } else if (option != nullptr || !word.starts_with("--")) {
      args.words.push_back(word);  // also a stand-alone option among other words
    } else if (args.error.empty()) {
      args.error = optionError(word, table);
    }
  }
  // Of one option given twice the last counts; each earlier one is named.
  for (std::size_t i = 0; i < args.values.size(); ++i) {
    std::size_t last = i;
    for (std::size_t j = i + 1; j < args.values.size(); ++j)
      if (args.values[j].option == args.values[i].option) last = j;
    if (last != i)
      args.warnings.push_back("the command-line word " + std::string(given[i]) +
                              " was ignored: the later " + std::string(given[last]) + " counts");
  }
  return args;
}

Arguments splitArguments(int argc, const char* const* argv) {
  // With argc 0 the maximum makes both ends argv + 1, an empty range, instead of an end before the
  // start.
  std::vector<std::string> words(argv + 1, argv + std::max(argc, 1));
  return splitArguments(words);
}

// Has to run after parseCommandTail, whose result replaces the whole JobFiles. An empty value
// still sets the optional, which settleExtraName later takes as a request to ask for the name.
void takeOutputOptions(std::span<const OptionValue> values, JobFiles& jobs) {
  for (const OptionValue& v : values) {
    std::string name = normalizeTail(fromUtf8(v.value));
    if (v.option->name == "--chart") jobs.chartFile = std::move(name);
    if (v.option->name == "--csv") jobs.csvFile = std::move(name);
    if (v.option->name == "--html") jobs.htmlFile = std::move(name);
  }
}

std::string helpText(std::span<const LongOption> table) {
  std::string text = "Usage: voxtally [A=ANSWERS] [Q=QUESTIONS] [+=REPORT | -=REPORT]";
  std::string alone;       // "--help | --version"
  std::string aloneList;   // "--help, --version"
  std::size_t width = 16;  // at least that of the environment's names
  // This first pass also settles the column width, which the second pass needs before it can print
  // a single option.
  for (const LongOption& option : table) {
    width = std::max(width, shownName(option).size());
    if (option.use == OptionUse::WithValue) {
      // A usage line that would pass column 79 goes on below, under the keys.
      const std::string word = " [" + shownName(option) + "]";
      // With no line break yet, rfind gives npos and adding 1 wraps to 0, so the whole text
      // counts. The first line starts at 63 characters: --chart=NAME with its brackets and space
      // brings it to 78, and --csv=NAME would make it 91, so that one moves down.
      if (text.size() - (text.rfind('\n') + 1) + word.size() > 79) text += "\n              ";
      text += word;
    } else {
      if (!alone.empty()) {
        alone += " | ";
        aloneList += ", ";
      }
      alone += option.name;
      aloneList += option.name;
    }
  }
  text += "\n       voxtally S\n";
  if (!alone.empty()) text += "       voxtally " + alone + "\n";
  text += "\n";
  for (std::string_view line : usageLines()) {
    text += line;
    text += '\n';
  }
  text += "\nLong options";
  if (!aloneList.empty()) text += " (" + aloneList + ": only as the whole command line)";
  text += ":\n";
  for (const LongOption& option : table) {
    std::string shown = shownName(option);
    // The width is at least that of the longest shown name, so the count cannot drop below 2: with
    // width 16, --help gets 12 spaces.
    text += "  " + shown + std::string(width + 2 - shown.size(), ' ');
    text += option.help;
    text += '\n';
  }
  text +=
      "\n"
      "Example:\n"
      "  voxtally A=SURVEY Q=SURVEY +=SURVEY --chart=SURVEY --csv=SURVEY --html=SURVEY\n"
      "  writes the ANSI report SURVEY.SCR, the chart SURVEY.BUL (ANSI, code page\n"
      "  437, 80 columns), SURVEY.CSV (RFC 4180, UTF-8) and the web page SURVEY.HTM\n"
      "  (HTML5, UTF-8, self-contained); names without a directory go into the\n"
      "  default output path\n"
      "\n"
      "Environment:\n"
      "  VOXTALLY_DRIVE_X  the host directory of DOS drive X:, e.g. VOXTALLY_DRIVE_C=/srv/bbs\n"
      "  NO_COLOR          when set and not empty, colours in the colours menu only\n"
      "  TERM              unset, empty or dumb: a plain transcript instead of the screen\n"
      "\n"
      "The manual page tells the rest: man voxtally\n";
  return text;
}

std::string versionText() {
  // The pieces are joined at compile time, so both macros must expand to string literals.
  return "voxtally " VOXTALLY_VERSION "\nbuild " VOXTALLY_BUILD_VERSION "\n";
}

std::string standAloneText(const LongOption& option) {
  return option.name == "--version" ? versionText() : helpText();
}

}  // namespace vox
