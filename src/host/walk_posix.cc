// The walk from held directories on a POSIX host (O_PATH, O_NOFOLLOW, /proc).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "host/current_directory.h"
#include "host/info_posix.h"
#include "host/link_rule.h"
#include "host/path_steps.h"
#include "host/walk.h"

namespace vox {

namespace {

/// The device of /proc, whose links stand for open files; 0 without one.
std::uint64_t procDevice() {
  // Worked out on the first call and kept. The 0 for a missing /proc is tested by walkPath before
  // it compares devices, so it can't match a file by chance.
  static const std::uint64_t dev = [] {
    struct stat st;
    return ::stat("/proc", &st) == 0 ? static_cast<std::uint64_t>(st.st_dev) : 0;
  }();
  return dev;
}

/// What the file open at `fd` is; false (errno set) when the host cannot tell.
bool describeOpen(int fd, FileInfo* info) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  *info = infoFromStat(st);
  return true;
}

/// True when the directory `info` is this process's own /proc/self/fd.
bool isOwnFdDir(const FileInfo& info) {
  // Compared by file identity rather than by path text, so the directory is recognised however the
  // walk came to it.
  for (const char* dir : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat own;
    if (::stat(dir, &own) == 0 && infoFromStat(own).id == info.id) return true;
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
  // With an empty name readlinkat reads the very link that `fd` holds, not whatever bears its name
  // by now.
  ssize_t n = ::readlinkat(fd, "", text, sizeof text);
  // readlinkat cuts a long text without an error, so a full buffer counts as unreadable: 4095
  // bytes are returned, 4096 give an empty string.
  if (n < 0 || static_cast<std::size_t>(n) == sizeof text) return {};
  return std::string(text, static_cast<std::size_t>(n));
}

}  // namespace

bool isSharedDir(const FileInfo& info) {
  return (info.mode & kStickyBit) && (info.mode & kOthersWrite);
}

unsigned effectiveUser() { return ::geteuid(); }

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
      // The parent is asked of the held directory, so after a followed link ".." leads to the real
      // parent.
      if (name == "..") {
        Descriptor up(openAt(dir.get(), "..", O_PATH | O_DIRECTORY));
        if (!up.isOpen()) failFor(errno, step, joinPath(done, ".."));
        dir = std::move(up);
        done = parentOf(done);
      }
      if (!last) continue;
      name = ".";  // the path names a directory: its open fails as such
    }
    const std::string next = joinPath(done, name);
    // O_PATH with O_NOFOLLOW yields the link itself instead of an error, and opens a pipe or
    // device without setting it in motion.
    Descriptor here(openAt(dir.get(), name, O_PATH | O_NOFOLLOW));
    if (!here.isOpen()) {
      const int err = errno;
      // A missing last component is a result, not a failure: `exists` stays false and the caller
      // gets the directory and the name. Missing earlier, it is a path not found.
      if (last && err == ENOENT) {
        end.dir = std::move(dir);
        end.name = name;
        end.path = next;
        if (!describeOpen(end.dir.get(), &end.dirInfo)) failFor(errno, step, done);
        return end;
      }
      missingDirectory(err, next);
    }
    FileInfo st;
    if (!describeOpen(here.get(), &st)) failFor(errno, step, next);
    if (st.kind == FileKind::Link) {
      // Counted over the whole walk, nested targets included, so a link that leads to itself ends
      // here.
      if (++links > kMaxLinks) failFor(ELOOP, step, next);
      FileInfo dirSt;
      // A holding directory that cannot be described refuses the link too, as the rule needs its
      // mode and owner.
      if (!describeOpen(dir.get(), &dirSt) ||
          !linkMayBeFollowed(st.owner, dirSt.mode, dirSt.owner, ::geteuid()))
        refuse(ErrorCode::PathFileAccessError,
               fromUtf8(absolutePath(next)) +
                   " is another user's link in a shared directory: not followed");
      if (procDevice() != 0 && st.id.volume == procDevice()) {
        // What the link stands for, opened by the host; judged as that.
        Descriptor what(openAt(dir.get(), name, O_PATH));
        if (!what.isOpen()) {
          if (last) failFor(errno, step, next);
          missingDirectory(errno, next);
        }
        FileInfo whatSt;
        if (!describeOpen(what.get(), &whatSt)) failFor(errno, step, next);
        const std::string text = linkText(here.get());
        // Such a link's text need not be a path (a pipe reads like "pipe:[123]"); then the walked
        // name is shown.
        const std::string shown = text.starts_with('/') ? text : next;
        if (whatSt.isDirectory() && !last) {
          dir = std::move(what);
          done = shown;
          continue;
        }
        if (!last) missingDirectory(ENOTDIR, next);
        end.ownFd = -1;
        // In this directory a link's name is the descriptor's number: "3" gives 3, kept only if
        // fcntl finds it open.
        if (isOwnFdDir(dirSt)) {
          int fd = -1;
          if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc() &&
              ::fcntl(fd, F_GETFD) >= 0)
            end.ownFd = fd;
        }
        end.dir = std::move(dir);
        end.dirInfo = dirSt;
        end.name = name;
        end.path = shown;
        end.exists = true;
        end.info = whatSt;
        end.object = std::move(what);
        end.throughProc = true;
        return end;
      }
      std::string target = linkText(here.get());
      if (target.empty()) failFor(errno != 0 ? errno : ENAMETOOLONG, step, next);
      // A relative target goes on from the directory that holds the link, so `dir` and `done` stay
      // as they are.
      if (target.starts_with('/')) {
        Descriptor root(openAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY));
        if (!root.isOpen()) failFor(errno, step, "/");
        dir = std::move(root);
        done = "/";
      }
      pushComponents(target, todo);
      if (todo.empty()) todo.push_back(".");  // a link to "/" names its directory
      continue;
    }
    if (st.isDirectory() && !last) {
      // The descriptor just examined becomes the held directory; opening it again by name could
      // reach another one.
      dir = std::move(here);
      done = next;
      continue;
    }
    if (!last) missingDirectory(ENOTDIR, next);
    end.dir = std::move(dir);
    if (!describeOpen(end.dir.get(), &end.dirInfo)) failFor(errno, step, done);
    end.name = name;
    end.path = next;
    end.exists = true;
    end.info = st;
    end.object = std::move(here);
    return end;
  }
  // Only "." and ".." (or nothing): the directory itself.
  end.path = done.empty() ? "." : done;
  // A last component returns or fails inside the loop, so this is reached with nothing to walk,
  // and the directory stands as "." in itself.
  end.name = ".";
  end.exists = true;
  if (!describeOpen(dir.get(), &end.info)) failFor(errno, step, end.path);
  end.dirInfo = end.info;
  // `object` and `dir` each get a descriptor of their own for the same directory.
  end.object = Descriptor(::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0));
  end.dir = std::move(dir);
  return end;
}

