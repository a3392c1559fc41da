#include "files/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "files/link_rule.h"

namespace vox {

namespace {

/// A replacement lasts well under a second; a hidden file this much older
/// than its last change belongs to a run that was killed.
constexpr time_t kLeftoverAge = 10 * 60;

/// Letters and digits of the hidden files' last six characters.
constexpr std::string_view kNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

/// The identity of the file that `st` describes.
FileId idOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

/// The directory part of a host path, with its final "/", or "".
std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// The last component of a host path.
std::string nameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// True for the name of a hidden file made for replacing `name`.
bool isHiddenNameOf(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + 8 || entry[0] != '.' || entry.substr(1, name.size()) != name ||
      entry[name.size() + 1] != '.')
    return false;
  for (char c : entry.substr(name.size() + 2))
    if (kNameChars.find(c) == std::string_view::npos) return false;
  return true;
}

/// Remove from `dir` the hidden files for `name` of runs that were killed.
/// What cannot be removed stays; nothing is reported.
void removeLeftovers(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(d)) {
    if (!isHiddenNameOf(e->d_name, name)) continue;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        now - st.st_mtime > kLeftoverAge)
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

/// A new file `dir`.NAME.XXXXXX for `name`, made with `mode` (less the
/// umask, or as a default ACL of the directory says); its path into
/// `made`. -1, with errno set, when none can be made.
int makeHidden(const std::string& dir, const std::string& name, mode_t mode, std::string* made) {
  static std::mt19937_64 random(std::random_device{}() ^
                                (static_cast<std::uint64_t>(::getpid()) << 32) ^
                                static_cast<std::uint64_t>(::time(nullptr)));
  for (int tries = 0; tries < 100; ++tries) {
    std::string path = dir + "." + name + ".";
    for (int i = 0; i < 6; ++i) path += kNameChars[random() % kNameChars.size()];
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      *made = path;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

/// The whole content of the file open at `fd`, read from its start
/// without moving its offset; `path` names it in a failure.
std::string contentOf(int fd, const std::string& path) {
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failFor(errno, FileStep::Read, path);
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

/// Write `bytes` over the start of the file open at `fd` and cut it to
/// their length, as far as the host lets; nothing is reported.
void putBack(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the rest was never written over
    done += static_cast<std::size_t>(n);
  }
  while (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 && errno == EINTR) {
  }
}

/// The names of the extended attributes of the file at `path` (not
/// following a link) or, without a path, of the file open at `fd`; none
/// when the file system has none. False when they cannot be listed.
bool attributeNames(const std::string* path, int fd, std::vector<std::string>* names) {
  names->clear();
  for (;;) {
    ssize_t size = path ? ::llistxattr(path->c_str(), nullptr, 0) : ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string list(static_cast<std::size_t>(size), '\0');
    ssize_t got = path ? ::llistxattr(path->c_str(), list.data(), list.size())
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
    ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) {
      *failed = errno != ENODATA;
      return false;
    }
    value->assign(static_cast<std::size_t>(size), '\0');
    ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value->data(), value->size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) {
      *failed = errno != ENODATA;
      return false;
    }
    value->resize(static_cast<std::size_t>(got));
    return true;
  }
}

/// Clear O_NONBLOCK, with which a pipe or device was opened so that the
/// open would not wait: its writes may wait for a slow reader.
void blockAgain(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

/// Open `path` with `flags`, again after a signal.
int openRetrying(const std::string& path, int flags) {
  int fd;
  do fd = ::open(path.c_str(), flags);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

void FileReplacement::Hidden::remove() {
  if (!path.empty()) ::unlink(path.c_str());
  path.clear();
}

FileReplacement::FileReplacement(const std::string& path, const ReplaceLimits& limits) {
  const LinkTarget link = followLinks(path);
  target_ = link.path;
  struct stat st;
  const bool found =
      (link.handedOn ? ::stat(target_.c_str(), &st) : ::lstat(target_.c_str(), &st)) == 0;
  const int lookError = errno;
  if (found) {
    const FileId id = idOf(st);
    for (const KeptFile& file : limits.kept)
      if (file.id == id) refuse(ErrorCode::FileAlreadyOpen, file.reason);
    if (S_ISREG(st.st_mode) && FileHold::isHeld(id))
      refuse(ErrorCode::FileAlreadyOpen,
             fromUtf8(fromRoot(target_)) + " is open in the program already");
    // A link where the links were just followed has been put there since.
    if (S_ISLNK(st.st_mode)) fail(ErrorCode::PathFileAccessError);
    if (!S_ISREG(st.st_mode)) {
      if (limits.regularOnly)
        refuse(ErrorCode::PathFileAccessError, fromUtf8(fromRoot(target_)) + " is no regular file");
      startDirect(link.handedOn);
      return;
    }
    // A file that this user may not write is not replaced either.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
      failFor(errno, FileStep::OpenWrite, target_);
    exists_ = true;
    old_ = st;
    hold_ = FileHold(id);
  } else if (link.handedOn) {
    failFor(lookError, FileStep::OpenWrite, target_);
  }
  // The open file behind a link of /proc has no directory to write beside.
  if (link.handedOn || !startRename()) startInPlace(link.handedOn);
}

bool FileReplacement::startRename() {
  const std::string dir = directoryOf(target_);
  const std::string name = nameOf(target_);
  removeLeftovers(dir, name);
  // A new file is made as any file is; one that is to replace another is
  // closed to others until it has the old one's owner, mode and ACLs.
  int fd = makeHidden(dir, name, exists_ ? 0600 : 0666, &temp_.path);
  if (fd < 0) {
    if (exists_ && (errno == EACCES || errno == EPERM)) return false;
    failFor(errno, FileStep::OpenWrite, target_);
  }
  Descriptor made(fd);
  if (exists_ && !takeOldFilesPlace(fd)) {
    temp_.remove();
    return false;
  }
  keep_ = Descriptor(::dup(fd));
  if (!keep_.isOpen()) failFor(errno, FileStep::OpenWrite, target_);
  writer_.emplace(TextWriter::adopt(std::move(made), false, target_));
  way_ = Way::Rename;
  return true;
}

bool FileReplacement::takeOldFilesPlace(int fd) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old_.st_uid || now.st_gid != old_.st_gid) &&
      ::fchown(fd, old_.st_uid, old_.st_gid) != 0)
    return false;
  // The attributes the new file got on its own (a default ACL of the
  // directory) go, and the old file's come.
  std::vector<std::string> oldNames, newNames;
  if (!attributeNames(&target_, -1, &oldNames) || !attributeNames(nullptr, fd, &newNames))
    return false;
  for (const std::string& name : newNames)
    if (std::find(oldNames.begin(), oldNames.end(), name) == oldNames.end() &&
        ::fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA)
      return false;
  std::string value;
  for (const std::string& name : oldNames) {
    bool failed = false;
    if (!attributeValue(target_, name, &value, &failed)) {
      if (failed) return false;
      continue;  // gone from the old file in between
    }
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  // The mode last: a change of owner may clear set-id bits, and an ACL
  // sets the group bits, which the old mode holds as the ACL's mask.
  if (::fchmod(fd, old_.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0) return false;
  return now.st_uid == old_.st_uid && now.st_gid == old_.st_gid &&
         (now.st_mode & 07777) == (old_.st_mode & 07777);
}

void FileReplacement::startInPlace(bool handedOn) {
  const int fd = openRetrying(
      target_, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (handedOn ? 0 : O_NOFOLLOW));
  if (fd < 0) failFor(errno, FileStep::OpenWrite, target_);
  Descriptor opened(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) failFor(errno, FileStep::OpenWrite, target_);
  // Still the regular file that was looked at.
  if (!S_ISREG(st.st_mode) || (exists_ && idOf(st) != idOf(old_)))
    fail(ErrorCode::PathFileAccessError);
  blockAgain(fd);
  oldBytes_ = contentOf(fd, target_);
  keep_ = Descriptor(::dup(fd));
  if (!keep_.isOpen()) failFor(errno, FileStep::OpenWrite, target_);
  writer_.emplace(TextWriter::adopt(std::move(opened), true, target_));
  way_ = Way::InPlace;
}

void FileReplacement::startDirect(bool handedOn) {
  // Without a reader, opening a pipe would wait; with O_NONBLOCK it fails
  // at once (ENXIO, the drive not ready).
  const int fd = openRetrying(
      target_, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (handedOn ? 0 : O_NOFOLLOW));
  if (fd < 0) failFor(errno, FileStep::OpenWrite, target_);
  Descriptor opened(fd);
  blockAgain(fd);
  writer_.emplace(TextWriter::adopt(std::move(opened), false, target_));
  way_ = Way::Direct;
}

FileReplacement::~FileReplacement() {
  if (committed_ || !writer_) return;
  writer_->discard();
  if (way_ == Way::InPlace && writer_->bytesWritten() > 0 && oldBytes_)
    putBack(keep_.get(), *oldBytes_);
  // A hidden file goes with temp_.
}

std::optional<FileId> FileReplacement::oldId() const {
  if (!exists_) return std::nullopt;
  return idOf(old_);
}

std::optional<std::string> FileReplacement::oldBytes() {
  if (!exists_) return std::nullopt;
  if (!oldBytes_) {
    const int fd = openRetrying(target_, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) failFor(errno, FileStep::OpenRead, target_);
    Descriptor opened(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0 || idOf(st) != idOf(old_)) fail(ErrorCode::PathFileAccessError);
    oldBytes_ = contentOf(fd, target_);
  }
  return oldBytes_;
}

FileId FileReplacement::commit() {
  if (committed_ || !writer_) fail(ErrorCode::BadFileNameOrNumber);
  const FileId written = writer_->fileId();
  writer_->close();
  if (way_ != Way::Rename) {
    committed_ = true;
    return written;
  }
  // On the disk before it takes the name: after a crash the name holds
  // the old file or the whole new one.
  if (::fsync(keep_.get()) != 0) failFor(errno, FileStep::Write, target_);
  if (::rename(temp_.path.c_str(), target_.c_str()) == 0) {
    temp_.path.clear();
    committed_ = true;
    return written;
  }
  const int error = errno;
  // Refused to replace the old file by name (a sticky directory lets only
  // its owner do that): its bytes are written over it instead.
  if (!exists_ || (error != EPERM && error != EACCES)) failFor(error, FileStep::Replace, target_);
  const std::string bytes = contentOf(keep_.get(), target_);
  temp_.remove();
  keep_.reset();
  startInPlace(false);
  writer_->write(bytes);
  writer_->close();
  committed_ = true;
  return idOf(old_);
}

FileId replaceFile(const std::string& path, std::string_view bytes, const ReplaceLimits& limits) {
  FileReplacement file(path, limits);
  file.writer().write(bytes);
  return file.commit();
}

}  // namespace vox
