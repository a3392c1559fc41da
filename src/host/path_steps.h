// The text of a path as the walks take it apart, the same on every host
// and in memory: components pushed so that the first is walked first, a
// directory one level up by name, two parts joined, and the bound on the
// links one path may follow; and which Windows paths stand whole. Pure
// text; nothing here looks at a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vox {

/// The most links followed for one path, as the host allows.
inline constexpr int kMaxLinks = 40;

/// `dir` and `name` joined; "" is the current directory.
inline std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

/// Push the components of `path` (empty ones left out) onto `todo` so that
/// the first is on top.
inline void pushComponents(const std::string& path, std::vector<std::string>& todo) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    if (slash > from) parts.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) todo.push_back(*it);
}

/// `done` one directory up, as text. It holds no link, so ".." is its
/// parent by name.
inline std::string parentOf(const std::string& done) {
  if (done == "/") return done;
  std::size_t slash = done.rfind('/');
  std::string last = slash == std::string::npos ? done : done.substr(slash + 1);
  if (done.empty() || last == "..") return joinPath(done, "..");
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : done.substr(0, slash);
}

/// True when the Windows path `path` needs nothing more to name its file
/// in a message: one from a drive's root ("C:\", "C:/"), a network path
/// ("\\server\share"), or one that begins with "/" (the program's own
/// form of a root, named as it was given).
inline bool isWholeWindowsPath(std::string_view path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.empty()) return false;
  if (path[0] == '/') return true;
  if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return true;
  return path.size() >= 3 && path[1] == ':' && separator(path[2]) &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace vox
