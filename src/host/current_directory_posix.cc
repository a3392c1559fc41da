// The current directory on a POSIX host.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/current_directory.h"
#include "host/path_steps.h"

namespace vox {

std::string currentDirectory() {
  std::string dir(256, '\0');
  // ERANGE alone means that a longer buffer may help: a path of 300 bytes fails at 256 and fits at
  // 512.
  while (::getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) return {};
    dir.resize(dir.size() * 2);
  }
  // The buffer is longer than the path, so the padding after getcwd's NUL goes.
  dir.resize(dir.find('\0'));
  return dir;
}

std::string absolutePath(std::string_view hostPath) {
  std::string path(hostPath);
  if (path.empty() || path[0] == '/') return path;
  const std::string dir = currentDirectory();
  return dir.empty() ? path : joinPath(dir, path);
}

}  // namespace vox
