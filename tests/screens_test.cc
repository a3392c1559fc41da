// The whole program at a real terminal, screen by screen: an interactive
// shell in a tmux pane of 80 x 25 starts the built program, keys go in as a
// sysop types them, and each screen is read back with its colours (in the PC
// palette's numbers) and compared with what should stand there. Every test
// has its own tmux server and directories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/value_text.h"
#include "tests/support/config_file.h"
#include "tests/support/program_harness.h"
#include "tests/support/tmux_harness.h"

namespace {

using voxtest::crlf;
using voxtest::Picture;
using voxtest::shellQuote;
using voxtest::TempDir;
using voxtest::Tmux;

/// The shell's prompt in the pane (its trailing blank cut, as captured).
const std::string kShellPrompt = "MARK$";

/// A VOXTALLY.CFG of these seven texts and element colours.
std::string config(const std::vector<std::string>& texts,
                   const std::vector<int>& colors = voxtest::kDefaultColors) {
  return voxtest::configFile(texts, colors);
}

/// A board: answer and list files in C:\WC\, reports to C:\OUT\.
const std::vector<std::string> kBoardTexts = {"C:\\WC\\", "C:\\WC\\", "C:\\OUT\\", ".ANS",
                                              ".LST",     ".SCR",     ".TXT"};

/// An interactive shell in a tmux pane, in directory cwd with drive C
/// mapped to drive; everything the pane shows is recorded.
class Shell {
 public:
  Shell()
      // The shell gives up after two minutes, should a test never end it.
      : tmux_("voxscreens",
              "cd " + shellQuote(cwd.path()) + " && exec timeout --foreground 120 env -u NO_COLOR" +
                  " VOXTALLY_DRIVE_C=" + shellQuote(drive.path()) + " HISTFILE=/dev/null PS1='" +
                  kShellPrompt + " ' bash --norc --noprofile") {
    tmux_.record(files_.file("raw"));
    ready_ = tmux_.waitRow(1, kShellPrompt);
  }

  TempDir cwd;    ///< the program's current directory
  TempDir drive;  ///< drive C

  /// True when the shell came up.
  bool ready() const { return ready_; }
  /// Type `command` at the shell and press Enter.
  void command(const std::string& command) {
    tmux_.type(command);
    tmux_.keys({"Enter"});
  }
  /// Start the program with `tail`; the terminal's modes go to `modes.before`.
  void start(const std::string& tail) {
    command("stty -g > " + shellQuote(files_.file("modes.before")) + "; " +
            voxtest::programInShell(VOXTALLY_BINARY) + (tail.empty() ? "" : " " + tail));
  }
  /// The terminal's modes as the shell has them now, after `start`'s.
  std::pair<std::string, std::string> modes() {
    command("stty -g > " + shellQuote(files_.file("modes.after")));
    voxtest::waitUntil([&] { return files_.exists("modes.after"); });
    voxtest::waitUntil([&] { return !files_.get("modes.after").empty(); });
    return {files_.get("modes.before"), files_.get("modes.after")};
  }
  /// Type `line` and press Enter, as at one of the program's prompts.
  void answer(const std::string& line) {
    if (!line.empty()) tmux_.type(line);
    tmux_.keys({"Enter"});
  }
  /// Press the tmux keys `keys`.
  void keys(std::initializer_list<std::string> keys) { tmux_.keys(keys); }

  /// Waits until the last rows of the print area with text in them, and any
  /// empty rows between them, read `lines`; a few seconds at most.
  bool waitEnd(const std::vector<std::string>& lines) {
    return voxtest::waitUntil([&] {
      std::vector<std::string> rows = tmux_.screen();
      rows.resize(24);
      while (!rows.empty() && rows.back().empty()) rows.pop_back();
      return rows.size() >= lines.size() &&
             std::equal(lines.begin(), lines.end(), rows.end() - lines.size());
    });
  }
  /// Waits until `row` reads `text`.
  bool waitRow(int row, const std::string& text) { return tmux_.waitRow(row, text); }
  /// The screen with its colours.
  Picture picture() { return tmux_.picture(); }
  /// Waits until the cursor stands at `column`, `row` (from 1), a few
  /// seconds at most: the terminal may show a text before the cursor move
  /// that follows it. Where the cursor is then, as "column,row".
  std::string cursorAt(int column, int row) {
    std::string want = std::to_string(column - 1) + "," + std::to_string(row - 1) + "\n";
    std::string seen;
    voxtest::waitUntil([&] { return (seen = tmux_.cursor()) == want; });
    int x = -1, y = -1;
    std::sscanf(seen.c_str(), "%d,%d", &x, &y);
    return std::to_string(x + 1) + "," + std::to_string(y + 1);
  }
  /// The screen as text with row numbers, for failure messages.
  std::string dump() {
    std::string out = "\n";
    std::vector<std::string> rows = tmux_.screen();
    for (size_t r = 0; r < rows.size(); ++r) out += std::to_string(r + 1) + "|" + rows[r] + "\n";
    return out;
  }