Descriptor openWalked(const WalkedPath& walked, OpenAccess access, FileStep step) {
  // With O_NONBLOCK a pipe opened only for writing fails at once with ENXIO when it has no reader.
  const int flags = O_NONBLOCK | (access == OpenAccess::Read    ? O_RDONLY
                                  : access == OpenAccess::Write ? O_WRONLY
                                                                : O_RDWR);
  int fd;
  if (walked.ownFd >= 0) {
    fd = ::fcntl(walked.ownFd, F_DUPFD_CLOEXEC, 0);
  } else if (walked.throughProc) {
    // The open file that the link of /proc stands for, opened anew by it.
    const std::string proc = procPathOf(walked.object.get());
    // O_NOFOLLOW is left out here because the /proc link has to be followed to reach the held
    // file.
    do fd = ::open(proc.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
  } else {
    fd = openAt(walked.dir.get(), walked.name, flags | O_NOFOLLOW | O_NOCTTY);
  }
  if (fd < 0) failFor(errno, step, walked.path);
  Descriptor opened(fd);
  FileInfo st;
  if (!describeOpen(fd, &st)) failFor(errno, step, walked.path);
  // `walked.object` still holds the file found by the walk, so its identity can't have passed to a
  // new file meanwhile.
  if (st.id != walked.info.id)
    refuse(ErrorCode::PathFileAccessError,
           fromUtf8(absolutePath(walked.path)) + " was replaced while it was opened");
  return opened;
}

}  // namespace vox
