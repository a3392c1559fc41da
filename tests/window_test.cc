// The whole program in terminal windows as sysops have them: taller and
// wider than 80 x 25, smaller, resized while it runs, suspended and brought
// back, TERM=dumb, names with accents. Each test runs an interactive shell
// in a tmux pane of its own, starts the built program there as a user
// would, and reads the screen back; where a window is disturbed, the screen
// it must end with is that of the same keys in an undisturbed 80 x 25 pane.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/program_harness.h"
#include "tests/support/tmux_harness.h"

namespace {

using voxtest::shellQuote;
using voxtest::TempDir;
using voxtest::Tmux;

const std::string kShellPrompt = "MARK$";

/// The example's files: empty default paths, so names are in the current
/// directory.
void putExample(const TempDir& dir) {
  for (const char* name : {"VOXTALLY.CFG", "SURVEY.ANS", "SURVEY.LST"})
    dir.put(name, voxtest::readFile(std::string(VOXTALLY_SOURCE_DIR) + "/examples/" + name));
}

/// The `columns` characters of UTF-8 `text` from column `left` (1-based)
/// on, trailing blanks cut.
std::string columnsOf(const std::string& text, int columns, int left = 1) {
  std::string cut;
  int column = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) ++column;
    if (column >= left + columns) break;
    if (column >= left) cut += text[at];
  }
  return cut.substr(0, cut.find_last_not_of(' ') + 1);
}

/// An interactive shell in a tmux pane of `columns` x `rows`, in a directory
/// of its own holding the example.
class Pane {
 public:
  Pane(int columns, int rows)
      : tmux_("voxwindow",
              "cd " + shellQuote(cwd.path()) +
                  " && exec timeout --foreground 120 env -u NO_COLOR HISTFILE=/dev/null PS1='" +
                  kShellPrompt + " ' bash --norc --noprofile",
              columns, rows) {
    putExample(cwd);
    ready_ = tmux_.waitRow(1, kShellPrompt);
  }

  TempDir cwd;  ///< the current directory, with the example's files

  /// True when the shell came up.
  bool ready() const { return ready_; }
  /// Type `line` and press Enter, at the shell or at one of the program's prompts.
  void answer(const std::string& line) {
    if (!line.empty()) tmux_.type(line);
    tmux_.keys({"Enter"});
  }
  /// Start the program with `tail`, as the shell's foreground job; its
  /// process id goes to the file "pid", the terminal's modes to "before".
  void start(const std::string& tail, const std::string& env = "") {
    answer("stty -g > " + shellQuote(file("before")));
    waitFile("before");
    answer(env + " sh -c " +
           shellQuote("echo $$ > " + shellQuote(file("pid")) + "; exec " +
                      voxtest::programInShell(VOXTALLY_BINARY) + " " + tail));
  }
  /// After the program: its exit status, and whether the terminal's modes
  /// are as they were before it.
  int status(bool* modesKept) {
    answer("echo $? > " + shellQuote(file("status")) + "; stty -g > " + shellQuote(file("after")));
    waitFile("after");
    *modesKept = !files_.get("before").empty() && files_.get("before") == files_.get("after");
    return std::stoi(files_.get("status"));
  }
  /// The modes as the shell has them now equal those before the program.
  bool modesAsBefore() {
    std::remove(file("now").c_str());
    answer("stty -g > " + shellQuote(file("now")));
    waitFile("now");
    return files_.get("now") == files_.get("before");
  }
  /// The program's process id.
  pid_t pid() {
    waitFile("pid");
    return static_cast<pid_t>(std::stol(files_.get("pid")));
  }
  /// Keys by tmux name.
  void keys(std::initializer_list<std::string> keys) { tmux_.keys(keys); }
  /// Literal text.
  void type(const std::string& text) { tmux_.type(text); }
  /// Resize the pane, as a user's drag does, until its terminal has the new
  /// size; with `drawn`, until the program at its prompt has drawn the
  /// window anew, too (one busy elsewhere redraws once it goes on).
  void resize(int columns, int rows, bool drawn = true) {
    tmux_.resize(columns, rows);
    voxtest::waitUntil([&] { return tmux_.hasSize(columns, rows); });
    if (drawn) settled();
  }
  /// Every row of the window, trailing blanks cut.
  std::vector<std::string> rows() { return tmux_.screen(); }
  /// The window with its colours.
  voxtest::Picture picture() { return tmux_.picture(); }
  /// From now on, keep everything the pane is sent (see raw()).
  void record() { tmux_.record(file("raw")); }
  /// What the pane was sent since record().
  std::string raw() { return files_.get("raw"); }
  /// Waits until some row reads `text` exactly, a few seconds at most.
  bool waitFor(const std::string& text) {
    return voxtest::waitUntil([&] {
      std::vector<std::string> r = rows();
      return std::find(r.begin(), r.end(), text) != r.end();
    });
  }
  /// Waits until what is in the foreground (the program, or the shell
  /// after it) waits for keys with nothing left to act on, and the screen
  /// reads the same, on two looks in a row; its rows.
  std::vector<std::string> settled() {
    std::vector<std::string> last;
    bool waited = false;
    voxtest::waitUntil([&] {
      const bool waiting = tmux_.waitingForKeys();
      std::vector<std::string> now = rows();
      const bool done = waiting && waited && now == last;
      waited = waiting;
      last = std::move(now);
      return done;
    });
    return last;
  }
  /// The cursor as {column, row}, both from 1.
  std::pair<int, int> cursor() {
    int x = -1, y = -1;
    std::sscanf(tmux_.cursor().c_str(), "%d,%d", &x, &y);
    return {x + 1, y + 1};
  }
  /// The screen as text with row numbers, for failure messages.
  std::string dump() {
    std::string out = "\n";
    std::vector<std::string> r = rows();
    for (size_t i = 0; i < r.size(); ++i) out += std::to_string(i + 1) + "|" + r[i] + "\n";
    return out;
  }

