// The interactive console in a real terminal: the console driver runs in a
// detached tmux session of 80 x 25; keys go in with send-keys and the screen
// comes back with capture-pane. Each test has its own tmux server (-L) and
// directory, and stops its server at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_harness.h"

namespace fs = std::filesystem;

namespace {

using voxtest::haveTmux;
using voxtest::readFile;
using voxtest::shellQuote;

// One detached tmux session running the console driver.
class Session {
 public:
  // `env` goes in front of the driver's command line ("NO_COLOR=1");
  // `setup` is shell run in the pane before it.
  Session(const std::string& args = "", const std::string& env = "", const std::string& setup = ":")
      : dir_(scratch_.path()), tmux_("voxterm", script(dir_, args, env, setup)) {
    tmux_.record((dir_ / "raw").string());
  }

  // send-keys with each of `keys` as one argument (tmux key names or text).
  void keys(std::initializer_list<std::string> keys) { tmux_.keys(keys); }
  // Literal text.
  void type(const std::string& text) { tmux_.type(text); }

  // The screen's 25 rows, trailing blanks cut; `escapes` keeps the colours.
  std::vector<std::string> screen(bool escapes = false) { return tmux_.screen(escapes); }
  // Waits until `row` (1-based) of the screen reads `text`, a few seconds at most.
  bool waitRow(int row, const std::string& text) { return tmux_.waitRow(row, text); }
  // Waits until the driver has exited; its status, or -1.
  int waitExit() {
    if (!waitUntil([&] { return fs::exists(dir_ / "status"); })) return -1;
    return std::stoi(readFile(dir_ / "status"));
  }
  // The driver's process id.
  pid_t driverPid() {
    waitUntil([&] { return !readFile(dir_ / "pid").empty(); });
    return static_cast<pid_t>(std::stol(readFile(dir_ / "pid")));
  }
  // The modes before and after the driver ran.
  std::string modesBefore() { return readFile(dir_ / "before"); }
  std::string modesAfter() { return readFile(dir_ / "after"); }
  // Bells the driver has sent so far.
  int bells() {
    std::string raw = readFile(dir_ / "raw");
    return static_cast<int>(std::count(raw.begin(), raw.end(), '\a'));
  }
  // Everything the driver sent to the terminal.
  std::string raw() { return readFile(dir_ / "raw"); }
  // The cursor as "column,row", both from 0.
  std::string cursor() { return tmux_.cursor(); }

  bool waitUntil(const std::function<bool()>& done) { return voxtest::waitUntil(done); }

 private:
  // The pane's shell records the terminal modes before and after, the
  // driver's pid and exit status, then waits so the screen can be read.
  static std::string script(const fs::path& dir, const std::string& args, const std::string& env,
                            const std::string& setup) {
    std::string d = shellQuote(dir.string());
    std::string driver = "echo $$ > " + shellQuote((dir / "pid").string()) +
                         "; exec env -u NO_COLOR " + env + " " +
                         voxtest::programInShell(CONSOLE_DRIVER) + " " + args;
    return setup + "; stty -g > " + d + "/before; sh -c " + shellQuote(driver) + "; echo $? > " +
           d + "/status.tmp; stty -g > " + d + "/after; mv " + d + "/status.tmp " + d +
           "/status; sleep 60";
  }

