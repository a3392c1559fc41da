// The standard streams on a Windows host: a terminal is a console.
#include "host/handles_windows.h"
#include "host/process.h"
#include "host/streams.h"

namespace vox {

bool isTerminal(int fd) {
  DWORD mode;
  return ::GetConsoleMode(handleOf(fd), &mode) != 0;
}

// A process has one console: two streams that are consoles are it.
bool sameTerminal(int outFd, int errFd) { return isTerminal(outFd) && isTerminal(errFd); }

bool terminalEchoesTyping(int inFd, int outFd) {
  DWORD mode;
  if (!isTerminal(outFd) || !::GetConsoleMode(handleOf(inFd), &mode)) return false;
  return (mode & ENABLE_ECHO_INPUT) && (mode & ENABLE_LINE_INPUT);
}

const char* terminalType() {
  const char* term = environmentValue("TERM");
  return term != nullptr ? term : "windows-console";
}

}  // namespace vox
