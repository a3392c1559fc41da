// Holding the stop signals while a file is between two whole states.
//
// While a SignalHold lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT wait
// (blocked) instead of ending the program halfway through putting a file
// in place. A writer asks stopIfAsked() at every block it writes: when one
// of them waits, every hold's undo runs (newest first: an old file's bytes
// put back, a named hidden file removed), and then the signal takes the
// course it would have taken at once (the console's handler puts the
// terminal back, and the program ends by the signal, status 128 + n). When
// the last hold goes, a signal that came meanwhile is delivered as it goes.
// A signal the program ignores (nohup's SIGHUP) stays ignored. Everything
// here runs in the program's own flow, never in a signal handler.
#pragma once

#include <functional>

namespace vox {

/// The stop signals wait while one of these lives.
class SignalHold {
 public:
  /// Hold the stop signals; `undo` puts back what a stop now would leave
  /// half done (may be empty).
  explicit SignalHold(std::function<void()> undo = {});
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
  /// Let the signals go, when this is the last hold.
  ~SignalHold();

  /// True while some hold lives.
  static bool active();
  /// When a stop signal waits: every hold's undo, then the signal's own
  /// course, which ends the program. Returns when none waits.
  static void stopIfAsked();

 private:
  /// Every hold's undo, newest first (one that throws is passed over);
  /// then no hold lives. For each host's stopIfAsked.
  static void undoEveryHold();

  std::function<void()> undo_;
  SignalHold* below_ = nullptr;  ///< the hold made before this one
  static SignalHold* top_;       ///< the newest hold (the program's own thread only)
};

}  // namespace vox
