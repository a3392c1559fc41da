// The process on a POSIX host.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "host/process.h"

namespace vox {

const char* environmentValue(const char* name) { return std::getenv(name); }

std::vector<std::string> commandLineWords(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

const char* hostDrive(char) { return nullptr; }

char pathSeparator() { return '/'; }

void prepareProcess() {
  // A standard stream that was closed (`>&-`, a daemon's start) gets
  // /dev/null opened the wrong way round, so that no file the program opens
  // takes its number and is taken for the stream: reads of standard input
  // and writes of standard output and error still fail as on a closed one.
  for (int fd : {0, 1, 2}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (held >= 0 && held != fd) {
      ::dup3(held, fd, O_CLOEXEC);
      ::close(held);
    }
  }
  // A file size limit makes a write fail (EFBIG, a full disk to the program)
  // instead of ending the process, so the failure is reported and cleaned up.
  std::signal(SIGXFSZ, SIG_IGN);
  // A standard output or error whose reader has gone (`voxtally ... | head`)
  // loses the rest of its lines; the run itself goes on and writes its files.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace vox
