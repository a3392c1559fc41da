// The standard streams on a POSIX host.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "host/process.h"
#include "host/streams.h"

namespace vox {

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

bool sameTerminal(int outFd, int errFd) {
  struct stat out, err;
  if (!::isatty(outFd) || !::isatty(errFd)) return false;
  if (::fstat(outFd, &out) != 0 || ::fstat(errFd, &err) != 0) return false;
  // st_rdev identifies the terminal device itself; st_dev would match for any two terminals whose
  // nodes share a file system.
  return out.st_rdev == err.st_rdev;
}

bool terminalEchoesTyping(int inFd, int outFd) {
  termios modes;
  if (!::isatty(inFd) || !::isatty(outFd) || ::tcgetattr(inFd, &modes) != 0) return false;
  // Both bits are needed: with ECHO set but ICANON cleared, input is not gathered into lines, so
  // the answer is false.
  return (modes.c_lflag & ECHO) && (modes.c_lflag & ICANON);
}

const char* terminalType() { return environmentValue("TERM"); }

}  // namespace vox
