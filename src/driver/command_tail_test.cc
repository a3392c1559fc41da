/*
 * Checks the command tail from raw text to job files, and the joining and normalising steps by
 * themselves. The table feeds each raw tail through normalizeTail before parseCommandTail, the
 * order the parser needs, so its expected values are in capitals.
 */
#include "driver/command_tail.h"

#include <gtest/gtest.h>

namespace vox {
namespace {

// One raw tail and the four fields expected from it; an empty string covers both an absent key and
// a key without a value.
struct TailCase {
  const char* raw;
  const char* answer;
  const char* list;
  const char* output;
  OutputKind kind;
};

TEST(CommandTail, KeysAndValues) {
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
  EXPECT_EQ(normalizeTail("s "), "S ");
  EXPECT_EQ(normalizeTail("   "), "");
  // Byte 84 lies outside a to z and stays as it is, while the x after it becomes a capital.
  EXPECT_EQ(normalizeTail("a=\x84x"), "A=\x84X");
  // The letters at the ends of the range, and the bytes just outside it.
  EXPECT_EQ(normalizeTail("a=az`{@[z"), "A=AZ`{@[Z");
}

TEST(CommandTail, ArgumentsJoinedBySingleSpaces) {
  const std::string words[] = {"A=X", "", "Q=Y"};
  // The empty word still gets its separator, which leaves two spaces in a row.
  EXPECT_EQ(joinArguments(words), "A=X  Q=Y");
  EXPECT_EQ(joinArguments({}), "");
}

}  // namespace
}  // namespace vox
