// The file calls on a POSIX host.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/descriptor.h"
#include "host/faults.h"
#include "host/file_system.h"
#include "host/info_posix.h"

namespace vox {

void Descriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Descriptor Descriptor::duplicate() const {
  // F_DUPFD_CLOEXEC, because a plain dup would clear close-on-exec on the copy. Both numbers share
  // one file offset, so a read through one moves the other; a failed copy is -1, as for none.
  return Descriptor(fd_ < 0 ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
}

namespace {

/// Open `path` with `flags` and O_CLOEXEC, again after a signal.
int openPath(const std::string& path, int flags, Descriptor* file) {
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  *file = Descriptor(fd);
  return 0;
}

/// Write all of `bytes` by `write(from, size, at)`, a host write of `size`
/// bytes from `from` that are `at` bytes into `bytes`; again after a signal.
/// Nothing allocated: writeAll is called in signal handlers.
template <typename Write>
int writeWhole(std::string_view bytes, std::size_t* done, Write write) {
  std::size_t put = 0;
  int error = 0;
  while (put < bytes.size()) {
    std::size_t size = bytes.size() - put;
    ssize_t n;
    if (int fault = takeFault(HostCall::Write, &size)) {
      // The fault goes through errno like a failed write's, so EINTR leads to another try and the
      // rest end the loop.
      errno = fault;
      n = -1;
    } else {
      // With 10 bytes of which the first write took 4, the next starts at byte 4 with at most 6,
      // whatever takeFault left in `size`; writeAt at offset 100 then puts them at 104.
      n = write(bytes.data() + put, std::min(size, bytes.size() - put), put);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno and could repeat without end, so it counts as a
      // full disk.
      error = n == 0 ? ENOSPC : errno;
      break;
    }
    put += static_cast<std::size_t>(n);
  }
  if (done) *done = put;
  return error;
}

}  // namespace

int openForReading(const std::string& path, Descriptor* file) {
  return openPath(path, O_RDONLY, file);
}

int openForWriting(const std::string& path, Descriptor* file) {
  // No O_TRUNC: a file already there keeps its bytes, and a shorter text written over it leaves
  // the old tail until cutTo.
  return openPath(path, O_WRONLY | O_CREAT, file);
}

int describe(int fd, FileInfo* info) { return describeFd(fd, info); }

int describePath(const std::string& path, FileInfo* info) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  *info = infoFromStat(st);
  return 0;
}

int readSome(int fd, char* into, std::size_t size, std::size_t* got) {
  return readOnce(fd, into, size, nullptr, got);
}

int readAt(int fd, char* into, std::size_t size, std::uint64_t offset, std::size_t* got) {
  return readOnce(fd, into, size, &offset, got);
}

int writeAll(int fd, std::string_view bytes, std::size_t* done) {
  return writeWhole(bytes, done, [fd](const char* from, std::size_t size, std::size_t) {
    return ::write(fd, from, size);
  });
}

int writeAt(int fd, std::string_view bytes, std::uint64_t offset, std::size_t* done) {
  return writeWhole(bytes, done, [fd, offset](const char* from, std::size_t size, std::size_t at) {
    return ::pwrite(fd, from, size, static_cast<off_t>(offset + at));
  });
}

int cutTo(int fd, std::uint64_t size) {
  int result;
  do {
    const int fault = takeFault(HostCall::Cut);
    errno = fault;
    result = fault != 0 ? -1 : ::ftruncate(fd, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

int syncToDisk(int fd) {
  if (int fault = takeFault(HostCall::Sync)) return fault;
  return ::fsync(fd) == 0 ? 0 : errno;
}

int closeChecked(Descriptor& file) {
  const int fd = file.release();
  if (fd < 0) return 0;
  const int fault = takeFault(HostCall::Close);
  // Closed whatever the fault: no descriptor is left open.
  if (::close(fd) == 0 && fault == 0) return 0;
  const int error = fault != 0 ? fault : errno;
  // No second close after EINTR: on Linux the number is already free, and another thread may have
  // been given it.
  return error == EINTR ? 0 : error;
}

// Moves the descriptor's offset to the next data and returns the bytes passed over: from 4096 with
// data at 65536, 61440; 0 where data starts here. None when the descriptor cannot seek or the host
// cannot tell.
std::optional<std::uint64_t> skipHole(int fd) {
  const off_t here = ::lseek(fd, 0, SEEK_CUR);
  off_t data = here < 0 ? -1 : ::lseek(fd, here, SEEK_DATA);
  // Only a hole is left (or the end is here): the reading goes on at the end.
  if (data < 0 && errno == ENXIO) data = ::lseek(fd, 0, SEEK_END);
  if (data < 0) return std::nullopt;
  // An offset past the end makes SEEK_END land before `here`, and the unsigned difference would
  // wrap to a huge count.
  return data > here ? static_cast<std::uint64_t>(data - here) : 0;
}

bool waitReadable(int fd, int seconds) { return pollReadable(fd, seconds); }

void blockAgain(int fd) { clearNonBlocking(fd); }

bool lockExclusive(int fd, int seconds) {
  timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    // LOCK_NB in a loop, as a blocking flock has no time limit. The try comes before the clock, so
    // `seconds` of 0 still makes one.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no locks here: none to wait for
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= seconds) return false;
    const timespec pause{0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

// Names come in the host's order, unsorted. An empty list is a directory without entries, nullopt
// one that could not be opened.
std::optional<std::vector<std::string>> listDirectory(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    // Copied now, as the next readdir may overwrite the entry.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  return names;
}

}  // namespace vox
