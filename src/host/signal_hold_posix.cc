#include <signal.h>

#include <utility>

#include "host/signal_hold.h"

namespace vox {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t gBefore;  ///< the signal mask before the first hold

sigset_t stopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kStopSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

SignalHold::SignalHold(std::function<void()> undo) : undo_(std::move(undo)), below_(top_) {
  if (top_ == nullptr) {
    const sigset_t set = stopSet();
    sigprocmask(SIG_BLOCK, &set, &gBefore);
  }
  top_ = this;
}

SignalHold::~SignalHold() {
  // Holds end in the reverse order of their making.
  top_ = below_;
  if (top_ == nullptr) sigprocmask(SIG_SETMASK, &gBefore, nullptr);
}

void SignalHold::stopIfAsked() {
  if (top_ == nullptr) return;
  sigset_t waiting;
  if (sigpending(&waiting) != 0) return;
  int stop = 0;
  for (int sig : kStopSignals) {
    struct sigaction action;
    if (sigismember(&waiting, sig) == 1 && sigaction(sig, nullptr, &action) == 0 &&
        action.sa_handler != SIG_IGN) {
      stop = sig;
      break;
    }
  }
  if (stop == 0) return;
  undoEveryHold();
  sigprocmask(SIG_SETMASK, &gBefore, nullptr);  // the signal is delivered here
  // A handler that returned: the signal's default course.
  signal(stop, SIG_DFL);
  raise(stop);
}

}  // namespace vox
