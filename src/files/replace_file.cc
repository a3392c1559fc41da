#include "files/replace_file.h"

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
#include "files/held_dir.h"
#include "host/signal_hold.h"

namespace vox {

namespace {

/// Letters and digits of the hidden files' last six characters.
constexpr std::string_view kNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

/// The identity of the file that `st` describes.
FileId idOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

/// A name ".NAME.XXXXXX" for a hidden file beside `name`.
std::string hiddenNameFor(const std::string& name) {
  static std::mt19937_64 random(std::random_device{}() ^
                                (static_cast<std::uint64_t>(::getpid()) << 32) ^
                                static_cast<std::uint64_t>(::time(nullptr)));
  std::string hidden = "." + name + ".";
  for (int i = 0; i < 6; ++i) hidden += kNameChars[random() % kNameChars.size()];
  return hidden;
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

}  // namespace

FileReplacement::FileReplacement(const std::string& path, const ReplaceLimits& limits)
    : walked_(walkPath(path, FileStep::OpenWrite)) {
  target_ = walked_.path;
  const std::string shown = fromUtf8(fromRoot(target_));
  if (walked_.exists) {
    const struct stat& st = walked_.st;
    const FileId id = idOf(st);
    for (const KeptFile& file : limits.kept)
      if (file.id == id) refuse(ErrorCode::FileAlreadyOpen, file.reason);
    if (S_ISREG(st.st_mode) && FileHold::isHeld(id))
      refuse(ErrorCode::FileAlreadyOpen, shown + " is open in the program already");
    int ownFd = walked_.ownFd;
    // The file that standard output or standard error is, by another name.
    for (int fd : {1, 2}) {
      struct stat stream;
      if (ownFd < 0 && S_ISREG(st.st_mode) && ::fstat(fd, &stream) == 0 &&
          S_ISREG(stream.st_mode) && idOf(stream) == id)
        ownFd = fd;
    }
    if (!S_ISREG(st.st_mode) || ownFd >= 0) {
      if (limits.regularOnly) refuse(ErrorCode::PathFileAccessError, shown + " is no regular file");
      startDirect(ownFd);
      return;
    }
    // A file that this user may not write is not replaced either.
    const int access = walked_.throughProc
                           ? ::access(procPathOf(walked_.object.get()).c_str(), W_OK)
                           : ::faccessat(walked_.dir.get(), walked_.name.c_str(), W_OK, AT_EACCESS);
    if (access != 0) failFor(errno, FileStep::OpenWrite, target_);
    exists_ = true;
    old_ = st;
    hold_ = FileHold(id);
  }
  // The open file behind a link of /proc has no directory to write beside.
  if (walked_.throughProc || !startRename()) startInPlace();
}

bool FileReplacement::startRename() {
  // A new file is made as any file is; one that is to replace another is
  // closed to others until it has the old one's owner, mode and ACLs.
  const mode_t mode = exists_ ? 0600 : 0666;
  const int dir = walked_.dir.get();
  int fd;
  do fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  unnamed_ = fd >= 0;
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files here: a named one, which a stop removes.
    signals_.emplace([this] { undo(); });
    for (int tries = 0; tries < 100; ++tries) {
      const std::string name = hiddenNameFor(walked_.name);
      do
        fd =
            ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
      while (fd < 0 && errno == EINTR);
      if (fd >= 0) {
        hidden_ = name;
        break;
      }
      if (errno != EEXIST) break;
    }
  }
  if (fd < 0) {
    const int error = errno;
    signals_.reset();
    if (exists_ && (error == EACCES || error == EPERM)) return false;
    failFor(error, FileStep::OpenWrite, target_);
  }
  Descriptor made(fd);
  if (exists_ && !takeOldFilesPlace(fd)) {
    undo();
    signals_.reset();
    return false;
  }
  keep_ = Descriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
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
  const std::string oldPath = procPathOf(walked_.object.get());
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
  if (::fchmod(fd, old_.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0) return false;
  return now.st_uid == old_.st_uid && now.st_gid == old_.st_gid &&
         (now.st_mode & 07777) == (old_.st_mode & 07777);
}

void FileReplacement::startInPlace() {
  Descriptor opened = openWalked(walked_, O_RDWR | O_NONBLOCK, FileStep::OpenWrite);
  const int fd = opened.get();
  struct stat st;
  if (::fstat(fd, &st) != 0) failFor(errno, FileStep::OpenWrite, target_);
  // Still the regular file that was looked at.
  if (!S_ISREG(st.st_mode) || (exists_ && idOf(st) != idOf(old_)))
    fail(ErrorCode::PathFileAccessError);
  blockAgain(fd);
  // One rewrite at a time: a second run waits for the first to finish.
  if (!lockExclusive(fd, kLockWaitSeconds))
    refuse(ErrorCode::PermissionDenied,
           fromUtf8(fromRoot(target_)) + " is being written by another run: not written");
  signals_.emplace([this] { undo(); });
  oldBytes_ = contentOf(fd, target_);
  keep_ = Descriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!keep_.isOpen()) failFor(errno, FileStep::OpenWrite, target_);
  writer_.emplace(TextWriter::adopt(std::move(opened), true, target_));
  way_ = Way::InPlace;
}

void FileReplacement::startDirect(int ownFd) {
  // Without a reader, opening a pipe would wait; with O_NONBLOCK it fails
  // at once (ENXIO, the drive not ready). The program's own descriptor is
  // used as it is, at its own offset.
  walked_.ownFd = ownFd;
  Descriptor opened = openWalked(walked_, O_WRONLY | O_NONBLOCK, FileStep::OpenWrite);
  if (ownFd < 0) blockAgain(opened.get());
  writer_.emplace(TextWriter::adopt(std::move(opened), false, target_));
  way_ = Way::Direct;
}

bool FileReplacement::linkIn(const std::string& name) {
  const int dir = walked_.dir.get();
  if (::linkat(AT_FDCWD, procPathOf(keep_.get()).c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) ==
      0)
    return true;
  if (errno != ENOENT) return false;
  // No /proc: the descriptor itself, where the host lets this user.
  return ::linkat(keep_.get(), "", dir, name.c_str(), AT_EMPTY_PATH) == 0;
}

void FileReplacement::undo() {
  if (writer_) {
    writer_->discard();
    if (way_ == Way::InPlace && writer_->bytesWritten() > 0 && oldBytes_)
      putBack(keep_.get(), *oldBytes_);
  }
  if (!hidden_.empty()) ::unlinkat(walked_.dir.get(), hidden_.c_str(), 0);
  hidden_.clear();
}

FileReplacement::~FileReplacement() {
  if (!committed_) undo();
  signals_.reset();  // a stop signal that came meanwhile takes its course now
}

std::optional<FileId> FileReplacement::oldId() const {
  if (!exists_) return std::nullopt;
  return idOf(old_);
}

std::optional<std::string> FileReplacement::oldBytes() {
  if (!exists_) return std::nullopt;
  if (!oldBytes_) {
    Descriptor opened = openWalked(walked_, O_RDONLY | O_NONBLOCK, FileStep::OpenRead);
    oldBytes_ = contentOf(opened.get(), target_);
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
  const int dir = walked_.dir.get();
  {
    // From its link to its rename the new file has a hidden name: no stop
    // comes in between.
    SignalHold linking([this] { undo(); });
    SignalHold::stopIfAsked();
    if (unnamed_) {
      if (!exists_ && linkIn(walked_.name)) {
        committed_ = true;
        return written;
      }
      for (int tries = 0; tries < 100 && hidden_.empty(); ++tries) {
        const std::string name = hiddenNameFor(walked_.name);
        if (linkIn(name))
          hidden_ = name;
        else if (errno != EEXIST)
          failFor(errno, FileStep::Replace, target_);
      }
      if (hidden_.empty()) failFor(EEXIST, FileStep::Replace, target_);
    }
    if (::renameat(dir, hidden_.c_str(), dir, walked_.name.c_str()) == 0) {
      hidden_.clear();
      committed_ = true;
      return written;
    }
    const int error = errno;
    undo();
    // Refused to replace the old file by name (a sticky directory lets only
    // its owner do that): its bytes are written over it instead.
    if (!exists_ || (error != EPERM && error != EACCES)) failFor(error, FileStep::Replace, target_);
  }
  const std::string bytes = contentOf(keep_.get(), target_);
  keep_.reset();
  signals_.reset();
  writer_.reset();
  startInPlace();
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
