// The process on a POSIX host.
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
  // A file size limit makes a write fail (EFBIG, a full disk to the program)
  // instead of ending the process, so the failure is reported and cleaned up.
  std::signal(SIGXFSZ, SIG_IGN);
  // A standard output or error whose reader has gone (`voxtally ... | head`)
  // loses the rest of its lines; the run itself goes on and writes its files.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace vox
