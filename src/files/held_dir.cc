/*
 * Walks a path one component at a time through held O_PATH descriptors, following each symbolic
 * link itself so that it can judge the link first. The walk yields a WalkedPath: the directory
 * held, the last name in it, and the object found there, or only the place for it when it is
 * missing. Opening then starts from that result instead of the path text, and the device and inode
 * must still match those the walk saw. The remaining helpers wait for input, restore blocking mode
 * and take a lock with a time limit.
 */
#include "files/held_dir.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "host/link_rule.h"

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
    // Empty pieces are dropped, so "/a//b/" gives just "a" and "b"; the caller handles the leading
    // "/" itself.
    if (slash > from) parts.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) todo.push_back(*it);
}

/// `done` one directory up, as text. It holds no link, so ".." is its
/// parent by name.
std::string parentOf(const std::string& done) {
  if (done == "/") return done;
  std::size_t slash = done.rfind('/');
  std::string last = slash == std::string::npos ? done : done.substr(slash + 1);
  // With nothing left to strip, the climb is recorded: "" becomes ".." and ".." becomes "../..",
  // while "a/b" becomes "a" and "a" becomes "".
  if (done.empty() || last == "..") return join(done, "..");
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : done.substr(0, slash);
}

/// The device of /proc, whose links stand for open files; 0 without one.
dev_t procDevice() {
  static const dev_t dev = [] {
    struct stat st;
    return ::stat("/proc", &st) == 0 ? st.st_dev : dev_t(0);
  }();
  return dev;
}

/// True when the directory `st` is this process's own /proc/self/fd.
bool isOwnFdDir(const struct stat& st) {
  // The two directories have different inodes though they list the same descriptors, so either may
  // match.
  for (const char* dir : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat own;
    if (::stat(dir, &own) == 0 && own.st_dev == st.st_dev && own.st_ino == st.st_ino) return true;
  }
  return false;
}

/// Open `name` in `dir` with `flags` and O_CLOEXEC, again after a signal.
int openAt(int dir, const std::string& name, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::openat(dir, name.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

/// The text of the link open (O_PATH) at `fd`.
std::string linkText(int fd) {
  char text[4096];
  ssize_t n = ::readlinkat(fd, "", text, sizeof text);
  // A full buffer may hold a text cut short, so it counts as unreadable rather than lead to a
  // wrong target.
  if (n < 0 || static_cast<std::size_t>(n) == sizeof text) return {};
  return std::string(text, static_cast<std::size_t>(n));
}

}  // namespace

// Both bits are needed: mode 1777, as /tmp has, counts; 0777 and 1755 do not.
bool isSharedDir(const struct stat& st) { return (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH); }

// Opening this path opens the descriptor's object anew, whatever its name is by now; it works for
// an O_PATH descriptor too.
std::string procPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

WalkedPath walkPath(const std::string& path, FileStep step) {
  WalkedPath end;
  const bool absolute = path.starts_with('/');
  std::string done = absolute ? "/" : "";
  Descriptor dir(openAt(AT_FDCWD, absolute ? "/" : ".", O_PATH | O_DIRECTORY));
  if (!dir.isOpen()) failFor(errno, step, absolute ? "/" : ".");
  std::vector<std::string> todo;
  pushComponents(path, todo);
  int links = 0;
  auto missingDirectory = [&](int err, const std::string& at) {
    if (err == ENOENT || err == ENOTDIR) failHost(ErrorCode::PathNotFound, err, at);
    failFor(err, step, at);
  };
  while (!todo.empty()) {
    std::string name = std::move(todo.back());
    todo.pop_back();
    const bool last = todo.empty();
    if (name == "." || name == "..") {
      if (name == "..") {
        Descriptor up(openAt(dir.get(), "..", O_PATH | O_DIRECTORY));
        if (!up.isOpen()) failFor(errno, step, join(done, ".."));
        dir = std::move(up);
        done = parentOf(done);
      }
      if (!last) continue;
      name = ".";  // the path names a directory: its open fails as such
    }
    const std::string next = join(done, name);
    // O_PATH with O_NOFOLLOW gets hold of a link itself, and neither reads a file nor waits on a
    // FIFO. The checks below use this descriptor, so they concern one object even if the name
    // changes.
    Descriptor here(openAt(dir.get(), name, O_PATH | O_NOFOLLOW));
    if (!here.isOpen()) {
      const int err = errno;
      // Only a missing last component is a result: the held directory and the name tell where it
      // would be made. After a dangling link that is the link's target, not the link.
      if (last && err == ENOENT) {
        end.dir = std::move(dir);
        end.name = name;
        end.path = next;
        if (::fstat(end.dir.get(), &end.dirSt) != 0) failFor(errno, step, done);
        return end;
      }
      missingDirectory(err, next);
    }
    struct stat st;
    if (::fstat(here.get(), &st) != 0) failFor(errno, step, next);
    if (S_ISLNK(st.st_mode)) {
      // Links met anywhere on the path share one count, so 40 are followed and the 41st fails,
      // which also ends a loop.
      if (++links > kMaxLinks) failFor(ELOOP, step, next);
      struct stat dirSt;
      if (::fstat(dir.get(), &dirSt) != 0 ||
          !linkMayBeFollowed(st.st_uid, dirSt.st_mode, dirSt.st_uid, ::geteuid()))
        refuse(ErrorCode::PathFileAccessError,
               fromUtf8(fromRoot(next)) +
                   " is another user's link in a shared directory: not followed");
      // The text of such a link may be no path at all, as "pipe:[123]" for a pipe, so it serves
      // only for display and is never walked.
      if (procDevice() != 0 && st.st_dev == procDevice()) {
        // What the link stands for, opened by the host; judged as that.
        Descriptor what(openAt(dir.get(), name, O_PATH));
        if (!what.isOpen()) {
          if (last) failFor(errno, step, next);
          missingDirectory(errno, next);
        }
        struct stat whatSt;
        if (::fstat(what.get(), &whatSt) != 0) failFor(errno, step, next);
        const std::string text = linkText(here.get());
        const std::string shown = text.starts_with('/') ? text : next;
        if (S_ISDIR(whatSt.st_mode) && !last) {
          dir = std::move(what);
          done = shown;
          continue;
        }
        if (!last) missingDirectory(ENOTDIR, next);
        end.ownFd = -1;
        // Here the name is a descriptor number: "/proc/self/fd/3" gives 3, kept only if that
        // descriptor is open.
        if (isOwnFdDir(dirSt)) {
          int fd = -1;
          if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc() &&
              ::fcntl(fd, F_GETFD) >= 0)
            end.ownFd = fd;
        }
        end.dir = std::move(dir);
        end.dirSt = dirSt;
        end.name = name;
        end.path = shown;
        end.exists = true;
        end.st = whatSt;
        end.object = std::move(what);
        end.throughProc = true;
        return end;
      }
      std::string target = linkText(here.get());
      if (target.empty()) failFor(errno != 0 ? errno : ENAMETOOLONG, step, next);
      if (target.starts_with('/')) {
        Descriptor root(openAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY));
        if (!root.isOpen()) failFor(errno, step, "/");
        dir = std::move(root);
        done = "/";
      }
      // The target goes on top of what remains: for "a/b" with "a" a link to "x/y", the walk goes
      // on with x, y, b. A relative target starts from `dir`, the directory holding the link.
      pushComponents(target, todo);
      if (todo.empty()) todo.push_back(".");  // a link to "/" names its directory
      continue;
    }
    if (S_ISDIR(st.st_mode) && !last) {
      dir = std::move(here);
      done = next;
      continue;
    }
    if (!last) missingDirectory(ENOTDIR, next);
    end.dir = std::move(dir);
    if (::fstat(end.dir.get(), &end.dirSt) != 0) failFor(errno, step, done);
    end.name = name;
    end.path = next;
    end.exists = true;
    end.st = st;
    end.object = std::move(here);
    return end;
  }
  // Only "." and ".." (or nothing): the directory itself.
  end.path = done.empty() ? "." : done;
  // A path without components, such as "" or "/", ends here.
  end.name = ".";
  end.exists = true;
  if (::fstat(dir.get(), &end.st) != 0) failFor(errno, step, end.path);
  end.dirSt = end.st;
  // A duplicate, because `object` and `dir` each own a descriptor.
  end.object = Descriptor(::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0));
  end.dir = std::move(dir);
  return end;
}

