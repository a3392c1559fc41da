// The text of a path as the walks take it apart, the same on every host
// and in memory: components pushed so that the first is walked first, a
// directory one level up by name, two parts joined, and the bound on the
// links one path may follow. Pure text; nothing here looks at a file.
#pragma once

#include <cstddef>
#include <string>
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

}  // namespace vox
