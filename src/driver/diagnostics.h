// Lines for standard error, where scripts and cron look: one for every
// failure ("voxtally: <message>") and warnings ("voxtally: warning: ...")
// for runs that succeed but very likely not as meant, each warning once.
// Nothing here reaches the screen, the transcript or a report.
//
// When standard error is the very terminal that the interactive screen is
// drawn on, the lines are dropped: the screen has shown the message, and a
// line written there would break the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vox {

/// The program's standard-error lines.
class Diagnostics {
 public:
  /// Lines go to file descriptor `fd`; none when it is negative.
  explicit Diagnostics(int fd = 2) : fd_(fd) {}
  /// "voxtally: " `message`.
  void failure(std::string_view message);
  /// "voxtally: warning: " `message`, unless the same warning came before.
  void warning(std::string_view message);
  /// Every line so far, without line ends.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  /// Keep `line` and write it.
  void add(std::string line);

  int fd_;
  std::vector<std::string> lines_;
};

/// The one Diagnostics of the program: standard error, unless the
/// program's entry has set another.
Diagnostics& diagnostics();

/// True when standard error (`errFd`) is the terminal that an interactive
/// screen on `outFd` uses.
bool sameTerminal(int outFd, int errFd);

}  // namespace vox
