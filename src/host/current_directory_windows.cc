// The current directory on a Windows host, by the wide API (UTF-8 names
// kept whole, where the ANSI code page would lose what it lacks).
#include <string>

#include "host/current_directory.h"
#include "host/handles_windows.h"
#include "host/path_steps.h"

namespace vox {

std::string currentDirectory() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring dir(size, L'\0');
  size = ::GetCurrentDirectoryW(size, dir.data());
  if (size == 0 || size >= dir.size()) return {};
  dir.resize(size);
  return utf8Of(dir);
}

std::string absolutePath(std::string_view hostPath) {
  std::string path(hostPath);
  if (path.empty() || isWholeWindowsPath(path)) return path;
  // The full path name as the host makes it: the current directory (of
  // the drive named, where one is), "." and ".." taken away.
  const std::wstring wide = wideOf(path);
  const std::wstring full = fullPathOf(wide);
  if (full == wide) return path;
  return utf8Of(full);
}

}  // namespace vox
