// Lines for standard error, where scripts and cron look: one for every
// failure ("voxtally: <message>") and warnings ("voxtally: warning: ...")
// for runs that succeed but very likely not as meant, each warning once.
//
// Warnings are also the run's own list: whatever adds one (a reader's
// finding, a word of the command line, a damaged VOXTALLY.CFG) calls
// diagnostics().warning(text) and nothing else. Standard error gets the
// line at once; the screen (or the transcript) shows every warning once, in
// its own colour, where the sysop will read it: above the setup menu,
// before the first prompt for a name, and where the run stops
// (driver/closing.h, showWarnings). Failures reach the screen through the
// failure handler, not through here.
//
// When standard error is the very terminal that the interactive screen is
// drawn on, the lines are dropped: the screen shows the message, and a
// line written there would break the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vox {

/// The program's standard-error lines and its warnings.
class Diagnostics {
 public:
  /// Lines go to file descriptor `fd`; none when it is negative.
  explicit Diagnostics(int fd = 2) : fd_(fd) {}
  /// "voxtally: " `message`.
  void failure(std::string_view message);
  /// "voxtally: warning: " `message`, unless the same warning came before;
  /// with `onScreen`, the screen has shown it already.
  void warning(std::string_view message, bool onScreen = false);
  /// Every line so far, without line ends.
  const std::vector<std::string>& lines() const { return lines_; }
  /// The warnings the screen has not shown yet, in order; from now on
  /// they count as shown.
  std::vector<std::string> takeUnshown();

 private:
  /// Keep `line` and write it.
  void add(std::string line);

  /// One warning's text and whether the screen has shown it.
  struct Warning {
    std::string text;
    bool shown = false;
  };

  int fd_;
  std::vector<std::string> lines_;
  std::vector<Warning> warnings_;
};

/// The one Diagnostics of the program: standard error, unless the
/// program's entry has set another.
Diagnostics& diagnostics();

}  // namespace vox
