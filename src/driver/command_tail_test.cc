/*
 * Pins how the text of a command line becomes the run's file names and its warnings. Raw text goes
 * through normalizeTail before parseCommandTail, and the resulting JobFiles are compared field by
 * field. joinArguments is tested by itself, as the step that makes one string of an argument list.
 * The warnings test hands ignoredWords the raw text, the normal form and the parsed result of the
 * same tail.
 */
#include "driver/command_tail.h"

#include <gtest/gtest.h>

namespace vox {
namespace {

struct TailCase {
  const char* raw;
  const char* answer;
  const char* list;
  const char* output;
  // Checked apart from the name, because a key without a value still sets it: "-=" gives Ascii
  // with an empty output.
  OutputKind kind;
};

TEST(CommandTail, KeysAndValues) {
  // Keys are found even inside a value, and a value runs to the next space: "Q=XA=Y" gives the
  // list XA=Y and the answer Y. The first A= wins, += beats -= in either order, a tab belongs to
  // the value, and a tail that begins with S yields nothing.
  const TailCase cases[] = {
      {"", "", "", "", OutputKind::None},
      {"A=SURVEY Q=SURVEY +=SURVEY", "SURVEY", "SURVEY", "SURVEY", OutputKind::Ansi},
      {"a=survey", "SURVEY", "", "", OutputKind::None},
      {"Q=XA=Y", "Y", "XA=Y", "", OutputKind::None},
      {"+=X -=Y", "", "", "X", OutputKind::Ansi},
      {"-=Y +=X", "", "", "X", OutputKind::Ansi},
      {"-=", "", "", "", OutputKind::Ascii},
      {"A= Q=L", "", "L", "", OutputKind::None},
      {"A=ONE A=TWO", "ONE", "", "", OutputKind::None},
      {"SETUP A=X", "", "", "", OutputKind::None},
      {"S ", "", "", "", OutputKind::None},
      {"   A=C:\\WC\\X.ANS", "C:\\WC\\X.ANS", "", "", OutputKind::None},
      {"A=X\tY", "X\tY", "", "", OutputKind::None},
  };
  for (const TailCase& c : cases) {
    JobFiles jobs = parseCommandTail(normalizeTail(c.raw));
    EXPECT_EQ(jobs.answerFile, c.answer) << c.raw;
    EXPECT_EQ(jobs.listFile, c.list) << c.raw;
    EXPECT_EQ(jobs.outputFile, c.output) << c.raw;
    EXPECT_EQ(jobs.outputKind, c.kind) << c.raw;
  }
}

TEST(CommandTail, NormalFormKeepsTrailingSpaces) {
  EXPECT_EQ(normalizeTail("  s"), "S");
  // The trailing space survives, so a comparison with exactly "S" tells this tail from the one
  // above.
  EXPECT_EQ(normalizeTail("s "), "S ");
  EXPECT_EQ(normalizeTail("   "), "");
  EXPECT_EQ(normalizeTail("a=\x84x"), "A=\x84X");
  // The letters at the ends of the range, and the bytes just outside it.
  EXPECT_EQ(normalizeTail("a=az`{@[z"), "A=AZ`{@[Z");
}

TEST(CommandTail, ArgumentsJoinedBySingleSpaces) {
  const std::string words[] = {"A=X", "", "Q=Y"};
  // The empty argument keeps the separator on either side of it, hence two spaces.
  EXPECT_EQ(joinArguments(words), "A=X  Q=Y");
  EXPECT_EQ(joinArguments({}), "");
}

}  // namespace
// Each word the run takes nothing from gets one warning that names it as
// typed and says why.
TEST(CommandTail, IgnoredWordsAreNamed) {
  // Words that count only as the whole command line; next to A=SURVEY, --help earns a warning.
  const std::string_view kAlone[] = {"--help", "--version"};
  const struct {
    const char* raw;
    std::vector<std::string> warnings;
  } cases[] = {
      {"A=SURVEY Q=SURVEY -=R", {}},
      {"S", {}},
      {"Q=XA=Y", {}},  // a key inside another's value counts
      {"a=survey F=NEWUSER survey",
       {"the command-line word F=NEWUSER was ignored: it holds none of the keys A=, Q=, += and -=",
        "the command-line word survey was ignored: it holds none of the keys A=, Q=, += and -="}},
      {"A=X a=Y", {"the command-line word a=Y was ignored: only the first A= counts (A=X)"}},
      {"+=X -=X",
       {"the command-line word -=X was ignored: the ANSI report +=X is written, and a run writes "
        "one report"}},
      {"A=X -chart=WK",
       {"the command-line word -chart=WK was ignored: options begin with two dashes (--chart=WK)"}},
      {"--help A=SURVEY",
       {"the command-line word --help was ignored: it counts only as the whole command line "
        "(voxtally --help)"}},
      {"A=X S", {"the command-line word S was ignored: S opens the setup menu only alone"}},
      {"  Setup A=X",
       {"the command-line word Setup was ignored: a command tail that begins with S takes nothing "
        "(S alone opens the setup menu)",
        "the command-line word A=X was ignored: a command tail that begins with S takes nothing "
        "(S alone opens the setup menu)"}},
  };
  for (const auto& c : cases) {
    const std::string tail = normalizeTail(c.raw);
    // The raw text is needed beside the normal form because a warning quotes the word as typed,
    // a=Y and not A=Y.
    EXPECT_EQ(ignoredWords(c.raw, tail, parseCommandTail(tail), kAlone), c.warnings) << c.raw;
  }
}

}  // namespace vox
