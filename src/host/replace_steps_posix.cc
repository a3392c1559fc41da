// The steps of replacing a file on a POSIX host: O_TMPFILE, linkat through
// /proc, renameat, and the old file's owner, mode and extended attributes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include "host/faults.h"
#include "host/info_posix.h"
#include "host/replace_steps.h"

namespace vox {

namespace {

/// The names of the extended attributes of the file at `path` (the old
/// file, by its /proc path) or, without a path, of the file open at `fd`;
/// none when the file system has none. False when they cannot be listed.
bool attributeNames(const std::string* path, int fd, std::vector<std::string>* names) {
  names->clear();
  for (;;) {
    ssize_t size = path ? ::listxattr(path->c_str(), nullptr, 0) : ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string list(static_cast<std::size_t>(size), '\0');
    ssize_t got = path ? ::listxattr(path->c_str(), list.data(), list.size())
                       : ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew in between
    if (got < 0) return errno == ENOTSUP;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      std::size_t end = list.find('\0', at);
      if (end == std::string::npos) end = static_cast<std::size_t>(got);
      if (end > at) names->push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return true;
  }
}

/// The value of the extended attribute `name` of the file at `path`; false
/// when it has gone in between.
bool attributeValue(const std::string& path, const std::string& name, std::string* value,
                    bool* failed) {
  for (;;) {
    ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) {
      *failed = errno != ENODATA;
      return false;
    }
    value->assign(static_cast<std::size_t>(size), '\0');
    ssize_t got = ::getxattr(path.c_str(), name.c_str(), value->data(), value->size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) {
      *failed = errno != ENODATA;
      return false;
    }
    value->resize(static_cast<std::size_t>(got));
    return true;
  }
}

/// Open `name` in the directory `dir` with `flags`, again after a signal.
int openIn(int dir, const char* name, int flags, unsigned mode, Descriptor* file) {
  int fd;
  do fd = ::openat(dir, name, flags | O_CLOEXEC, static_cast<mode_t>(mode));
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  *file = Descriptor(fd);
  return 0;
}

}  // namespace

int createUnnamed(const WalkedPath& at, unsigned mode, Descriptor* file) {
  if (int fault = takeFault(HostCall::CreateUnnamed)) return fault;
  return openIn(at.dir.get(), ".", O_TMPFILE | O_RDWR, mode, file);
}

int createExclusive(const WalkedPath& at, const std::string& name, unsigned mode,
                    Descriptor* file) {
  return openIn(at.dir.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode, file);
}

bool takeOwnerAndAttributes(int fd, const WalkedPath& old) {
  const FileInfo& was = old.info;
  struct stat now;
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != was.owner || now.st_gid != was.group) &&
      ::fchown(fd, was.owner, was.group) != 0)
    return false;
  // The attributes the new file got on its own (a default ACL of the
  // directory) go, and the old file's come.
  const std::string oldPath = procPathOf(old.object.get());
  std::vector<std::string> oldNames, newNames;
  if (!attributeNames(&oldPath, -1, &oldNames) || !attributeNames(nullptr, fd, &newNames))
    return false;
  for (const std::string& name : newNames)
    if (std::find(oldNames.begin(), oldNames.end(), name) == oldNames.end() &&
        ::fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA)
      return false;
  std::string value;
  for (const std::string& name : oldNames) {
    bool failed = false;
    if (!attributeValue(oldPath, name, &value, &failed)) {
      if (failed) return false;
      continue;  // gone from the old file in between
    }
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  // The mode last: a change of owner may clear set-id bits, and an ACL
  // sets the group bits, which the old mode holds as the ACL's mask.
  if (::fchmod(fd, was.mode & 07777) != 0 || ::fstat(fd, &now) != 0) return false;
  return now.st_uid == was.owner && now.st_gid == was.group &&
         (now.st_mode & 07777) == (was.mode & 07777);
}

int checkWritable(const WalkedPath& walked) {
  const int access = walked.throughProc
                         ? ::access(procPathOf(walked.object.get()).c_str(), W_OK)
                         : ::faccessat(walked.dir.get(), walked.name.c_str(), W_OK, AT_EACCESS);
  return access == 0 ? 0 : errno;
}

int linkIn(const WalkedPath& at, int fd, const std::string& name) {
  if (int fault = takeFault(HostCall::Link)) return fault;
  const int dir = at.dir.get();
  if (::linkat(AT_FDCWD, procPathOf(fd).c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return 0;
  if (errno != ENOENT) return errno;
  // No /proc: the descriptor itself, where the host lets this user.
  return ::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

int renameOver(const WalkedPath& at, const std::string& from, const std::string& to) {
  if (int fault = takeFault(HostCall::Rename)) return fault;
  const int dir = at.dir.get();
  return ::renameat(dir, from.c_str(), dir, to.c_str()) == 0 ? 0 : errno;
}

void removeName(const WalkedPath& at, const std::string& name) {
  ::unlinkat(at.dir.get(), name.c_str(), 0);
}

std::uint64_t runSeed() {
  return (static_cast<std::uint64_t>(::getpid()) << 32) ^
         static_cast<std::uint64_t>(::time(nullptr));
}

}  // namespace vox