  voxtest::TempDir scratch_;  // the session's files
  fs::path dir_;
  voxtest::Tmux tmux_;
};

class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

constexpr const char* kTitle = "┼┼ console driver ┼┼";

TEST_F(Terminal, PromptEditAndEcho) {
  Session s;
  ASSERT_TRUE(s.waitRow(2, ">")) << s.screen()[1];
  EXPECT_EQ(s.screen()[0], kTitle);
  EXPECT_EQ(s.cursor(), "2,1\n");

  s.type("hello world");
  ASSERT_TRUE(s.waitRow(2, "> hello world"));
  s.keys({"Home", "Insert", "X"});  // insert at the start
  ASSERT_TRUE(s.waitRow(2, "> Xhello world"));
  s.keys({"C-Right", "Y"});  // a word on, back in overwrite mode
  ASSERT_TRUE(s.waitRow(2, "> Xhello Yorld"));
  s.keys({"End", "BSpace", "Left", "Left", "DC"});
  ASSERT_TRUE(s.waitRow(2, "> Xhello Yol"));
  s.keys({"C-Left", "C-Left", "C-End"});
  ASSERT_TRUE(s.waitRow(2, ">"));
  s.type("ab  ");
  s.keys({"Enter"});
  ASSERT_TRUE(s.waitRow(3, "[ab  ] 4")) << s.screen()[2];
  ASSERT_TRUE(s.waitRow(4, ">"));
  EXPECT_EQ(s.cursor(), "2,3\n");  // the next prompt on the row below
}

TEST_F(Terminal, EscClearsAndEmptyLine) {
  Session s;
  ASSERT_TRUE(s.waitRow(2, ">"));
  s.type("some text");
  ASSERT_TRUE(s.waitRow(2, "> some text"));
  s.keys({"Escape"});
  ASSERT_TRUE(s.waitRow(2, ">"));
  s.type("ok");
  s.keys({"Enter"});
  ASSERT_TRUE(s.waitRow(3, "[ok] 2"));
  s.keys({"Enter"});
  ASSERT_TRUE(s.waitRow(5, "[] 0"));
}

TEST_F(Terminal, AltKeysKeepTheLineAndASplitSequenceStaysOneKey) {
  Session s;
  ASSERT_TRUE(s.waitRow(2, ">"));
  // Alt-b comes as ESC b, Alt-Backspace as ESC DEL: refused with the bell,
  // the line as it was.
  s.type("ABCDEFGHIJ");
  s.keys({"M-b"});
  s.type("Z");
  s.keys({"M-BSpace"});
  ASSERT_TRUE(s.waitRow(2, "> ABCDEFGHIJZ")) << s.screen()[1];
  ASSERT_TRUE(s.waitUntil([&] { return s.bells() == 2; })) << s.bells();
  s.keys({"Enter"});
  ASSERT_TRUE(s.waitRow(3, "[ABCDEFGHIJZ] 11")) << s.screen()[2];
  // Left arrow (ESC [ D) with 100 ms between its ESC and the rest, as over
  // a slow link: still the arrow key, not Esc and "[D".
  ASSERT_TRUE(s.waitRow(4, ">"));
  s.type("ab");
  ASSERT_TRUE(s.waitRow(4, "> ab"));
  s.keys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  s.type("[D");
  s.type("X");
  s.keys({"Enter"});
  ASSERT_TRUE(s.waitRow(5, "[aX] 2")) << s.screen()[4];
  // A lone Esc clears the line once the sequence timeout has passed.
  ASSERT_TRUE(s.waitRow(6, ">"));
  s.type("gone");
  ASSERT_TRUE(s.waitRow(6, "> gone"));
  s.keys({"Escape"});
  ASSERT_TRUE(s.waitRow(6, ">")) << s.screen()[5];
  s.type("kept");
  s.keys({"Enter"});
  ASSERT_TRUE(s.waitRow(7, "[kept] 4")) << s.screen()[6];
}

TEST_F(Terminal, BellWithoutChange) {
  Session s;
  ASSERT_TRUE(s.waitRow(2, ">"));
  s.type("up");
  s.keys({"Up", "Down"});
  ASSERT_TRUE(s.waitUntil([&] { return s.bells() == 2; })) << s.bells();
  s.type("\U0001F600");  // four bytes, and no character of code page 437
  ASSERT_TRUE(s.waitUntil([&] { return s.bells() == 3; })) << s.bells();
  EXPECT_EQ(s.screen()[1], "> up");
  s.type(std::string(253, 'z'));  // 255 characters
  s.type("!");                    // the 256th
  ASSERT_TRUE(s.waitUntil([&] { return s.bells() == 4; })) << s.bells();
  s.keys({"Enter"});
  ASSERT_TRUE(s.waitRow(6, "[up" + std::string(77, 'z')));
  EXPECT_EQ(s.screen()[8], std::string(16, 'z') + "] 255");
  // The typed text ran from the prompt over four rows and ended there.
  EXPECT_EQ(s.screen()[4], std::string(17, 'z'));
}

TEST_F(Terminal, CtrlCBreaksAndRestoresModes) {
  Session s;
  ASSERT_TRUE(s.waitRow(2, ">"));
  s.type("abc");
  s.keys({"Left", "C-c"});
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(s.screen()[1], "> ab*Break*");
  EXPECT_FALSE(s.modesBefore().empty());
  EXPECT_EQ(s.modesAfter(), s.modesBefore());
  // The region, colours and cursor are given back, the cursor below the text.
  std::string raw = s.raw();
  EXPECT_NE(raw.find("\x1b[r\x1b[0m\x1b[2;12H\r\n"), std::string::npos);
}

TEST_F(Terminal, QuitRestoresModes) {
  Session s;
  ASSERT_TRUE(s.waitRow(2, ">"));
  s.type("quit");
  s.keys({"Enter"});
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(s.modesAfter(), s.modesBefore());
}

TEST_F(Terminal, SignalRestoresModes) {
  Session s;
  ASSERT_TRUE(s.waitRow(2, ">"));
  ASSERT_EQ(kill(s.driverPid(), SIGTERM), 0);
  EXPECT_EQ(s.waitExit(), 128 + SIGTERM);
  EXPECT_EQ(s.modesAfter(), s.modesBefore());
}

TEST_F(Terminal, ColoursOnBlack) {
  Session s("colors");
  ASSERT_TRUE(s.waitRow(9, ">"));
  std::vector<std::string> rows = s.screen(true);
  // By the palette's names: 11 light cyan, 1 blue, 4 red, 6 brown, 12 light
  // red; 16 on the same blinking.
  struct Case {
    int row;
    const char* text;
  };
  const Case cases[] = {
      {1, "\x1b[96m\x1b[40m┼┼ console"}, {2, "\x1b[34mcolour 1 "},
      {2, "\x1b[31mcolour 4"},           {3, "\x1b[33mcolour 6 "},
      {4, "\x1b[91mcolour 12 "},         {5, "\x1b[5m\x1b[30mcolour 16 "},
  };
  for (const Case& c : cases)
    EXPECT_NE(rows[c.row - 1].find(c.text), std::string::npos) << rows[c.row - 1];
}

TEST_F(Terminal, NoColorSendsNoColours) {
  Session s("colors", "NO_COLOR=1");
  ASSERT_TRUE(s.waitRow(9, ">"));
  for (const std::string& row : s.screen(true))
    EXPECT_EQ(row.find('\x1b'), std::string::npos) << row;
}

// TERM alone decides at a terminal: dumb gets the plain transcript, not one
// ESC byte; a colour terminal of any other name gets the screen. The raw
// bytes tell them apart (the rows look alike).
TEST_F(Terminal, TermDecidesTheMode) {
  const std::pair<const char*, bool> terms[] = {{"dumb", false}, {"eterm-color", true}};
  for (const auto& [term, screen] : terms) {
    Session s("", std::string("TERM=") + term);
    ASSERT_TRUE(s.waitRow(2, ">")) << term;
    s.type("hi");
    s.keys({"Enter"});
    ASSERT_TRUE(s.waitRow(3, "[hi] 2")) << term;
    const std::string raw = s.raw();
    EXPECT_EQ(raw.find('\x1b') != std::string::npos, screen)
        << term << " " << testing::PrintToString(raw);
  }
}

TEST_F(Terminal, PrintAreaScrollsAboveRow25) {
  Session s("", "", "printf '\\033[25;1Hrow 25'");
  ASSERT_TRUE(s.waitRow(2, ">"));
  for (int i = 1; i <= 14; ++i) {
    s.type("line " + std::to_string(i));
    s.keys({"Enter"});
  }
  ASSERT_TRUE(s.waitRow(24, ">")) << s.screen()[23];
  std::vector<std::string> rows = s.screen();
  EXPECT_EQ(rows[22], "[line 14] 7");
  EXPECT_EQ(rows[0], "[line 3] 6");  // six rows scrolled away
  EXPECT_EQ(rows[24], "row 25");     // neither cleared nor scrolled
  EXPECT_EQ(s.cursor(), "2,23\n");
}

TEST_F(Terminal, LeftOnAFullBottomRowScrollsNothing) {
  // The prompt on row 24, and a line that fills the row to column 80: the
  // cursor waits on it, and Left moves it back into column 80, no row
  // scrolled.
  Session s("", "", "printf '\\033[25;1Hrow 25'");
  ASSERT_TRUE(s.waitRow(2, ">"));
  for (int i = 1; i <= 14; ++i) {
    s.type("line " + std::to_string(i));
    s.keys({"Enter"});
  }
  ASSERT_TRUE(s.waitRow(24, ">")) << s.screen()[23];
  const std::string line(78, 'x');
  s.type(line);
  ASSERT_TRUE(s.waitRow(24, "> " + line)) << s.screen()[23];
  s.keys({"Left"});
  ASSERT_TRUE(s.waitUntil([&] { return s.cursor() == "79,23\n"; })) << s.cursor();
  std::vector<std::string> rows = s.screen();
  EXPECT_EQ(rows[0], "[line 3] 6");
  EXPECT_EQ(rows[23], "> " + line);
  EXPECT_EQ(rows[24], "row 25");
}

}  // namespace
