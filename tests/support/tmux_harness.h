// A detached tmux server of its own with one 80 x 25 pane, for tests that
// drive a program in a real terminal: keys go in with send-keys, the screen
// comes back with capture-pane, plain or as a picture of cells with their
// colours in the PC palette's numbers. Whether the program in the pane
// waits for keys is read from the host (/proc and the pane's terminal), so
// that a test waits for that instead of for a fixed time. The server and
// its socket file go when the object goes.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/emulator.h"

namespace voxtest {

/// `s` in single quotes for the shell.
inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

/// The shell words that start the build's program at `path` (through the
/// emulator in a build for another machine).
inline std::string programInShell(const std::string& path) {
  std::string words;
  for (const std::string& w : commandFor(path)) words += (words.empty() ? "" : " ") + shellQuote(w);
  return words;
}

/// Runs `command` through the shell; its standard output, and its exit
/// status in `status` (-1 when it did not exit).
inline std::string runShell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (status != nullptr) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

/// The bytes of the file at `path`; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// True when tmux can be run.
inline bool haveTmux() {
  int status = -1;
  runShell("tmux -V >/dev/null 2>&1", &status);
  return status == 0;
}

/// Polls `done` every 20 ms for `seconds` at most; whether it came true.
inline bool waitUntil(const std::function<bool()>& done, int seconds = 5) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

/// One cell of a captured screen.
struct PictureCell {
  std::string ch = " ";  ///< the character, UTF-8
  int fg = -1;           ///< PC palette 0-15, +16 blinking; -1 the terminal's default
  int bg = -1;           ///< PC palette 0-7; -1 the terminal's default
};

/// A screen as capture-pane -e shows it: 25 rows of 80 cells.
class Picture {
 public:
  /// The picture of capture-pane -p -e output.
  explicit Picture(const std::string& captured) {
    rows_.assign(25, std::vector<PictureCell>(80));
    std::stringstream s(captured);
    std::string line;
    // A row's colours carry on from the row above until changed.
    Pen pen;
    for (size_t r = 0; r < rows_.size() && std::getline(s, line); ++r)
      parseRow(line, pen, rows_[r]);
  }
  /// The text of `row` (1-based), trailing blanks cut.
  std::string text(int row) const {
    std::string t;
    for (const PictureCell& c : rows_[row - 1]) t += c.ch;
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  /// Every row's text.
  std::vector<std::string> texts() const {
    std::vector<std::string> all;
    for (int r = 1; r <= 25; ++r) all.push_back(text(r));
    return all;
  }
  /// The cell at `row`, `column` (1-based).
  const PictureCell& cell(int row, int column) const { return rows_[row - 1][column - 1]; }
  /// The column (1-based) where `text` first stands in `row`, or 0.
  int find(int row, const std::string& text) const {
    std::string t = this->text(row);
    size_t at = t.find(text);
    if (at == std::string::npos) return 0;
    return 1 + static_cast<int>(utf8Length(t.substr(0, at)));
  }
  /// The colours of the first `text` in `row`, its blanks aside (they show no
  /// foreground): "12" for colour 12 on black, "12 on default" when the
  /// background is the terminal's, "default on default" for the terminal's
  /// own colours, "mixed: ..." or "missing".
  std::string ink(int row, const std::string& text) const {
    int column = find(row, text);
    if (column == 0) return "missing";
    std::string seen;
    for (size_t i = 0; i < utf8Length(text); ++i) {
      const PictureCell& c = cell(row, column + static_cast<int>(i));
      if (c.ch == " ") continue;
      std::string one = name(c.fg);
      if (c.bg != 0) one += " on " + name(c.bg);
      if (seen.empty())
        seen = one;
      else if (seen != one && seen.find("mixed: ") != 0)
        seen = "mixed: " + seen + ", " + one;
    }
    return seen;
  }

 private:
  static std::string name(int colour) { return colour < 0 ? "default" : std::to_string(colour); }
  static size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  }
  // The terminal's colour order (red first) as the PC palette's (blue first).
  static int pcOf(int ansi) {
    static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPc[ansi];
  }
  struct Pen {
    int fg = -1;
    int bg = -1;
    bool blink = false;
  };
  static void applySgr(const std::string& params, Pen& pen) {
    int& fg = pen.fg;
    int& bg = pen.bg;
    bool& blink = pen.blink;
    std::vector<int> p;
    std::stringstream s(params);
    for (std::string n; std::getline(s, n, ';');) p.push_back(n.empty() ? 0 : std::stoi(n));
    if (p.empty()) p.push_back(0);
    for (size_t i = 0; i < p.size(); ++i) {
      int v = p[i];
      if (v == 0) {
        fg = bg = -1;
        blink = false;
      } else if (v == 5) {
        blink = true;
      } else if (v == 25) {
        blink = false;
      } else if (v >= 30 && v <= 37) {
        fg = pcOf(v - 30);
      } else if (v >= 90 && v <= 97) {
        fg = 8 + pcOf(v - 90);
      } else if (v == 39) {
        fg = -1;
      } else if (v >= 40 && v <= 47) {
        bg = pcOf(v - 40);
      } else if (v == 49) {
        bg = -1;
      } else if (v == 38 || v == 48) {
        // 256 or true colour: none of the programs under test sends it.
        int& which = v == 38 ? fg : bg;
        which = -2;
        i += (i + 1 < p.size() && p[i + 1] == 5) ? 2 : 4;
      }
    }
  }
  static void parseRow(const std::string& line, Pen& pen, std::vector<PictureCell>& cells) {
    size_t column = 0;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        size_t end = line.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') applySgr(line.substr(i + 2, end - i - 2), pen);
        i = end + 1;
        continue;
      }
      size_t len = 1;
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c >= 0xF0)
        len = 4;
      else if (c >= 0xE0)
        len = 3;
      else if (c >= 0xC0)
        len = 2;
      if (column < cells.size()) {
        cells[column].ch = line.substr(i, len);
        cells[column].fg = pen.fg < 0 ? pen.fg : pen.fg + (pen.blink ? 16 : 0);
        cells[column].bg = pen.bg;
      }
      ++column;
      i += len;
    }
  }

  std::vector<std::vector<PictureCell>> rows_;
};

