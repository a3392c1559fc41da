// What the tree in memory takes from a POSIX host: its descriptors passed
// through to it, and its paths, which are the tree's own form.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/info_posix.h"
#include "host/memory_passthrough.h"

namespace vox::memory_host {

int hostRead(int fd, char* into, std::size_t size, const std::uint64_t* offset, std::size_t* got) {
  return readOnce(fd, into, size, offset, got);
}

int hostWrite(int fd, const char* bytes, std::size_t size, const std::uint64_t* offset,
              std::size_t* put) {
  ssize_t n;
  // With an offset, pwrite leaves the descriptor's own position alone; without one, write goes at
  // that position and moves it on. A short write counts as success, so the caller has to send what
  // lies beyond *put.
  do n = offset ? ::pwrite(fd, bytes, size, static_cast<off_t>(*offset)) : ::write(fd, bytes, size);
  while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  // No progress becomes an error, so that a caller looping over the rest cannot spin for ever.
  if (n == 0) return ENOSPC;
  *put = static_cast<std::size_t>(n);
  return 0;
}

int hostDescribe(int fd, FileInfo* info) { return describeFd(fd, info); }

int hostCut(int fd, std::uint64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int hostSync(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

// Not repeated after a signal: Linux has given the number up by then, and a second close could hit
// a file opened since.
int hostClose(int fd) { return ::close(fd) == 0 ? 0 : errno; }

// Gives the new descriptor itself, or -1 with the reason in errno, where hostSync and hostClose
// return the error.
int hostDuplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

bool hostWaitReadable(int fd, int seconds) { return pollReadable(fd, seconds); }

void hostBlockAgain(int fd) { clearNonBlocking(fd); }

bool hostJudgesLinks() { return true; }

std::string treePath(std::string_view hostPath) { return std::string(hostPath); }

std::string hostText(std::string_view path) { return std::string(path); }

bool isTopOfTree(std::string_view done) { return done == "/"; }

std::string startDirectory() { return "/"; }

bool isWholeHostPath(std::string_view hostPath) { return hostPath.starts_with('/'); }

}  // namespace vox::memory_host
