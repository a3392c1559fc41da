// Holding the console's stop events on a Windows host. They come to a
// handler on a thread of their own (SetConsoleCtrlHandler); while a hold
// lives the handler only leaves a note, which stopIfAsked acts on in the
// program's own flow.
#include <atomic>
#include <utility>

#include "host/handles_windows.h"
#include "host/signal_hold.h"

namespace vox {

namespace {

std::atomic<bool> gHolding{false};     ///< some hold lives
std::atomic<DWORD> gAsked{0};          ///< the stop event that came meanwhile, plus one
std::atomic<bool> gBreakIsKey{false};  ///< Ctrl-Break is typed as Ctrl-C

constexpr DWORD kControlCExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT

BOOL WINAPI onStop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  if (event == CTRL_BREAK_EVENT && gBreakIsKey) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = VK_CANCEL;
    record.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    DWORD written = 0;
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (::WriteConsoleInputW(input, &record, 1, &written) && written == 1) return TRUE;
  }
  if (gHolding) {
    gAsked = event + 1;
    // The window closing ends the process when this returns: the program
    // gets the time the host allows to put its file back.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
      ::Sleep(4000);
    return TRUE;
  }
  restoreConsole();
  return FALSE;
}

}  // namespace

void installStopHandler() {
  static bool installed = false;
  if (!installed) installed = ::SetConsoleCtrlHandler(onStop, TRUE) != 0;
}

void setBreakIsKey(bool isKey) { gBreakIsKey = isKey; }

SignalHold::SignalHold(std::function<void()> undo) : undo_(std::move(undo)), below_(top_) {
  installStopHandler();
  top_ = this;
  gHolding = true;
}

SignalHold::~SignalHold() {
  // Holds end in the reverse order of their making.
  top_ = below_;
  if (top_ == nullptr) {
    gHolding = false;
    // A stop that came meanwhile takes its course now.
    if (gAsked) {
      restoreConsole();
      ::ExitProcess(kControlCExit);
    }
  }
}

void SignalHold::stopIfAsked() {
  if (top_ == nullptr || gAsked == 0) return;
  undoEveryHold();
  gHolding = false;
  restoreConsole();
  ::ExitProcess(kControlCExit);
}

}  // namespace vox