 private:
  std::string file(const std::string& name) { return files_.file(name); }
  void waitFile(const std::string& name) {
    voxtest::waitUntil([&] { return files_.exists(name) && !files_.get(name).empty(); });
  }

  TempDir files_;  // pid, modes and status
  Tmux tmux_;
  bool ready_ = false;
};

class Window : public testing::Test {
 protected:
  void SetUp() override {
    if (!voxtest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

/// The rows of `rows` that hold text, from the first to the last.
std::vector<std::string> textRows(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

TEST_F(Window, TallWindowLeavesNothingStaleBelow) {
  Pane p(120, 40);
  ASSERT_TRUE(p.ready()) << p.dump();
  p.answer("for i in $(seq 45); do printf 'STALE %.0s' $(seq 19); echo; done");
  ASSERT_TRUE(p.waitFor(kShellPrompt)) << p.dump();
  p.answer(voxtest::programInShell(VOXTALLY_BINARY) +
           " A=SURVEY Q=SURVEY -=SURVEY; cat SURVEY.TXT");
  ASSERT_TRUE(p.waitFor("    14  60.8% [N]")) << p.dump();
  ASSERT_TRUE(p.waitFor(kShellPrompt)) << p.dump();
  std::vector<std::string> rows = p.settled();
  for (const std::string& row : rows) EXPECT_EQ(row.find("STALE"), std::string::npos) << p.dump();
  auto done = std::find(rows.begin(), rows.end(),
                        "Done compiling results, now outputting SURVEY.TXT... DONE.");
  ASSERT_LT(done + 2, rows.end()) << p.dump();
  // The program's blank last line, then the report as cat shows it.
  EXPECT_EQ(done[1], "");
  EXPECT_EQ(done[2].rfind("File: SURVEY.ANS   Answered by:  23    As of: ", 0), 0u) << p.dump();
}

/// Keys for the program, one step of a scenario: a line typed and Enter, or
/// a resize of the window (columns and rows) in the disturbed pane alone.
struct Step {
  std::string line;
  int columns = 0;
  int rows = 0;
};

TEST_F(Window, ResizesRedrawTheScreenFromTheModel) {
  const std::string bad = "BADNAME122";
  struct Case {
    const char* what;
    std::string tail;
    std::vector<Step> steps;
    int columns, rows;  // the window at the end
  };
  const Case cases[] = {
      {"at a name prompt",
       "",
       {{"", 40, 10}, {"", 80, 25}, {bad}, {bad}, {bad}, {"SURVEY"}},
       80,
       25},
      {"in the colours menu",
       "S",
       {{"8"}, {"", 200, 60}, {"", 80, 25}, {"9"}, {"9"}, {"9"}},
       80,
       25},
      {"left at 200 x 60", "", {{"", 200, 60}, {bad}, {bad}, {bad}, {"SURVEY"}}, 200, 60},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> screens;
    std::vector<std::pair<int, int>> cursors;
    for (bool disturbed : {false, true}) {
      Pane p(80, 25);
      ASSERT_TRUE(p.ready()) << p.dump();
      p.start(c.tail);
      p.settled();
      for (const Step& step : c.steps) {
        if (step.columns > 0) {
          if (disturbed) p.resize(step.columns, step.rows);
          continue;
        }
        p.answer(step.line);
        p.settled();
      }
      std::vector<std::string> rows = p.settled();
      if (disturbed) {
        EXPECT_EQ(static_cast<int>(rows.size()), std::max(c.rows, 25)) << c.what;
        // A window larger than the model shows nothing below it.
        for (size_t r = 25; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << c.what << p.dump();
        for (std::string& row : rows) row = columnsOf(row, 80);
        rows.resize(25);
      }
      screens.push_back(rows);
      cursors.push_back(p.cursor());
    }
    EXPECT_EQ(screens[1], screens[0]) << c.what;
    EXPECT_EQ(cursors[1], cursors[0]) << c.what;
  }
}

/// A pipe named BIG.ANS in `dir`, fed by the test: the tally waits on it.
class HeldAnswerFile {
 public:
  explicit HeldAnswerFile(const TempDir& dir) : path_(dir.file("BIG.ANS")) {
    ok_ = ::mkfifo(path_.c_str(), 0644) == 0;
  }
  ~HeldAnswerFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  /// Waits until the program has opened the pipe; whether it did.
  bool opened() {
    voxtest::waitUntil([&] {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      return fd_ >= 0;
    });
    return ok_ && fd_ >= 0;
  }
  /// Some respondents' lines.
  void feed() {
    std::string lines;
    for (int i = 0; i < 50; ++i) lines += "--------\r\n     1:    [A] - Yes\r\n";
    EXPECT_EQ(::write(fd_, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  }
  /// The end of the file.
  void close() {
    ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool ok_ = false;
};

TEST_F(Window, ResizeDuringATallyIsRedrawnWhenTheTallyGoesOn) {
  // Two rejected names first, so the lines after the tally scroll.
  std::vector<std::vector<std::string>> screens;
  for (bool disturbed : {false, true}) {
    Pane p(80, 25);
    ASSERT_TRUE(p.ready()) << p.dump();
    HeldAnswerFile big(p.cwd);
    p.start("Q=SURVEY -=OUT");
    for (const char* name : {"BADNAME122", "BADNAME122", "BIG"}) {
      p.settled();
      p.answer(name);
    }
    ASSERT_TRUE(big.opened()) << p.dump();
    big.feed();
    ASSERT_TRUE(p.waitFor("Loading answer file BIG.ANS")) << p.dump();
    if (disturbed) {
      p.resize(40, 10, false);
      p.resize(80, 25, false);
    }
    big.feed();
    big.close();
    ASSERT_TRUE(p.waitFor("Done compiling results, now outputting OUT.TXT... DONE.")) << p.dump();
    screens.push_back(p.settled());
    bool modesKept = false;
    EXPECT_EQ(p.status(&modesKept), 0);
    EXPECT_TRUE(modesKept);
  }
  EXPECT_EQ(screens[1], screens[0]);
}

TEST_F(Window, SmallWindowsShowThePartWithThePrompt) {
  // 80 x 24 holds the whole print area: all of it, no notice. Narrower than
  // the notice, its short form; one row high, no room for it.
  for (std::pair<int, int> size : {std::pair{60, 15}, std::pair{80, 24}, std::pair{40, 12},
                                   std::pair{60, 2}, std::pair{80, 1}}) {
    // Plain names, not a structured binding: the lambdas below capture them.
    const int columns = size.first, rows = size.second;
    Pane reference(80, 25);
    Pane small(columns, rows);
    ASSERT_TRUE(reference.ready() && small.ready());
    // A name typed to one column past the window's right edge.
    std::string typed;
    while (static_cast<int>(typed.size()) < columns) typed += "0123456789";
    typed.resize(static_cast<size_t>(columns));
    // Each screen: the notice above the model's rows that end with the
    // cursor's, as far as the window reaches; then without the notice; then
    // moved right just far enough for the cursor.
    for (int step = 0; step < 3; ++step) {
      for (Pane* p : {&reference, &small}) {
        if (step == 0) p->start("A=BADNAME122");
        if (step == 1) p->answer("SURVEY");
        if (step == 2) p->type(typed);
      }
      const char* shown[] = {"Default extension: .ANS  Default path:",
                             "Default extension: .LST  Default path:", typed.c_str()};
      ASSERT_TRUE(reference.waitFor(shown[step])) << reference.dump();
      std::vector<std::string> model = reference.settled();
      auto [column, row] = reference.cursor();
      std::vector<std::string> want;
      int notice = step == 0 && (columns < 80 || rows < 24) && rows > 1 ? 1 : 0;
      if (notice)
        want.push_back(columns >= 51 ? "VOXTALLY wants 80x24; this window shows part of it."
                                     : "VOXTALLY wants 80x24");
      int height = rows - notice;
      int top = std::max(1, row - height + 1);
      int left = std::max(1, column - columns + 1);
      for (int r = top; r < top + height; ++r)
        want.push_back(columnsOf(model[r - 1], columns, left));
      auto seen = [&] {
        std::vector<std::string> all = small.rows();
        all.resize(static_cast<size_t>(rows));
        return all;
      };
      voxtest::waitUntil([&] { return seen() == want; });
      small.settled();
      EXPECT_EQ(seen(), want) << columns << "x" << rows << " step " << step << small.dump();
      EXPECT_EQ(small.cursor(), std::make_pair(column - left + 1, row - top + 1 + notice))
          << columns << "x" << rows << " step " << step;
    }
  }
}

TEST_F(Window, SuspendAndResumeAtAPrompt) {
  Pane p(80, 25);
  ASSERT_TRUE(p.ready()) << p.dump();
  p.start("");
  ASSERT_TRUE(p.waitFor("Default extension: .ANS  Default path:")) << p.dump();
  p.type("SUR");
  ASSERT_TRUE(p.waitFor("SUR")) << p.dump();
  std::vector<std::string> before = p.settled();
  ASSERT_EQ(::kill(p.pid(), SIGTSTP), 0);
  ASSERT_TRUE(voxtest::waitUntil([&] {
    for (const std::string& row : p.rows())
      if (row.find("Stopped") != std::string::npos) return true;
    return false;
  })) << p.dump();
  // The shell has the terminal as it was; fg gives back the same screen.
  EXPECT_TRUE(p.modesAsBefore());
  p.answer("fg");
  ASSERT_TRUE(voxtest::waitUntil([&] { return p.rows() == before; })) << p.dump();
  // The line editor again, not the terminal's cooked mode: Home works.
  p.type("VEY");
  p.keys({"Home"});
  p.type("X");
  ASSERT_TRUE(p.waitFor("XURVEY")) << p.dump();
  p.keys({"Escape"});
  p.answer("SURVEY");
  ASSERT_TRUE(p.waitFor("Question Filename:")) << p.dump();
  p.answer("");  // an empty name ends the program
  ASSERT_TRUE(p.waitFor(kShellPrompt)) << p.dump();
  bool modesKept = false;
  EXPECT_EQ(p.status(&modesKept), 0);
  EXPECT_TRUE(modesKept);
}

TEST_F(Window, AContinueSetsEveryColourAnew) {
  // While the program is stopped the shell, or any program, may leave the
  // terminal in other colours (the program's own stop leaves it in the
  // terminal's defaults): after fg nothing may be drawn or erased in them.
  // The colours menu ends with the colour of its first row, the title's.
  Pane p(80, 25);
  ASSERT_TRUE(p.ready()) << p.dump();
  p.start("S");
  ASSERT_TRUE(p.waitFor("0. Done")) << p.dump();
  p.answer("8");
  ASSERT_TRUE(p.waitFor("0) Done")) << p.dump();
  const std::vector<std::string> before = p.settled();
  const voxtest::Picture colours = p.picture();
  ASSERT_EQ(colours.ink(1, "Colors for VOXTALLY ANSI output:"), "15") << p.dump();
  ASSERT_EQ(::kill(p.pid(), SIGTSTP), 0);
  ASSERT_TRUE(voxtest::waitUntil([&] {
    for (const std::string& row : p.rows())
      if (row.find("Stopped") != std::string::npos) return true;
    return false;
  })) << p.dump();
  p.record();
  p.answer("fg");
  ASSERT_TRUE(voxtest::waitUntil([&] { return p.rows() == before; })) << p.dump();
  p.settled();
  const voxtest::Picture after = p.picture();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const voxtest::PictureCell& was = colours.cell(row, column);
      const voxtest::PictureCell& now = after.cell(row, column);
      if (was.ch == " ") continue;
      EXPECT_EQ(now.fg, was.fg) << row << "," << column << " " << was.ch;
      EXPECT_EQ(now.bg, 0) << row << "," << column << " " << was.ch;
    }
  }
  // Every row is erased on black: the colours are set before the first erase.
  const std::string raw = p.raw();
  const std::size_t region = raw.find("\x1b[1;24r");
  ASSERT_NE(region, std::string::npos);
  const std::size_t erase = raw.find("\x1b[2K", region);
  ASSERT_NE(erase, std::string::npos);
  EXPECT_NE(raw.substr(region, erase - region).find("\x1b[0;40;"), std::string::npos)
      << testing::PrintToString(raw.substr(region, erase - region + 4));
  p.keys({"C-c"});
  ASSERT_TRUE(p.waitFor(kShellPrompt)) << p.dump();
}

TEST_F(Window, DumbTerminalShowsEachAnswerOnce) {
  Pane p(80, 25);
  ASSERT_TRUE(p.ready()) << p.dump();
  p.start("", "TERM=dumb");
  ASSERT_TRUE(p.waitFor("Default extension: .ANS  Default path:")) << p.dump();
  p.answer("SURVEY");
  ASSERT_TRUE(p.waitFor("Default extension: .LST  Default path:")) << p.dump();
  std::vector<std::string> rows = textRows(p.settled());
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(
      std::vector<std::string>(rows.end() - 4, rows.end()),
      (std::vector<std::string>{"Default extension: .ANS  Default path:", "SURVEY",
                                "Question Filename:", "Default extension: .LST  Default path:"}))
      << p.dump();
}

TEST_F(Window, EmptyNameLeavesTheShellBelowTheEntry) {
  // Enter on an empty name ends the run at once: the entry's row stays as
  // it is, and the shell's prompt comes on the row below it.
  Pane p(80, 25);
  ASSERT_TRUE(p.ready()) << p.dump();
  p.start("");
  ASSERT_TRUE(p.waitFor("Default extension: .ANS  Default path:")) << p.dump();
  p.answer("");
  ASSERT_TRUE(p.waitFor(kShellPrompt)) << p.dump();
  std::vector<std::string> rows = p.settled();
  auto asked = std::find(rows.begin(), rows.end(), "Default extension: .ANS  Default path:");
  ASSERT_LT(asked + 2, rows.end()) << p.dump();
  EXPECT_EQ(asked[1], "") << p.dump();
  EXPECT_EQ(asked[2], kShellPrompt) << p.dump();
}

TEST_F(Window, AccentedNamesTypedFindAndMakeUtf8Files) {
  Pane p(80, 25);
  ASSERT_TRUE(p.ready()) << p.dump();
  p.cwd.put("\u00e9X.ANS", voxtest::readFile(p.cwd.file("SURVEY.ANS")));
  p.start("");
  for (const char* answer : {"\u00e9X", "SURVEY", "C", "\u00fcr"}) {
    p.settled();
    p.answer(answer);
  }
  // A typed name keeps its case on the screen; the file is made in capitals.
  ASSERT_TRUE(p.waitFor("Done compiling results, now outputting \u00fcr.TXT... DONE.")) << p.dump();
  EXPECT_TRUE(p.waitFor("Loading answer file \u00e9X.ANS"));
  EXPECT_TRUE(p.cwd.exists("\u00fcR.TXT"));
}

TEST_F(Window, CtrlCAtAPromptAndDuringATally) {
  {
    Pane p(80, 25);
    ASSERT_TRUE(p.ready()) << p.dump();
    p.start("");
    ASSERT_TRUE(p.waitFor("Default extension: .ANS  Default path:")) << p.dump();
    p.type("SUR");
    p.keys({"C-c"});
    ASSERT_TRUE(p.waitFor("SUR*Break*")) << p.dump();
    bool modesKept = false;
    EXPECT_EQ(p.status(&modesKept), 0);
    EXPECT_TRUE(modesKept);
  }
  Pane p(80, 25);
  ASSERT_TRUE(p.ready()) << p.dump();
  HeldAnswerFile big(p.cwd);
  p.start("A=BIG Q=SURVEY -=OUT");
  ASSERT_TRUE(big.opened()) << p.dump();
  big.feed();
  ASSERT_TRUE(p.waitFor("Loading answer file BIG.ANS")) << p.dump();
  p.keys({"C-c"});
  ASSERT_TRUE(p.waitFor(kShellPrompt)) << p.dump();
  bool modesKept = false;
  EXPECT_EQ(p.status(&modesKept), 128 + SIGINT);
  EXPECT_TRUE(modesKept);
  EXPECT_FALSE(p.cwd.exists("OUT.TXT"));
  // Below the program's last line only the shell's own line end for the
  // interrupt, then its prompt.
  std::vector<std::string> rows = p.rows();
  auto last = std::find(rows.begin(), rows.end(), "Loading answer file BIG.ANS");
  ASSERT_LT(last + 2, rows.end());
  EXPECT_EQ(last[1], "") << p.dump();
  EXPECT_EQ(last[2].rfind(kShellPrompt, 0), 0u) << p.dump();
}

}  // namespace
