#include "files/link_rule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "files/text_file.h"

namespace vox {

namespace {

/// The most links followed for one path, as the host allows.
constexpr int kMaxLinks = 40;

/// `dir` and `name` joined; "" is the current directory.
std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

/// Push the components of `path` onto `todo` so that the first is on top.
void pushComponents(const std::string& path, std::vector<std::string>& todo) {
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

/// `done` one directory up. It holds no link, so ".." is its parent by name.
std::string parentOf(const std::string& done) {
  if (done == "/") return done;
  std::size_t slash = done.rfind('/');
  std::string last = slash == std::string::npos ? done : done.substr(slash + 1);
  if (done.empty() || last == "..") return join(done, "..");
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : done.substr(0, slash);
}

/// The device of /proc, whose links name open files; 0 without one.
dev_t procDevice() {
  static const dev_t dev = [] {
    struct stat st;
    return ::stat("/proc", &st) == 0 ? st.st_dev : dev_t(0);
  }();
  return dev;
}

}  // namespace

bool linkMayBeFollowed(unsigned linkOwner, unsigned dirMode, unsigned dirOwner, unsigned user) {
  const bool shared = (dirMode & S_ISVTX) && (dirMode & S_IWOTH);
  return !shared || linkOwner == user || linkOwner == dirOwner;
}

LinkTarget followLinks(const std::string& path) {
  std::string done = path.starts_with('/') ? "/" : "";
  std::vector<std::string> todo;
  pushComponents(path, todo);
  int links = 0;
  while (!todo.empty()) {
    std::string name = std::move(todo.back());
    todo.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      done = parentOf(done);
      continue;
    }
    std::string next = join(done, name);
    struct stat st;
    if (::lstat(next.c_str(), &st) != 0) {
      // Missing (or out of reach): the host meets the same; the rest as it was.
      for (auto it = todo.rbegin(); it != todo.rend(); ++it) next = join(next, *it);
      return {next, false};
    }
    if (!S_ISLNK(st.st_mode)) {
      done = std::move(next);
      continue;
    }
    if (++links > kMaxLinks) failFor(ELOOP, FileStep::OpenWrite, next);
    struct stat dir;
    if (::stat(done.empty() ? "." : done.c_str(), &dir) != 0 ||
        !linkMayBeFollowed(st.st_uid, dir.st_mode, dir.st_uid, ::geteuid()))
      refuse(
          ErrorCode::PathFileAccessError,
          fromUtf8(fromRoot(next)) + " is another user's link in a shared directory: not followed");
    if (procDevice() != 0 && st.st_dev == procDevice()) {
      // The rest goes through the open file that the link stands for.
      for (auto it = todo.rbegin(); it != todo.rend(); ++it) next = join(next, *it);
      return {next, true};
    }
    char text[4096];
    ssize_t n = ::readlink(next.c_str(), text, sizeof text);
    if (n < 0) failFor(errno, FileStep::OpenWrite, next);
    if (static_cast<std::size_t>(n) == sizeof text) fail(ErrorCode::BadFileName);
    std::string target(text, static_cast<std::size_t>(n));
    if (target.starts_with('/')) done = "/";
    pushComponents(target, todo);
  }
  return {done.empty() ? "." : done, false};
}

}  // namespace vox
