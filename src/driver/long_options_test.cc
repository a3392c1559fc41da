#include "driver/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vox {
namespace {

// The program's two stand-alone options and one with a value, as a later
// output option would be.
constexpr LongOption kTable[] = {
    {"--help", OptionUse::Alone, "", "show this text and stop"},
    {"--version", OptionUse::Alone, "", "show the version and stop"},
    {"--chart", OptionUse::WithValue, "NAME", "also write a chart to NAME"},
};

struct SplitCase {
  std::vector<std::string> words;
  const char* alone;                // expected stand-alone option, or nullptr
  std::vector<std::string> values;  // expected --chart values
  std::vector<std::string> tail;    // expected tail words
};

TEST(LongOptions, SplitsTheCommandLine) {
  const SplitCase cases[] = {
      {{}, nullptr, {}, {}},
      {{"--help"}, "--help", {}, {}},
      {{"--version"}, "--version", {}, {}},
      // Not the whole command line: an ordinary tail word, as before.
      {{"--help", "A=X"}, nullptr, {}, {"--help", "A=X"}},
      {{"A=X", "--version"}, nullptr, {}, {"A=X", "--version"}},
      // Words that do not begin with "--" stay in the tail.
      {{"-h"}, nullptr, {}, {"-h"}},
      {{"-=SURVEY"}, nullptr, {}, {"-=SURVEY"}},
      {{"A=--X", "S"}, nullptr, {}, {"A=--X", "S"}},
      // A value option is taken out wherever it stands; the rest keep order.
      {{"A=X", "--chart=C:\\OUT\\C.TXT", "-=Y"}, nullptr, {"C:\\OUT\\C.TXT"}, {"A=X", "-=Y"}},
      {{"--chart=", "--chart=B"}, nullptr, {"", "B"}, {}},
      {{"--chart=A"}, nullptr, {"A"}, {}},
      {{"--help", "--chart=A"}, nullptr, {"A"}, {"--help"}},
  };
  for (const SplitCase& c : cases) {
    std::string shown;
    // Brackets keep the word limits visible in a failure message: [--help][A=X].
    for (const std::string& w : c.words) shown += "[" + w + "]";
    Arguments args = splitArguments(c.words, kTable);
    if (c.alone == nullptr) {
      EXPECT_EQ(args.alone, nullptr) << shown;
    } else {
      // ASSERT leaves the test here on failure, since the next line dereferences the pointer.
      ASSERT_NE(args.alone, nullptr) << shown;
      EXPECT_EQ(args.alone->name, c.alone) << shown;
    }
    // An option given twice must come out twice, in order and with an empty value kept; letting
    // the later one win is left to takeOutputOptions.
    std::vector<std::string> values;
    for (const OptionValue& v : args.values) {
      EXPECT_EQ(v.option->name, "--chart") << shown;
      values.push_back(v.value);
    }
    EXPECT_EQ(values, c.values) << shown;
    EXPECT_EQ(args.words, c.tail) << shown;
    EXPECT_EQ(args.error, "") << shown;
  }
}

// Matching is exact: a change of case, a shortened name such as --he and a value after a
// stand-alone option are all refused. In the last case --chart would give the missing-name
// message, but --x came first.
TEST(LongOptions, AnyOtherWordBeginningWithTwoDashesIsAnError) {
  const struct {
    std::vector<std::string> words;
    const char* error;
  } cases[] = {
      {{"--chrat=SURVEY"}, "unknown option '--chrat=SURVEY' (voxtally --help lists them)"},
      {{"A=X", "--CHART=SURVEY"}, "unknown option '--CHART=SURVEY' (voxtally --help lists them)"},
      {{"--charts=A"}, "unknown option '--charts=A' (voxtally --help lists them)"},
      {{"--help=x"}, "unknown option '--help=x' (voxtally --help lists them)"},
      {{"--HELP"}, "unknown option '--HELP' (voxtally --help lists them)"},
      {{"--he"}, "unknown option '--he' (voxtally --help lists them)"},
      {{"--"}, "unknown option '--' (voxtally --help lists them)"},
      // The name given as the next word: the option says what it lacks.
      {{"--chart", "SURVEY"},
       "option '--chart' is missing its name: --chart=NAME (voxtally --help lists them)"},
      // The first of several is reported.
      {{"--x", "--chart"}, "unknown option '--x' (voxtally --help lists them)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitArguments(c.words, kTable).error, c.error) << c.words[0];
  }
}

// The same array is read at three lengths. With 3, --version has company and stays a tail word;
// with 2 it is the whole line; with 1 only the program's name is left.
TEST(LongOptions, ArgvWithoutTheProgramName) {
  const char* argv[] = {"voxtally", "--version", "a=x"};
  EXPECT_EQ(splitArguments(3, argv).words, (std::vector<std::string>{"--version", "a=x"}));
  EXPECT_NE(splitArguments(2, argv).alone, nullptr);
  EXPECT_TRUE(splitArguments(1, argv).words.empty());
}

TEST(LongOptions, HelpTextListsEveryOptionInAlignedLines) {
  std::string text = helpText(kTable);
  EXPECT_TRUE(text.starts_with(
      "Usage: voxtally [A=ANSWERS] [Q=QUESTIONS] [+=REPORT | -=REPORT] [--chart=NAME]\n"
      "       voxtally S\n"
      "       voxtally --help | --version\n"))
      << text;
  EXPECT_NE(text.find("\nLong options (--help, --version: only as the whole command line):\n"
                      "  --help            show this text and stop\n"
                      "  --version         show the version and stop\n"
                      "  --chart=NAME      also write a chart to NAME\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n S: Program Setup\n"), std::string::npos);
  EXPECT_NE(text.find("VOXTALLY_DRIVE_X"), std::string::npos);
  EXPECT_NE(text.find("man voxtally"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

TEST(LongOptions, OutputNamesInTheTailsWorkingForm) {
  const char* argv[] = {"voxtally",        "--chart=c:\\bul\\week", "A=X",
                        "--csv=caf\u00E9", "--chart=later",         "--html=web\\p"};
  Arguments args = splitArguments(6, argv);
  JobFiles jobs;
  takeOutputOptions(args.values, jobs);
  EXPECT_EQ(jobs.chartFile, "LATER");  // the later one counts
  // The two UTF-8 bytes of the accented letter become one byte, which normalizeTail leaves as it
  // is.
  EXPECT_EQ(jobs.csvFile, "CAF\x82");  // code page 437, a to z as capitals
  EXPECT_EQ(jobs.htmlFile, "WEB\\P");
  EXPECT_EQ(args.words, (std::vector<std::string>{"A=X"}));

  JobFiles none;
  takeOutputOptions({}, none);
  EXPECT_FALSE(none.chartFile.has_value());
  const char* empty[] = {"voxtally", "--csv="};
  // The temporary Arguments lives until the call ends, long enough for the span over its values.
  takeOutputOptions(splitArguments(2, empty).values, none);
  EXPECT_EQ(none.csvFile, "");  // asked for, its name to be typed
  EXPECT_FALSE(none.chartFile.has_value());
  EXPECT_FALSE(none.htmlFile.has_value());
}

// The program's table has three value options: the first fills the usage line to 78 characters,
// and the other two go on a second line.
TEST(LongOptions, HelpShowsTheOutputsWithAnExample) {
  const std::string text = helpText();
  for (const char* part :
       {"[+=REPORT | -=REPORT] [--chart=NAME]\n               [--csv=NAME] [--html=NAME]\n",
        "\n  --chart=NAME      ", "\n  --csv=NAME        ", "\n  --html=NAME       ",
        "\nExample:\n  voxtally A=SURVEY"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

TEST(LongOptions, VersionNamesTheProgramAndTheBuild) {
  std::string text = versionText();
  // Holds only when the build sets VOXTALLY_VERSION to 2.0, since the fallback text is "unknown".
  EXPECT_TRUE(text.starts_with("voxtally 2.0\nbuild ")) << text;
  // The indexes rely on the table's order: --help first, --version second.
  EXPECT_EQ(standAloneText(kLongOptions[1]), text);
  EXPECT_EQ(standAloneText(kLongOptions[0]), helpText());
}

}  // namespace
TEST(LongOptions, OverriddenOptionsAndNamesThatCannotBeWritten) {
  Arguments twice =
      splitArguments(std::vector<std::string>{"--csv=A", "A=X", "--csv=B", "--csv=C"});
  EXPECT_EQ(twice.error, "");
  EXPECT_EQ(twice.warnings,
            (std::vector<std::string>{
                "the command-line word --csv=A was ignored: the later --csv=C counts",
                "the command-line word --csv=B was ignored: the later --csv=C counts"}));
  // A name the name entry would take but no file can have: refused at
  // once. One it rejects, or an empty one, is asked for as always.
  EXPECT_EQ(splitArguments(std::vector<std::string>{"--html==X"}).error,
            "option '--html==X' names no file that can be written: DOS names do not take the "
            "character = (voxtally --help lists them)");
  for (const char* fine : {"--html=A.B.C", "--html=TOOLONGNAME", "--html=", "--html=Page"})
    EXPECT_EQ(splitArguments(std::vector<std::string>{fine}).error, "") << fine;
}

}  // namespace vox
