// The program's FileInfo of a POSIX host's record, and the calls on a
// descriptor, for every POSIX file of the host layer and for the file
// system in memory's pass-through.
#include "host/info_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vox {

FileInfo infoFromStat(const struct stat& st) {
  FileInfo info;
  info.id.volume = static_cast<std::uint64_t>(st.st_dev);
  info.id.index = static_cast<std::uint64_t>(st.st_ino);
  if (S_ISREG(st.st_mode))
    info.kind = FileKind::Regular;
  else if (S_ISDIR(st.st_mode))
    info.kind = FileKind::Directory;
  else if (S_ISFIFO(st.st_mode))
    info.kind = FileKind::Pipe;
  else if (S_ISLNK(st.st_mode))
    info.kind = FileKind::Link;
  else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    info.kind = FileKind::Device;
  else
    info.kind = FileKind::Other;
  info.owner = st.st_uid;
  info.group = st.st_gid;
  info.mode = st.st_mode & 07777;
  info.device = static_cast<std::uint64_t>(st.st_rdev);
  return info;
}

int describeFd(int fd, FileInfo* info) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  *info = infoFromStat(st);
  return 0;
}

int readOnce(int fd, char* into, std::size_t size, const std::uint64_t* offset, std::size_t* got) {
  ssize_t n;
  do n = offset ? ::pread(fd, into, size, static_cast<off_t>(*offset)) : ::read(fd, into, size);
  while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  *got = static_cast<std::size_t>(n);
  return 0;
}

bool pollReadable(int fd, int seconds) {
  pollfd p{fd, POLLIN, 0};
  int ready;
  do ready = ::poll(&p, 1, seconds * 1000);
  while (ready < 0 && errno == EINTR);
  return ready != 0;
}

void clearNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

}  // namespace vox
