// The current directory of the tree in memory, and host paths made whole
// from it as the host makes them.
#include "host/current_directory.h"
#include "host/memory_passthrough.h"
#include "host/path_steps.h"

namespace vox {

std::string currentDirectory() {
  const std::string dir = memory_host::currentTreePath();
  return dir.empty() ? dir : memory_host::hostText(dir);
}

std::string absolutePath(std::string_view hostPath) {
  if (hostPath.empty() || memory_host::isWholeHostPath(hostPath)) return std::string(hostPath);
  std::string path = memory_host::treePath(hostPath);
  if (!path.starts_with('/')) {
    const std::string dir = memory_host::currentTreePath();
    if (dir.empty()) return std::string(hostPath);
    path = joinPath(dir, path);
  }
  return memory_host::hostText(path);
}

}  // namespace vox
