// What holding the stop signals is on every host: the stack of holds and
// their undos. Each host's file (signal_hold_*.cc) holds and lets go.
#include "host/signal_hold.h"

#include <utility>

namespace vox {

SignalHold* SignalHold::top_ = nullptr;

bool SignalHold::active() { return top_ != nullptr; }

void SignalHold::undoEveryHold() {
  for (SignalHold* hold = top_; hold != nullptr; hold = hold->below_) {
    std::function<void()> undo = std::exchange(hold->undo_, nullptr);
    if (!undo) continue;
    try {
      undo();
    } catch (...) {
      // What cannot be put back stays as it is; the stop goes on.
    }
  }
  top_ = nullptr;
}

}  // namespace vox
