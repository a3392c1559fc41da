/*
 * Tests the line editor by feeding it scripted keys and comparing what is left. keys() turns a
 * script into key events, edit() runs them through a fresh editor and gathers the final line,
 * cursor, mode and bell count, and the two table tests compare that outcome with their rows. Since
 * edit() drops the accepted and broke flags, the last test drives an editor directly to see them.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <map>

namespace vox {
namespace {

// Keys written as text: plain characters, and <Name> for the others.
std::vector<Key> keys(const std::string& script) {
  // The at() below throws on a name that is not in this table, so a misspelt key stops the test
  // instead of being skipped.
  static const std::map<std::string, KeyCode> names = {
      {"Enter", KeyCode::Enter},    {"Left", KeyCode::Left},    {"Right", KeyCode::Right},
      {"Home", KeyCode::Home},      {"End", KeyCode::End},      {"CL", KeyCode::CtrlLeft},
      {"CR", KeyCode::CtrlRight},   {"BS", KeyCode::Backspace}, {"Del", KeyCode::Del},
      {"CE", KeyCode::CtrlEnd},     {"Esc", KeyCode::Esc},      {"Ins", KeyCode::Ins},
      {"Tab", KeyCode::Tab},        {"Up", KeyCode::Up},        {"Down", KeyCode::Down},
      {"Bad", KeyCode::Unmappable}, {"Break", KeyCode::Break},  {"F1", KeyCode::Ignored},
      {"Alt", KeyCode::AltKey},
  };
  std::vector<Key> out;
  for (size_t i = 0; i < script.size(); ++i) {
    // A '<' always opens a name, so a script cannot type that character itself.
    if (script[i] == '<') {
      size_t end = script.find('>', i);
      // The editor reads ch for Char keys only, so 0 serves for the named ones.
      out.push_back(Key{names.at(script.substr(i + 1, end - i - 1)), 0});
      i = end;
    } else {
      out.push_back(Key{KeyCode::Char, static_cast<unsigned char>(script[i])});
    }
  }
  return out;
}

struct Outcome {
  std::string line;
  size_t cursor = 0;
  bool insert = false;
  // Counts the keys that rang, one at most for each: Up then Down gives 2, a refused Tab just 1.
  int bells = 0;
};

Outcome edit(const std::string& script) {
  LineEditor editor;
  Outcome o;
  for (const Key& key : keys(script))
    if (editor.apply(key).bell) ++o.bells;
  o.line = editor.line();
  o.cursor = editor.cursor();
  o.insert = editor.insertMode();
  return o;
}

TEST(LineEditor, KeySequences) {
  struct Case {
    const char* script;
    const char* line;
    size_t cursor;
    bool insert;
    int bells;
  };
  // In "one, two3  x_y" the words start at 0, 5, 11 and 13, because the underscore is no word
  // character. From the end, 14, CtrlLeft therefore stops at 13, 11, 5 and 0, and a fifth press
  // stays at 0.
  const Case cases[] = {
      {"", "", 0, false, 0},
      {"  hi  ", "  hi  ", 6, false, 0},          // spaces kept
      {"abc<Home>x", "xbc", 1, false, 0},         // overwrite at the start
      {"abc<Home><Ins>xy", "xyabc", 2, true, 0},  // insert pushes right
      {"abc<Ins><Ins><Home>x", "xbc", 1, false, 0},
      {"abc<Ins><Left>x", "abx", 3, false, 0},        // Left ends insert mode
      {"abc<Ins><BS>x", "abx", 3, true, 0},           // Backspace keeps it
      {"abcd<Home><Ins><Del>x", "xbcd", 1, true, 0},  // so does Del
      {"ab<Ins><Tab>", "ab      ", 8, true, 0},       // and Tab
      {"abc<Left><BS>", "ac", 1, false, 0},
      {"abc<Home><BS>", "bc", 0, false, 0},  // at the start: the one under it
      {"<BS><Del>", "", 0, false, 0},
      {"abc<Left><Left><Del>", "ac", 1, false, 0},
      {"abc<End><Del>", "abc", 3, false, 0},
      {"abc<Right>", "abc ", 4, false, 0},  // Right at the end adds a space
      {"ab<Home><Right>", "ab", 1, false, 0},
      {"<Left><Home>", "", 0, false, 0},
      {"abc<Home><End>", "abc", 3, false, 0},
      {"hello world<Esc>", "", 0, false, 0},
      {"hello<Esc>ok", "ok", 2, false, 0},
      {"hello<Ins><Esc>", "", 0, false, 0},
      {"hello world<Home><Right><Right><CE>", "he", 2, false, 0},
      {"<Tab>", "        ", 8, false, 0},
      {"abc<Tab>x", "abc     x", 9, false, 0},
      {"abcdefgh<Tab>", "abcdefgh        ", 16, false, 0},
      {"abcdefghij<Home><Right><Tab>", "a       ij", 8, false, 0},  // overwrites in overwrite mode
      {"abc<Up><Down>", "abc", 3, false, 2},
      {"abc<Ins><Up>", "abc", 3, false, 1},  // Up is in the table: overwrite again
      {"a<Bad>b", "ab", 2, false, 1},
      {"a<F1>b", "ab", 2, false, 0},
      {"ABCDEFGHIJ<Alt>Z", "ABCDEFGHIJZ", 11, false, 1},  // Alt-b: the line kept, a bell
      {"ab<Home><Ins><Alt>x", "xab", 1, true, 1},         // and the mode
      {"one, two3  x_y<CL>", "one, two3  x_y", 13, false, 0},
      {"one, two3  x_y<CL><CL>", "one, two3  x_y", 11, false, 0},
      {"one, two3  x_y<CL><CL><CL>", "one, two3  x_y", 5, false, 0},
      {"one, two3  x_y<CL><CL><CL><CL><CL>", "one, two3  x_y", 0, false, 0},
      {"one, two3  x_y<Home><CR>", "one, two3  x_y", 5, false, 0},
      {"one, two3  x_y<Home><CR><CR>", "one, two3  x_y", 11, false, 0},
      {"one, two3  x_y<Home><CR><CR><CR><CR>", "one, two3  x_y", 14, false, 0},
      {"  ab<Home><CR>", "  ab", 2, false, 0},
      // Digits and letters at the ends of their ranges are inside a word.
      {"b A0Z9az<CL>", "b A0Z9az", 2, false, 0},
      {"A0Z9az b<Home><CR>", "A0Z9az b", 7, false, 0},
      {"ab<Ins><CR>", "ab", 2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Outcome o = edit(c.script);
    EXPECT_EQ(o.line, c.line);
    EXPECT_EQ(o.cursor, c.cursor);
    EXPECT_EQ(o.insert, c.insert);
    EXPECT_EQ(o.bells, c.bells);
  }
}

TEST(LineEditor, Limit255) {
  const std::string full(255, 'a');
  struct Case {
    std::string script;
    std::string line;
    int bells;
  };
  // At 247 the next tab stop is 1 away (247 % 8 is 7), so the line ends at 248 and fits. Tab at
  // the start of a full line overwrites 8 characters, and 255 + 8 - 8 stays at 255.
  const Case cases[] = {
      {full + "b", full, 1},  // the 256th character
      {full + "<Right>", full, 1},
      {full + "<Home>b", std::string("b").append(full, 1), 0},  // overwriting does not grow
      {full + "<Home><Ins>b", full, 1},
      {std::string(250, 'a') + "<Tab>", std::string(250, 'a'), 1},  // 6 spaces would not fit
      {std::string(248, 'a') + "<Tab>", std::string(248, 'a'), 1},  // to 256: too long
      {std::string(247, 'a') + "<Tab>", std::string(248, 'a').replace(247, 1, " "), 0},
      {full + "<Home><Tab>", std::string(8, ' ') + full.substr(8), 0},
  };
  for (const Case& c : cases) {
    Outcome o = edit(c.script);
    // Shows only the script's tail, leaving out most of the filler letters. substr() throws when
    // its start lies beyond the end, so each script needs at least 250 characters; the shortest
    // here has 247 + 5 = 252.
    EXPECT_EQ(o.line, c.line) << c.script.substr(250);
    EXPECT_EQ(o.bells, c.bells) << c.script.substr(250);
  }
}

// Enter leaves the line in place for the caller to read, and the editor keeps no finished state,
// so a Break sent afterwards is still reported.
TEST(LineEditor, EnterAndBreak) {
  LineEditor e;
  for (const Key& k : keys("ab<Ins>")) e.apply(k);
  EditResult enter = e.apply(Key{KeyCode::Enter, 0});
  EXPECT_TRUE(enter.accepted);
  EXPECT_FALSE(enter.broke);
  EXPECT_EQ(e.line(), "ab");
  EXPECT_TRUE(e.apply(Key{KeyCode::Break, 0}).broke);
}

}  // namespace
}  // namespace vox