Descriptor openWalked(const WalkedPath& walked, int flags, FileStep step) {
  int fd;
  if (walked.ownFd >= 0) {
    // The duplicate shares the file position and status flags of the original; `flags` has no
    // effect here.
    fd = ::fcntl(walked.ownFd, F_DUPFD_CLOEXEC, 0);
  } else if (walked.throughProc) {
    // The open file that the link of /proc stands for, opened anew by it.
    const std::string proc = procPathOf(walked.object.get());
    // No O_NOFOLLOW, since this path is itself a link that must be followed.
    do fd = ::open(proc.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
  } else {
    // O_NOFOLLOW makes the open fail if a link has taken the name since the walk.
    fd = openAt(walked.dir.get(), walked.name, flags | O_NOFOLLOW | O_NOCTTY);
  }
  if (fd < 0) failFor(errno, step, walked.path);
  Descriptor opened(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) failFor(errno, step, walked.path);
  // Needs a walk that found its object, since only then is `walked.st` filled.
  if (st.st_dev != walked.st.st_dev || st.st_ino != walked.st.st_ino)
    refuse(ErrorCode::PathFileAccessError,
           fromUtf8(fromRoot(walked.path)) + " was replaced while it was opened");
  return opened;
}

bool waitReadable(int fd, int seconds) {
  pollfd p{fd, POLLIN, 0};
  int ready;
  do ready = ::poll(&p, 1, seconds * 1000);
  while (ready < 0 && errno == EINTR);
  // Only a time-out gives false; an error or a hang-up counts as ready. After a signal the full
  // wait starts again.
  return ready != 0;
}

// The flag belongs to the open file, so duplicates of `fd` block again too.
void blockAgain(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

bool lockExclusive(int fd, int seconds) {
  timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    // flock itself has no time limit, so it is tried without waiting every 20 ms, and at least
    // once even when `seconds` is 0.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no locks here: none to wait for
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= seconds) return false;
    const timespec pause{0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace vox