  /// The screen as it stood just before the program cleared it for the
  /// `clears`-th time: everything the pane showed until then, replayed in a
  /// fresh pane, once `shown` holds for it.
  Picture beforeClear(int clears, const std::function<bool(const Picture&)>& shown) {
    // Clearing erases rows 1 to 24 from the top, one after the other.
    const std::string clear = "\x1b[1;1H\x1b[2K\x1b[2;1H\x1b[2K";
    std::string raw;
    size_t cut = std::string::npos;
    voxtest::waitUntil([&] {
      raw = files_.get("raw");
      cut = 0;
      for (int i = 0; i < clears && cut != std::string::npos; ++i)
        cut = raw.find(clear, i == 0 ? 0 : cut + 1);
      return cut != std::string::npos;
    });
    files_.put("replay", raw.substr(0, cut == std::string::npos ? raw.size() : cut));
    Tmux replay("voxreplay",
                "stty -opost; cat " + shellQuote(files_.file("replay")) + "; sleep 60");
    Picture p = replay.picture();
    voxtest::waitUntil([&] {
      p = replay.picture();
      return shown(p);
    });
    return p;
  }

 private:
  TempDir files_;  // the recording and the terminal's modes
  Tmux tmux_;
  bool ready_ = false;
};

class Screens : public testing::Test {
 protected:
  void SetUp() override {
    if (!voxtest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

/// The setup menu's seven value rows: label (colour 14) and value (colour 15).
struct MenuRow {
  const char* label;
  std::string value;
};

std::vector<MenuRow> menuRows(const std::vector<std::string>& values) {
  static const char* kLabels[] = {"1. Default Path-Answer File: ", "2. Default Path-List File:   ",
                                  "3. Default Path-Output File: ", "4. Default Answer Extension: ",
                                  "5. Default List Extension:   ", "6. Default ANSI Extension:   ",
                                  "7. Default ASCII Extension:  "};
  std::vector<MenuRow> rows;
  for (size_t i = 0; i < 7; ++i) rows.push_back({kLabels[i], values[i]});
  return rows;
}

/// A line of a menu and its colour.
struct Note {
  std::string text;
  std::string ink;
};

/// The whole setup menu as drawn from row 1, its prompt waiting: `notes`
/// in place of its first empty row, and `below` under it.
void expectSetupMenu(Shell& sh, const std::vector<std::string>& values,
                     const std::vector<Note>& notes = {}, const std::vector<Note>& below = {}) {
  Picture p = sh.picture();
  int row = 1;
  if (notes.empty()) {
    EXPECT_EQ(p.text(row++), "");
  }
  for (const Note& note : notes) {
    EXPECT_EQ(p.text(row), note.text) << sh.dump();
    EXPECT_EQ(p.ink(row++, note.text), note.ink) << note.text;
  }
  EXPECT_EQ(p.text(row), "Setup Menu for Voxtally");
  EXPECT_EQ(p.ink(row++, "Setup Menu for Voxtally"), "12");
  EXPECT_EQ(p.text(row++), "");
  for (const MenuRow& m : menuRows(values)) {
    EXPECT_EQ(p.text(row), m.label + m.value) << sh.dump();
    EXPECT_EQ(p.ink(row, m.label), "14") << m.label;
    EXPECT_EQ(p.find(row, m.value), 30) << m.label;  // values start in column 30
    EXPECT_EQ(p.ink(row, m.value), "15") << m.label;
    ++row;
  }
  EXPECT_EQ(p.ink(row++, "8. Set Up Output Colors"), "14");
  EXPECT_EQ(p.ink(row++, "0. Done"), "14");
  for (const Note& note : below) {
    EXPECT_EQ(p.text(row), note.text) << sh.dump();
    EXPECT_EQ(p.ink(row++, note.text), note.ink) << note.text;
  }
  EXPECT_EQ(p.text(row), "Your Choice?");
  EXPECT_EQ(p.ink(row, "Your Choice?"), "15");
  const std::string at = "14," + std::to_string(row);
  EXPECT_EQ(sh.cursorAt(14, row), at);  // behind "Your Choice? "
  for (int r = row + 1; r <= 25; ++r) EXPECT_EQ(p.text(r), "") << r;
}

/// The colours menu's preview and change list from row 1, each piece in the
/// colour of its element (`colors`, elements 1 to 7).
void expectColorsMenu(Shell& sh, const std::vector<int>& colors) {
  Picture p = sh.picture();
  auto c = [&](int element) { return std::to_string(colors[element - 1]); };
  const std::string today = vox::todayText();
  const std::vector<std::string> rows = {
      "Colors for VOXTALLY ANSI output:",
      "File: QUES1.ANS   Answered by: 18   As of: " + today,
      "                Courtesy of Voxtally by Brightwell Software",
      "",
      "Which came first: the chicken or the egg?",
      "     8  44.4% [A] - The chicken came first.",
      "     7  38.8% [B] - The egg came first.",
      "     1   5.5% [C] - They both came at the same time.",
      "     2  11.1% [D] - Other than you, who cares?",
      "",
      "Change:",
      "1) File, Answered By, Date labels",
      "2) Filename, Number of People Answered, Date",
      "3) Program credit line",
      "4) Question",
      "5) Number Answered column",
      "6) Percent Answered column",
      "7) Answer",
      "0) Done",
      "Your Choice?",
  };
  for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(p.text(r + 1), rows[r]) << sh.dump();
  struct Piece {
    int row;
    std::string text;
    std::string ink;
  };
  const Piece pieces[] = {
      {1, rows[0], "15"},
      {2, "File: ", c(1)},
      {2, "QUES1.ANS", c(2)},
      {2, "Answered by: ", c(1)},
      {2, "18", c(2)},
      {2, "As of: ", c(1)},
      {2, today, c(2)},
      {3, "Courtesy of Voxtally by Brightwell Software", c(3)},
      {5, rows[4], c(4)},
      {6, "     8  ", c(5)},
      {6, "44.4% ", c(6)},
      {6, "[A] - The chicken came first.", c(7)},
      {8, " 5.5% ", c(6)},
      {9, "[D] - Other than you, who cares?", c(7)},
      {11, "Change:", "15"},
      {19, "0) Done", "15"},
      {20, "Your Choice?", "15"},
  };
  for (const Piece& piece : pieces)
    EXPECT_EQ(p.ink(piece.row, piece.text), piece.ink) << "row " << piece.row << ": " << piece.text;
}

TEST_F(Screens, FirstStartSetsUpAndSaves) {
  Shell sh;
  ASSERT_TRUE(sh.ready()) << sh.dump();
  sh.start("");
  ASSERT_TRUE(sh.waitEnd({"8. Set Up Output Colors", "0. Done", "Your Choice?"})) << sh.dump();

  // What stood on the screen for the moment before the setup menu cleared
  // it: the banner; the message stands at the top of the menu.
  const std::string message =
      "Can't find VOXTALLY.CFG... (maybe doesn't exist?) sending you to Setup...";
  Picture moment = sh.beforeClear(2, [&](const Picture& p) { return p.text(5) != ""; });
  const std::vector<std::string> banner = {
      "┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼", "┼         VOXTALLY v. 2.0          ┼",
      "┼   Compiles statistics based on   ┼", "┼ Wildcat v. 2 or 3 Questionnaires ┼",
      "┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼"};
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(moment.text(r), banner[r - 1]);
    EXPECT_EQ(moment.ink(r, banner[r - 1]), "11") << r;
  }
  for (int r = 6; r <= 25; ++r) EXPECT_EQ(moment.text(r), "") << r;
  const std::vector<Note> notes = {
      {message, "12"}, {sh.cwd.file("VOXTALLY.CFG") + ": No such file or directory", "12"}};

  std::vector<std::string> values = {"Current Directory",
                                     "Current Directory",
                                     "Current Directory",
                                     ".ANS",
                                     ".LST",
                                     ".SCR",
                                     ".TXT"};
  expectSetupMenu(sh, values, notes);

  sh.answer("1");
  ASSERT_TRUE(sh.waitEnd({"Your Choice? 1", "New default path to find Wildcat's answer files?",
                          "(. for current directory, Enter for no change)"}))
      << sh.dump();
  EXPECT_EQ(sh.cursorAt(1, 17), "1,17");
  // Taken, with a warning under the menu: the directory is not there yet.
  sh.answer("C:\\BBS");
  const Note missing = {"C:\\BBS\\ (" + sh.drive.file("BBS") + ") does not exist", "6"};
  ASSERT_TRUE(sh.waitEnd({"0. Done", missing.text, "Your Choice?"})) << sh.dump();
  values[0] = "C:\\BBS\\";
  expectSetupMenu(sh, values, notes, {missing});

  sh.answer("4");
  const std::string question = "New default extension for answer files? (Enter for no change)";
  ASSERT_TRUE(sh.waitEnd({"Your Choice? 4", question})) << sh.dump();
  sh.answer("ABCD");
  ASSERT_TRUE(
      sh.waitEnd({question, "ABCD", "Extensions can not be more than three characters.", question}))
      << sh.dump();
  EXPECT_EQ(sh.picture().ink(18, "Extensions can not be more than three characters."), "15");
  EXPECT_EQ(sh.picture().ink(19, question), "14");
  // A dot typed is the extension's own.
  sh.answer(".TXT");
  ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();
  values[3] = ".TXT";
  expectSetupMenu(sh, values, notes);

  sh.answer("8");
  ASSERT_TRUE(sh.waitEnd({"7) Answer", "0) Done", "Your Choice?"})) << sh.dump();
  expectColorsMenu(sh, voxtest::kDefaultColors);
  sh.answer("4");
  ASSERT_TRUE(sh.waitEnd({"13. Lt Purple 14. Yellow    15. White", "Your Choice?"})) << sh.dump();
  sh.answer("9");
  ASSERT_TRUE(sh.waitEnd({"7) Answer", "0) Done", "Your Choice?"})) << sh.dump();
  expectColorsMenu(sh, {14, 15, 10, 9, 13, 12, 11});  // the question now in light blue

  sh.answer("0");
  ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();
  expectSetupMenu(sh, values, notes);
  sh.answer("0");
  ASSERT_TRUE(sh.waitEnd({"Your Choice? 0", "Save VOXTALLY.CFG? ([Y],n)"})) << sh.dump();
  EXPECT_EQ(sh.cursorAt(28, 15), "28,15");  // the answer goes on the same row
  sh.answer("y");
  ASSERT_TRUE(sh.waitEnd({"Save VOXTALLY.CFG? ([Y],n) y",
                          "Saving VOXTALLY.CFG in current directory... done!", "", kShellPrompt}))
      << sh.dump();
  Picture end = sh.picture();
  EXPECT_EQ(end.ink(16, "Saving VOXTALLY.CFG in current directory... done!"), "12");
  EXPECT_EQ(end.ink(18, kShellPrompt), "default on default");

  EXPECT_EQ(
      sh.cwd.get("VOXTALLY.CFG"),
      config({"C:\\BBS\\", "", "", ".TXT", ".LST", ".SCR", ".TXT"}, {14, 15, 10, 9, 13, 12, 11}));
  // Element 4: its code line and its number line.
  EXPECT_NE(sh.cwd.get("VOXTALLY.CFG").find("\r\n\x1b[1;34m\r\n 9 \r\n"), std::string::npos);
}

TEST_F(Screens, RunWithAnEmptyTail) {
  Shell sh;
  ASSERT_TRUE(sh.ready()) << sh.dump();
  sh.cwd.put("VOXTALLY.CFG", config(kBoardTexts));
  sh.drive.put("WC/SURVEY.ANS", crlf({"-----", "     1:    [A] - Yes", "     1:    [B] - No"}));
  sh.drive.put("WC/SURVEY.LST", crlf({"1. Well?"}));
  sh.drive.put("OUT/.keep", "");
  sh.start("");
  const std::string answerDefaults = "Default extension: .ANS  Default path: C:\\WC\\";
  ASSERT_TRUE(sh.waitEnd({"Answer Filename:", answerDefaults})) << sh.dump();

  // The banner, the usage text and the first prompt, from the top.
  Picture p = sh.picture();
  const std::vector<std::pair<std::string, std::string>> top = {
      {"┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼", "11"},
      {"┼         VOXTALLY v. 2.0          ┼", "11"},
      {"┼   Compiles statistics based on   ┼", "11"},
      {"┼ Wildcat v. 2 or 3 Questionnaires ┼", "11"},
      {"┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼", "11"},
      {"", ""},
      {"A=: Answer Filename (Uses default path unless path is included)", "15"},
      {"Q=: Question List from Asksmith (Uses default path unless path is included)", "15"},
      {"+=: Outputs Questionnaire Results to specified ANSI file", "15"},
      {"-=: Outputs Questionnaire Results to specified ASCII file", "15"},
      {" S: Program Setup", "15"},
      {"Any files not supplied on the command line will be requested, but will", "15"},
      {"require their complete path unless in the current directory.", "15"},
      {"Enter on a blank line will exit the program when entering filenames.", "15"},
      {"", ""},
      {"Answer Filename:", "10"},
      {answerDefaults, "10"},
  };
  for (size_t r = 0; r < top.size(); ++r) {
    EXPECT_EQ(p.text(r + 1), top[r].first) << sh.dump();
    if (!top[r].first.empty()) {
      EXPECT_EQ(p.ink(r + 1, top[r].first), top[r].second) << r + 1;
    }
  }
  EXPECT_EQ(sh.cursorAt(1, 18), "1,18");

  sh.answer("QUESTIONS");
  const std::string kRule =
      "QUESTIONS is over 8 characters: a DOS name has at most 8 between \\, : and .";
  ASSERT_TRUE(sh.waitEnd(
      {"QUESTIONS", "Error in Filename QUESTIONS!", kRule, "Answer Filename:", answerDefaults}))
      << sh.dump();
  p = sh.picture();
  EXPECT_EQ(p.ink(18, "QUESTIONS"), "14");
  EXPECT_EQ(p.ink(19, "Error in Filename QUESTIONS!"), "13");
  EXPECT_EQ(p.ink(20, kRule), "13");  // the rule the name broke
  sh.answer("SURVEY");
  ASSERT_TRUE(sh.waitEnd(
      {"SURVEY", "Question Filename:", "Default extension: .LST  Default path: C:\\WC\\"}))
      << sh.dump();
  sh.answer("SURVEY");
  const std::string kind = "Output to:  (A)NSI file or AS(C)II file?";
  ASSERT_TRUE(sh.waitEnd({"SURVEY", kind})) << sh.dump();
  EXPECT_EQ(sh.cursorAt(42, 24), "42,24");  // the answer goes behind the question
  sh.answer("X");
  ASSERT_TRUE(sh.waitEnd({kind + " X", kind})) << sh.dump();
  p = sh.picture();
  EXPECT_EQ(p.ink(23, kind), "10");
  EXPECT_EQ(p.ink(23, "X"), "14");
  sh.answer("A");
  ASSERT_TRUE(sh.waitEnd(
      {kind + " A", "Output Filename:", "Default extension: .SCR  Default path: C:\\OUT\\"}))
      << sh.dump();
  sh.answer("SURVEY");
  ASSERT_TRUE(sh.waitEnd({"SURVEY", "", "Working...", "Loading answer file C:\\WC\\SURVEY.ANS",
                          "Now loading question file C:\\WC\\SURVEY.LST",
                          "Done compiling results, now outputting C:\\OUT\\SURVEY.SCR... DONE.", "",
                          kShellPrompt}))
      << sh.dump();
  EXPECT_TRUE(sh.drive.exists("OUT/SURVEY.SCR"));

  // The program's last row is the blank one; the shell's prompt follows it
  // in the terminal's own colours.
  p = sh.picture();
  struct Piece {
    int row;
    const char* text;
    const char* ink;
  };
  const Piece pieces[] = {
      {19, "Working...", "12"},
      {20, "Loading answer file ", "15"},
      {20, "C:\\WC\\SURVEY.ANS", "14"},
      {21, "Now loading question file ", "15"},
      {21, "C:\\WC\\SURVEY.LST", "14"},
      {22, "Done compiling results, now outputting ", "15"},
      {22, "C:\\OUT\\SURVEY.SCR... DONE.", "14"},
      {24, "MARK$", "default on default"},
  };
  for (const Piece& piece : pieces)
    EXPECT_EQ(p.ink(piece.row, piece.text), piece.ink) << piece.text << sh.dump();
  EXPECT_EQ(sh.cursorAt(7, 24), "7,24");
  EXPECT_EQ(p.text(25), "");

  // The terminal is the shell's again: its modes, and all 25 rows scroll.
  auto [before, after] = sh.modes();
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(after, before);
  sh.command("seq 30");
  EXPECT_TRUE(sh.waitRow(24, "30")) << sh.dump();
  EXPECT_EQ(sh.picture().text(25), kShellPrompt);
}

TEST_F(Screens, ColourSelectionAndRefusals) {
  Shell sh;
  ASSERT_TRUE(sh.ready()) << sh.dump();
  sh.cwd.put("VOXTALLY.CFG", config(kBoardTexts));
  sh.start("S");
  ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();
  sh.answer("8");
  ASSERT_TRUE(sh.waitEnd({"0) Done", "Your Choice?"})) << sh.dump();
  sh.answer("8");
  ASSERT_TRUE(sh.waitEnd({"Your Choice? 8", "1 through 7, please.", "Your Choice?"})) << sh.dump();
  EXPECT_EQ(sh.picture().ink(21, "1 through 7, please."), "15");

  sh.answer("4");
  ASSERT_TRUE(sh.waitEnd(
      {"Your Choice? 4", "New color for Question?", "Color Selection:",
       " 1. Dk Blue    2. Dk Green   3. Dk Cyan", " 4. Dk Brown   5. Dk Purple  6. Brown",
       " 7. Lt Gray    8. Dk Gray    9. Lt Blue", "10. Lt Green  11. Lt Cyan   12. Lt Red",
       "13. Lt Purple 14. Yellow    15. White", "Your Choice?"}))
      << sh.dump();
  // The screen scrolled: the list stands on rows 19 to 23.
  Picture p = sh.picture();
  EXPECT_EQ(p.ink(17, "New color for Question?"), "14");
  EXPECT_EQ(p.ink(18, "Color Selection:"), "15");
  static const char* kEntries[] = {
      "",           " 1. Dk Blue",   " 2. Dk Green", " 3. Dk Cyan", " 4. Dk Brown", " 5. Dk Purple",
      " 6. Brown",  " 7. Lt Gray",   " 8. Dk Gray",  " 9. Lt Blue", "10. Lt Green", "11. Lt Cyan",
      "12. Lt Red", "13. Lt Purple", "14. Yellow",   "15. White"};
  for (int n = 1; n <= 15; ++n) {
    int row = 19 + (n - 1) / 3;
    int column = 1 + 14 * ((n - 1) % 3);
    EXPECT_EQ(p.find(row, kEntries[n]), column) << kEntries[n];
    EXPECT_EQ(p.ink(row, kEntries[n]), std::to_string(n)) << kEntries[n];
  }
  EXPECT_EQ(p.ink(24, "Your Choice?"), "15");
  EXPECT_EQ(sh.cursorAt(14, 24), "14,24");

  sh.answer("16");
  ASSERT_TRUE(sh.waitEnd({"13. Lt Purple 14. Yellow    15. White", "Your Choice? 16",
                          "1 through 15, please.", "Your Choice?"}))
      << sh.dump();
  EXPECT_EQ(sh.picture().ink(23, "1 through 15, please."), "15");
  sh.answer("7");
  ASSERT_TRUE(sh.waitEnd({"0) Done", "Your Choice?"})) << sh.dump();
  expectColorsMenu(sh, {14, 15, 10, 7, 13, 12, 11});

  // Ctrl-C at the prompt: "*Break*" where the cursor was, the shell below.
  sh.keys({"C-c"});
  ASSERT_TRUE(sh.waitEnd({"0) Done", "Your Choice? *Break*", kShellPrompt})) << sh.dump();
  EXPECT_EQ(sh.picture().ink(21, kShellPrompt), "default on default");
  EXPECT_EQ(sh.cwd.get("VOXTALLY.CFG"), config(kBoardTexts));
}

TEST_F(Screens, WithoutColoursTheColoursMenuStillShowsThem) {
  // NO_COLOR: the preview and the colour choices are the one content that
  // is colour, and keep it; every other text is in the terminal's colours.
  Shell sh;
  ASSERT_TRUE(sh.ready()) << sh.dump();
  sh.cwd.put("VOXTALLY.CFG", config(kBoardTexts));
  sh.command("NO_COLOR=1 " + voxtest::programInShell(VOXTALLY_BINARY) + " S");
  ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();
  EXPECT_EQ(sh.picture().ink(2, "Setup Menu for Voxtally"), "default on default");
  sh.answer("8");
  ASSERT_TRUE(sh.waitEnd({"0) Done", "Your Choice?"})) << sh.dump();
  Picture menu = sh.picture();
  EXPECT_EQ(menu.ink(1, "Colors for VOXTALLY ANSI output:"), "default on default");
  EXPECT_EQ(menu.ink(2, "File: "), "14");
  EXPECT_EQ(menu.ink(2, "QUES1.ANS"), "15");
  EXPECT_EQ(menu.ink(3, "Courtesy of Voxtally"), "10");
  EXPECT_EQ(menu.ink(6, "     8  "), "13");
  EXPECT_EQ(menu.ink(6, "44.4%"), "12");
  EXPECT_EQ(menu.ink(6, "[A] - The chicken came first."), "11");
  EXPECT_EQ(menu.ink(11, "Change:"), "default on default");
  EXPECT_EQ(menu.ink(19, "0) Done"), "default on default");
  sh.answer("4");
  ASSERT_TRUE(sh.waitEnd({"13. Lt Purple 14. Yellow    15. White", "Your Choice?"})) << sh.dump();
  Picture choices = sh.picture();
  EXPECT_EQ(choices.ink(17, "New color for Question?"), "default on default");
  EXPECT_EQ(choices.ink(18, "Color Selection:"), "default on default");
  EXPECT_EQ(choices.ink(19, " 1. Dk Blue"), "1");
  EXPECT_EQ(choices.ink(21, " 8. Dk Gray"), "8");
  EXPECT_EQ(choices.ink(23, "15. White"), "15");
  EXPECT_EQ(choices.ink(24, "Your Choice?"), "default on default");
}

TEST_F(Screens, ScrollingLeavesRow25Alone) {
  Shell sh;
  ASSERT_TRUE(sh.ready()) << sh.dump();
  sh.cwd.put("VOXTALLY.CFG", config(kBoardTexts));
  sh.command("printf '\\033[25;1Hrow 25\\033[H'");
  ASSERT_TRUE(sh.waitRow(25, "row 25")) << sh.dump();
  sh.start("S");
  ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();

  // Ten refused choices: 33 rows in all, so nine have scrolled away.
  std::vector<std::string> rows = {"", "Setup Menu for Voxtally", ""};
  for (const MenuRow& m : menuRows(kBoardTexts)) rows.push_back(m.label + m.value);
  rows.push_back("8. Set Up Output Colors");
  rows.push_back("0. Done");
  for (int choice = 9; choice <= 18; ++choice) {
    sh.answer(std::to_string(choice));
    rows.push_back("Your Choice? " + std::to_string(choice));
    rows.push_back("Please use a number from 1 to 8.");
    ASSERT_TRUE(sh.waitEnd({rows.end()[-2], rows.end()[-1], "Your Choice?"})) << sh.dump();
  }
  rows.push_back("Your Choice?");
  rows.erase(rows.begin(), rows.end() - 24);
  rows.push_back("row 25");

  Picture p = sh.picture();
  EXPECT_EQ(p.texts(), rows) << sh.dump();
  EXPECT_EQ(sh.cursorAt(14, 24), "14,24");
  // The rows keep their colours as they move up.
  EXPECT_EQ(p.ink(1, "7. Default ASCII Extension:  "), "14");
  EXPECT_EQ(p.ink(1, ".TXT"), "15");
  EXPECT_EQ(p.ink(2, "8. Set Up Output Colors"), "14");
  for (int r = 5; r <= 23; r += 2) EXPECT_EQ(p.ink(r, "Please use a number from 1 to 8."), "15");
  EXPECT_EQ(p.ink(25, "row 25"), "default on default");

  sh.answer("0");
  ASSERT_TRUE(sh.waitEnd({"Your Choice? 0", "Save VOXTALLY.CFG? ([Y],n)"})) << sh.dump();
  sh.answer("n");
  ASSERT_TRUE(sh.waitEnd({"Save VOXTALLY.CFG? ([Y],n) n", "Changes aborted...", kShellPrompt}))
      << sh.dump();
  p = sh.picture();
  EXPECT_EQ(p.ink(23, "Changes aborted..."), "15");
  EXPECT_EQ(p.ink(24, kShellPrompt), "default on default");
  // Once the program has ended, nothing stale stands below its last line.
  EXPECT_EQ(p.text(25), "");
}

TEST_F(Screens, FailureLineGoesToStandardErrorNotTheScreen) {
  // Standard error into a file: the line is there, the screen as always,
  // with the host's reason under the possibilities. Then standard error on
  // the screen's own terminal: nothing more is shown.
  for (bool toFile : {true, false}) {
    Shell sh;
    ASSERT_TRUE(sh.ready()) << sh.dump();
    sh.cwd.put("VOXTALLY.CFG", config(kBoardTexts));
    sh.drive.put("WC/SURVEY.LST", crlf({"1. Well?"}));
    std::string err = sh.cwd.file("err.txt");
    sh.start("A=NONE Q=SURVEY +=SURVEY" + (toFile ? " 2>" + shellQuote(err) : ""));
    const std::string reason = sh.drive.file("WC/NONE.ANS") + ": No such file or directory";
    ASSERT_TRUE(sh.waitEnd(
        {"Loading answer file C:\\WC\\NONE.ANS", "Error opening C:\\WC\\NONE.ANS.",
         "Possibilities:  File doesn't exist or bad pathname.", reason, "", kShellPrompt}))
        << sh.dump();
    EXPECT_EQ(sh.picture().ink(22, reason), "14") << sh.dump();
    if (toFile) {
      EXPECT_EQ(voxtest::readFile(err),
                "voxtally: Error opening C:\\WC\\NONE.ANS. Possibilities:  File doesn't exist or "
                "bad pathname. (" +
                    sh.drive.file("WC/NONE.ANS") + ": No such file or directory)\n");
    }
  }
}

TEST_F(Screens, UnmappedDriveIsToldOnTheScreen) {
  // At the terminal standard error is the screen, so the screen says it:
  // the file exists, its drive is what is missing.
  Shell sh;
  ASSERT_TRUE(sh.ready()) << sh.dump();
  sh.cwd.put("VOXTALLY.CFG", config(kBoardTexts));
  sh.drive.put("WC/SURVEY.ANS", crlf({"-----", "     1:    [A] - Yes"}));
  sh.command("env -u VOXTALLY_DRIVE_C " + voxtest::programInShell(VOXTALLY_BINARY) +
             " A=SURVEY Q=SURVEY +=SURVEY");
  ASSERT_TRUE(
      sh.waitEnd({"Loading answer file C:\\WC\\SURVEY.ANS", "Error opening C:\\WC\\SURVEY.ANS.",
                  "Possibilities:  File doesn't exist or bad pathname.",
                  "Drive C: is not mapped: VOXTALLY_DRIVE_C is not set", "", kShellPrompt}))
      << sh.dump();
  // In the colour of the message above it.
  Picture p = sh.picture();
  int row = 1;
  while (row < 24 && p.find(row, "Drive C:") == 0) ++row;
  EXPECT_EQ(p.ink(row, "Drive C: is not mapped"), "14") << sh.dump();
}

/// `text` as the screen's rows show it: cut every 80 columns, trailing
/// blanks cut.
std::vector<std::string> rowsOf(const std::string& text) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < text.size(); at += 80) {
    std::string row = text.substr(at, 80);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

/// The rows `lines` take, one after the other.
std::vector<std::string> rowsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& line : lines)
    for (const std::string& row : rowsOf(line)) rows.push_back(row);
  return rows;
}

TEST_F(Screens, WarningsStandOnTheScreenOnceInBrown) {
  // A word of the command line that is ignored, an answer file cut by an
  // end mark, answer lines that count nowhere: standard error is the
  // screen's own terminal, so the screen says each, once: the word before
  // the first name, the readers' findings after the run's last line.
  Shell sh;
  ASSERT_TRUE(sh.ready()) << sh.dump();
  sh.cwd.put("VOXTALLY.CFG", config(kBoardTexts));
  const std::string counted =
      crlf({"-----", "     1:    [A] - Yes", "     3:   [96] - 9600", "     3:   [96] - 9600"});
  const std::string cut = crlf({"-----", "     1:    [B] - No"});
  sh.drive.put("WC/SURVEY.ANS", counted + "\x1a" + cut);
  sh.drive.put("WC/SURVEY.LST", crlf({"1. Well?"}));
  sh.drive.put("OUT/.keep", "");
  sh.start("A=SURVEY Q=SURVEY -=SURVEY F=NEWUSER");
  const std::vector<std::string> word = voxtest::warningRows(
      "the command-line word F=NEWUSER was ignored: it holds none of the keys A=, Q=, += and -=");
  std::vector<std::string> found =
      voxtest::warningRows("C:\\WC\\SURVEY.ANS ends at a Ctrl-Z (end mark) at byte offset " +
                           std::to_string(counted.size()) + ": the " + std::to_string(cut.size()) +
                           " bytes after it were not read (tr -d '\\032' removes end marks)");
  for (const std::string& row : voxtest::warningRows(
           "C:\\WC\\SURVEY.ANS: 2 lines shaped like answers were not counted; the first is "
           "line 3, because its answer [96] is no number 1 to 26"))
    found.push_back(row);
  std::vector<std::string> end = {
      "Done compiling results, now outputting C:\\OUT\\SURVEY.TXT... DONE."};
  end.insert(end.end(), found.begin(), found.end());
  end.insert(end.end(), {"", kShellPrompt});
  ASSERT_TRUE(sh.waitEnd(end)) << sh.dump();
  Picture p = sh.picture();
  const std::vector<std::string> rows = p.texts();
  auto rowOf = [&](const std::string& text) {
    return static_cast<int>(std::find(rows.begin(), rows.end(), text) - rows.begin()) + 1;
  };
  const int wordRow = rowOf(word[0]);
  ASSERT_LT(wordRow, 25) << sh.dump();
  EXPECT_EQ(p.text(wordRow + 1), word[1]);
  EXPECT_EQ(p.text(wordRow + 2), "Answer Filename: C:\\WC\\SURVEY.ANS");
  EXPECT_EQ(p.ink(wordRow, word[0]), "6");
  const int foundRow = rowOf(found[0]);
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_EQ(p.ink(foundRow + static_cast<int>(i), found[i]), "6") << found[i];
  // Nothing of standard error broke into the screen, and nothing came twice.
  for (const std::string& row : rows) EXPECT_EQ(row.find("voxtally:"), std::string::npos) << row;
  EXPECT_EQ(std::count(rows.begin(), rows.end(), found[0]), 1);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), word[0]), 1);
}

