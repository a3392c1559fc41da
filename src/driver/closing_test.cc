/*
 * Checks warningLines against a table of texts and the exact lines each must give, with widths
 * chosen to land on or just past column 80.
 */
#include "driver/closing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WarningLines, BreakAtSpacesAndIndentUnderTheText) {
  const std::string longPath = "/srv/" + std::string(90, 'p') + "/SURVEY.ANS";
  struct Case {
    const char* why;
    std::string text;
    std::vector<std::string> lines;
  };
  // The lead and the indent are both 9 wide, which sets the counts: 9 + 64 + 1 + 6 = 80 keeps
  // "bbbbbb" on the first line, and "Warning: at " (12) leaves 68 columns for the path.
  const Case cases[] = {
      {"short", "one two", {"Warning: one two"}},
      {"exactly 80 columns", std::string(71, 'a'), {"Warning: " + std::string(71, 'a')}},
      {"the word that would pass column 80 goes down",
       std::string(64, 'a') + " bbbbbb ccc",
       {"Warning: " + std::string(64, 'a') + " bbbbbb", "         ccc"}},
      {"spaces run together",
       "a  b   " + std::string(75, 'c'),
       {"Warning: a b " + std::string(67, 'c'), "         " + std::string(8, 'c')}},
      {"a path longer than a line is cut where lines end",
       "at " + longPath + " now",
       {"Warning: at " + longPath.substr(0, 68), "         " + longPath.substr(68) + " now"}},
      {"a full line then a word no line holds",
       std::string(71, 'a') + " " + std::string(75, 'b'),
       {"Warning: " + std::string(71, 'a'), "         " + std::string(71, 'b'), "         bbbb"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> got = vox::warningLines(c.text);
    EXPECT_EQ(got, c.lines) << c.why;
    // Checks the width apart from the table, so a wrongly written expected line cannot hide an
    // overlong one.
    for (const std::string& line : got) EXPECT_LE(line.size(), 80u) << c.why;
  }
}

}  // namespace