/// A tmux server of its own with one detached session "t" of 80 x 25.
class Tmux {
 public:
  /// A server named after `name` (unique per process and object), its pane
  /// of `columns` x `rows` running the shell `script`.
  Tmux(const std::string& name, const std::string& script, int columns = 80, int rows = 25) {
    static int counter = 0;
    socket_ = name + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " -s t " + shellQuote(script));
    socketPath_ = tmux("display -p -t t '#{socket_path}'");
    if (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
  }
  ~Tmux() {
    tmux("kill-server");
    std::error_code ec;
    if (!socketPath_.empty()) std::filesystem::remove(socketPath_, ec);
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  /// A unique name for files of this server.
  const std::string& name() const { return socket_; }
  /// Runs tmux `args` on this server; its output.
  std::string tmux(const std::string& args) {
    return runShell("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  /// Appends everything the pane shows from now on to the file `path`.
  void record(const std::string& path) {
    tmux("pipe-pane -t t -o " + shellQuote("cat >> " + shellQuote(path)));
  }
  /// send-keys with each of `keys` as one argument (tmux key names or text).
  void keys(std::initializer_list<std::string> keys) {
    std::string args;
    for (const std::string& k : keys) args += " " + shellQuote(k);
    tmux("send-keys -t t" + args);
  }
  /// Literal text.
  void type(const std::string& text) { tmux("send-keys -t t -l " + shellQuote(text)); }
  /// Make the pane `columns` x `rows`; the program in it gets SIGWINCH.
  void resize(int columns, int rows) {
    tmux("resize-window -t t -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  /// The screen's rows (25 at least), trailing blanks cut; `escapes` keeps
  /// the colours.
  std::vector<std::string> screen(bool escapes = false) {
    std::string text = tmux(std::string("capture-pane -p -t t") + (escapes ? " -e" : ""));
    std::vector<std::string> rows;
    std::stringstream s(text);
    for (std::string row; std::getline(s, row);) rows.push_back(row);
    if (rows.size() < 25) rows.resize(25);
    return rows;
  }
  /// The screen with its colours.
  Picture picture() { return Picture(tmux("capture-pane -p -e -t t")); }
  /// Waits until `row` (1-based) of the screen reads `text`, a few seconds at most.
  bool waitRow(int row, const std::string& text) {
    return waitUntil([&] { return screen()[row - 1] == text; });
  }
  /// The cursor as "column,row", both from 0, with a line end.
  std::string cursor() { return tmux("display -p -t t '#{cursor_x},#{cursor_y}'"); }
  /// True when the pane's terminal has the size `columns` x `rows`: the
  /// program in it has been sent its SIGWINCH.
  bool hasSize(int columns, int rows) {
    winsize size{};
    const int fd = ::open(paneTty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool got = ::ioctl(fd, TIOCGWINSZ, &size) == 0;
    ::close(fd);
    return got && size.ws_col == columns && size.ws_row == rows;
  }
  /// True when the pane's foreground process (the shell at its prompt, or
  /// the program started from it) waits for keys with nothing left to act
  /// on: asleep, no signal pending, and every key sent to the terminal read.
  /// (Asleep while its output waits for tmux is rare and short: a caller
  /// looks twice.)
  bool waitingForKeys() {
    const std::string leader = std::to_string(foregroundGroup());
    const std::string proc = "/proc/" + leader + "/";
    const std::string stat = readFile(proc + "stat");
    const std::size_t close = stat.rfind(')');
    if (leader == "0" || close == std::string::npos || stat.compare(close, 3, ") S") != 0)
      return false;
    std::istringstream status(readFile(proc + "status"));
    for (std::string line; std::getline(status, line);)
      if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
          line.find_first_not_of("0\t ", 7) != std::string::npos)
        return false;
    int unread = -1;
    const int fd = ::open(paneTty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    if (::ioctl(fd, FIONREAD, &unread) != 0) unread = -1;
    ::close(fd);
    return unread == 0;
  }

 private:
  /// tmux's format `what` for the pane, without the line end.
  std::string display(const std::string& what) {
    std::string value = tmux("display -p -t t '" + what + "'");
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  /// The pane's terminal device.
  const std::string& paneTty() {
    if (paneTty_.empty()) paneTty_ = display("#{pane_tty}");
    return paneTty_;
  }
  /// The process group in the foreground of the pane's terminal, 0 when unknown.
  long foregroundGroup() {
    if (panePid_.empty()) panePid_ = display("#{pane_pid}");
    // After the command's name: state, ppid, pgrp, session, tty_nr, tpgid.
    const std::string stat = readFile("/proc/" + panePid_ + "/stat");
    const std::size_t close = stat.rfind(')');
    if (panePid_.empty() || close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long ppid = 0, pgrp = 0, session = 0, tty = 0, tpgid = 0;
    fields >> state >> ppid >> pgrp >> session >> tty >> tpgid;
    return tpgid > 0 ? tpgid : 0;
  }

  std::string socket_;
  std::string socketPath_;
  std::string paneTty_;
  std::string panePid_;
};

}  // namespace voxtest