TEST_F(Screens, SetupEntriesAreCheckedAndSayWhatTheyStandFor) {
  Shell sh;
  ASSERT_TRUE(sh.ready()) << sh.dump();
  sh.cwd.put("VOXTALLY.CFG", config(kBoardTexts));
  sh.drive.put("OUT/.keep", "");
  sh.start("S");
  ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();
  const std::string question = "New default path to output VOXTALLY files?";
  // A host path: the DOS name that the drive in force gives it.
  sh.answer("3");
  ASSERT_TRUE(sh.waitEnd({question, "(. for current directory, Enter for no change)"}))
      << sh.dump();
  const std::string host = sh.drive.file("OUT");
  sh.answer(host);
  const std::string hint = host + " is C:\\OUT\\ here: type C:\\OUT\\";
  ASSERT_TRUE(sh.waitEnd(rowsOf(std::vector<std::string>{
      host, hint, question, "(. for current directory, Enter for no change)"})))
      << sh.dump();
  sh.answer("C:\\OUT");
  const std::string shown = "C:\\OUT\\ is " + host;
  ASSERT_TRUE(sh.waitEnd(rowsOf(std::vector<std::string>{"0. Done", shown, "Your Choice?"})))
      << sh.dump();
  std::vector<std::string> values = {"C:\\WC\\", "C:\\WC\\", "C:\\OUT\\", ".ANS",
                                     ".LST",     ".SCR",     ".TXT"};
  expectSetupMenu(sh, values, {}, {{shown, "15"}});
  // An unmapped drive, a missing directory: taken, with one warning line
  // under the menu, once.
  const struct {
    std::string typed;
    std::string value;
    std::string warning;
  } cases[] = {
      {"D:\\OUT", "D:\\OUT\\", "Drive D: is not mapped: VOXTALLY_DRIVE_D is not set"},
      {"C:\\NOWHERE", "C:\\NOWHERE\\",
       "C:\\NOWHERE\\ (" + sh.drive.file("NOWHERE") + ") does not exist"},
  };
  for (const auto& c : cases) {
    sh.answer("3");
    ASSERT_TRUE(sh.waitEnd({question, "(. for current directory, Enter for no change)"}))
        << sh.dump();
    sh.answer(c.typed);
    ASSERT_TRUE(sh.waitEnd(rowsOf(std::vector<std::string>{"0. Done", c.warning, "Your Choice?"})))
        << sh.dump();
    values[2] = c.value;
    if (c.warning.size() <= 80) expectSetupMenu(sh, values, {}, {{c.warning, "6"}});
  }
  sh.answer("7");
  ASSERT_TRUE(sh.waitEnd(
      {"Your Choice? 7", "New default extension for ASCII files outputted? (Enter for no change)"}))
      << sh.dump();
  sh.answer(".TEXT");
  ASSERT_TRUE(
      sh.waitEnd({".TEXT", "Extensions can not be more than three characters.",
                  "New default extension for ASCII files outputted? (Enter for no change)"}))
      << sh.dump();
  sh.answer(".ASC");
  ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();
  values[6] = ".ASC";
  expectSetupMenu(sh, values);  // the warning was shown once
  sh.answer("0");
  ASSERT_TRUE(sh.waitEnd({"Your Choice? 0", "Save VOXTALLY.CFG? ([Y],n)"})) << sh.dump();
  sh.answer("n");
  ASSERT_TRUE(sh.waitEnd({"Changes aborted...", kShellPrompt})) << sh.dump();
}

