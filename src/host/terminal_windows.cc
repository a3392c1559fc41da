// The console on a Windows host (Windows 10 and later: conhost and Windows
// Terminal): its virtual-terminal output mode, so that the painter's
// sequences are drawn as a terminal draws them, UTF-8 code pages, and the
// input records read one by one, their keys made terminal bytes
// (host/console_records.h) for the key decoder. Where the console lacks
// the virtual-terminal input mode, the keys are made from their codes.
// A resize leaves a note; there is no stop and go on.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/console_records.h"
#include "host/file_system.h"
#include "host/handles_windows.h"
#include "host/terminal.h"

namespace vox {

namespace {

// What the console was, to be put back; what the program sets.
struct ConsoleState {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD savedIn = 0, savedOut = 0;
  bool haveIn = false, haveOut = false;
  UINT savedOutputCp = 0, savedInputCp = 0;
  DWORD programIn = 0;  // the input mode while no line is read
  bool vtInput = false;
  char restore[96] = {};
  std::size_t restoreLength = 0;
};

ConsoleState gConsole;
std::atomic<bool> gArmed{false};
std::mutex gRestoreLock;  // the program's thread and the stop handler's

bool gResized = false;
WindowSize gLastSize;
ConsoleKeyTranslator gKeys(false);

// A crash puts the console back too, then takes its course.
LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  restoreConsole();
  return EXCEPTION_CONTINUE_SEARCH;
}

void restoreAtExit() { restoreConsole(); }

WindowSize sizeOf(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(out, &info)) return {};
  return windowSizeOf(
      {info.srWindow.Left, info.srWindow.Top, info.srWindow.Right, info.srWindow.Bottom});
}

}  // namespace

void restoreConsole() {
  std::lock_guard<std::mutex> lock(gRestoreLock);
  if (!gArmed.exchange(false)) return;
  DWORD wrote = 0;
  if (gConsole.restoreLength > 0)
    ::WriteFile(gConsole.out, gConsole.restore, static_cast<DWORD>(gConsole.restoreLength), &wrote,
                nullptr);
  if (gConsole.haveIn) ::SetConsoleMode(gConsole.in, gConsole.savedIn);
  if (gConsole.haveOut) ::SetConsoleMode(gConsole.out, gConsole.savedOut);
  if (gConsole.savedOutputCp) ::SetConsoleOutputCP(gConsole.savedOutputCp);
  if (gConsole.savedInputCp) ::SetConsoleCP(gConsole.savedInputCp);
}

HostTerminal::HostTerminal(int inFd, int outFd) : in_(inFd), out_(outFd) {
  ConsoleState state;
  state.in = handleOf(inFd);
  state.out = handleOf(outFd);
  state.haveIn = ::GetConsoleMode(state.in, &state.savedIn) != 0;
  state.haveOut = ::GetConsoleMode(state.out, &state.savedOut) != 0;
  state.savedOutputCp = ::GetConsoleOutputCP();
  state.savedInputCp = ::GetConsoleCP();
  {
    std::lock_guard<std::mutex> lock(gRestoreLock);
    gConsole = state;
  }
  gArmed = true;
  installStopHandler();
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit(restoreAtExit);  // should the console outlive main
    ::SetUnhandledExceptionFilter(onCrash);
    atExitSet = true;
  }
  ::SetConsoleOutputCP(CP_UTF8);
  ::SetConsoleCP(CP_UTF8);
  if (state.haveOut) {
    // The sequences drawn, and a line feed only a line feed: the painter
    // sends its own carriage returns, as to a raw terminal.
    DWORD mode = state.savedOut | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    if (!::SetConsoleMode(state.out, mode | DISABLE_NEWLINE_AUTO_RETURN))
      ::SetConsoleMode(state.out, mode);
  }
  if (state.haveIn) {
    // No line editing, no echo, keys as records; the window's size changes
    // as records too.
    DWORD mode = (state.savedIn | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS) &
                 ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                     ENABLE_QUICK_EDIT_MODE | ENABLE_MOUSE_INPUT);
    bool vt = ::SetConsoleMode(state.in, mode | ENABLE_VIRTUAL_TERMINAL_INPUT) != 0;
    if (!vt) ::SetConsoleMode(state.in, mode);
    std::lock_guard<std::mutex> lock(gRestoreLock);
    gConsole.vtInput = vt;
    gConsole.programIn = vt ? mode | ENABLE_VIRTUAL_TERMINAL_INPUT : mode;
  }
  gKeys = ConsoleKeyTranslator(gConsole.vtInput);
  gResized = false;
  gLastSize = sizeOf(state.out);
  setReading(false);
}

HostTerminal::~HostTerminal() {
  setBreakIsKey(false);
  restoreConsole();
}

void HostTerminal::send(std::string_view bytes) { writeAll(out_, bytes); }

WindowSize HostTerminal::windowSize() const { return sizeOf(handleOf(out_)); }

void HostTerminal::setReading(bool reading) {
  reading_ = reading;
  setBreakIsKey(reading);
  if (!gConsole.haveIn) return;
  // While a line is read Ctrl-C is a key; otherwise the console's stop event.
  DWORD mode = gConsole.programIn;
  mode =
      reading ? mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT) : mode | ENABLE_PROCESSED_INPUT;
  ::SetConsoleMode(gConsole.in, mode);
}

void HostTerminal::setRestoreBytes(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(gRestoreLock);
  gConsole.restoreLength = std::min(bytes.size(), sizeof gConsole.restore);
  std::memcpy(gConsole.restore, bytes.data(), gConsole.restoreLength);
}

bool HostTerminal::takeNotes() {
  WindowSize now = windowSize();
  if (now.rows != gLastSize.rows || now.columns != gLastSize.columns) gResized = true;
  gLastSize = now;
  return std::exchange(gResized, false);
}

TerminalInput HostTerminal::waitForInput(int timeoutMs, std::string& bytes) {
  HANDLE in = handleOf(in_);
  // The window's size is looked at every quarter second too: conhost tells
  // of a change of its buffer only, not of its window.
  constexpr DWORD kSizeLook = 250;
  ULONGLONG start = ::GetTickCount64();
  for (;;) {
    DWORD wait = kSizeLook;
    if (timeoutMs >= 0) {
      ULONGLONG waited = ::GetTickCount64() - start;
      if (waited >= static_cast<ULONGLONG>(timeoutMs)) return TerminalInput::Timeout;
      wait = std::min<DWORD>(wait, static_cast<DWORD>(timeoutMs - waited));
    }
    DWORD ready = ::WaitForSingleObject(in, wait);
    if (ready == WAIT_FAILED) return TerminalInput::Ended;
    if (ready == WAIT_TIMEOUT) {
      WindowSize now = windowSize();
      if (now.rows != gLastSize.rows || now.columns != gLastSize.columns) {
        gResized = true;
        return TerminalInput::Notes;
      }
      continue;
    }
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!::ReadConsoleInputW(in, records, 64, &count)) return TerminalInput::Ended;
    std::size_t before = bytes.size();
    bool resized = false;
    for (DWORD i = 0; i < count; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        gKeys.translate({key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode,
                         static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState},
                        bytes);
      } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized = true;
      }
    }
    if (resized) gResized = true;
    if (bytes.size() > before) return TerminalInput::Bytes;
    if (resized) return TerminalInput::Notes;
  }
}

}  // namespace vox
