#include <signal.h>

#include <utility>

#include "host/signal_hold.h"

namespace vox {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

SignalHold* gTop = nullptr;  ///< the newest hold
sigset_t gBefore;            ///< the signal mask before the first hold

sigset_t stopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kStopSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

SignalHold::SignalHold(std::function<void()> undo) : undo_(std::move(undo)), below_(gTop) {
  if (gTop == nullptr) {
    const sigset_t set = stopSet();
    sigprocmask(SIG_BLOCK, &set, &gBefore);
  }
  gTop = this;
}

SignalHold::~SignalHold() {
  // Holds end in the reverse order of their making.
  gTop = below_;
  if (gTop == nullptr) sigprocmask(SIG_SETMASK, &gBefore, nullptr);
}

bool SignalHold::active() { return gTop != nullptr; }

void SignalHold::stopIfAsked() {
  if (gTop == nullptr) return;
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
  for (SignalHold* hold = gTop; hold != nullptr; hold = hold->below_) {
    std::function<void()> undo = std::exchange(hold->undo_, nullptr);
    if (!undo) continue;
    try {
      undo();
    } catch (...) {
      // What cannot be put back stays as it is; the stop goes on.
    }
  }
  gTop = nullptr;
  sigprocmask(SIG_SETMASK, &gBefore, nullptr);  // the signal is delivered here
  // A handler that returned: the signal's default course.
  signal(stop, SIG_DFL);
  raise(stop);
}

}  // namespace vox