TEST_F(Screens, DamagedConfigurationSaysWhyAboveTheMenus) {
  // Cut to 20 lines: the message and the reason with the file's host path
  // stay above the setup menu while it is used.
  {
    Shell sh;
    ASSERT_TRUE(sh.ready()) << sh.dump();
    std::string full = config(kBoardTexts);
    sh.cwd.put("VOXTALLY.CFG", full.substr(0, full.size() - 6));
    sh.start("A=SURVEY Q=SURVEY -=SURVEY");
    ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();
    const std::vector<std::string> top = rowsOf(std::vector<std::string>{
        "Uncorrectable Error in VOXTALLY.CFG... (perhaps old version?) sending you to Setup...",
        sh.cwd.file("VOXTALLY.CFG") +
            ": it ends after line 20: line 21, the colour number of the answer, is missing"});
    std::vector<Note> notes;
    for (const std::string& row : top) notes.push_back({row, "12"});
    const std::vector<std::string> defaults = {"Current Directory",
                                               "Current Directory",
                                               "Current Directory",
                                               ".ANS",
                                               ".LST",
                                               ".SCR",
                                               ".TXT"};
    expectSetupMenu(sh, defaults, notes);
    sh.answer("5");
    ASSERT_TRUE(
        sh.waitEnd({"New default extension for Asksmith list files? (Enter for no change)"}))
        << sh.dump();
    sh.answer("");
    ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();
    expectSetupMenu(sh, defaults, notes);  // drawn anew, still there
    sh.answer("0");
    sh.answer("n");
    ASSERT_TRUE(sh.waitEnd({"Changes aborted...", kShellPrompt})) << sh.dump();
  }
  // Line 15 holds 99: the colours menu opens, says which line held what,
  // and shows the question in its default colour.
  Shell sh;
  ASSERT_TRUE(sh.ready()) << sh.dump();
  sh.cwd.put("VOXTALLY.CFG", config(kBoardTexts, {14, 15, 10, 99, 13, 12, 11}));
  sh.start("S");
  ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();
  const std::vector<std::string> warning = voxtest::warningRows(
      "VOXTALLY.CFG line 15, the colour number of the question, holds 99 and no colour 0 to 31: "
      "colour 15 (its default) is used until the colours menu sets one");
  Picture p = sh.picture();
  for (std::size_t i = 0; i < warning.size(); ++i) {
    EXPECT_EQ(p.text(static_cast<int>(i) + 1), warning[i]) << sh.dump();
    EXPECT_EQ(p.ink(static_cast<int>(i) + 1, warning[i]), "6");
  }
  sh.answer("8");
  ASSERT_TRUE(sh.waitEnd({"7) Answer", "0) Done", "Your Choice?"})) << sh.dump();
  p = sh.picture();
  const int title = static_cast<int>(warning.size()) + 1;
  EXPECT_EQ(p.text(1), warning[0]) << sh.dump();
  EXPECT_EQ(p.text(title), "Colors for VOXTALLY ANSI output:") << sh.dump();
  EXPECT_EQ(p.ink(title + 4, "Which came first: the chicken or the egg?"), "15");
  sh.answer("0");
  ASSERT_TRUE(sh.waitEnd({"0. Done", "Your Choice?"})) << sh.dump();
  sh.answer("0");
  sh.answer("n");
  ASSERT_TRUE(sh.waitEnd({"Changes aborted...", kShellPrompt})) << sh.dump();
}

}  // namespace
