// The program's FileInfo of a POSIX host's record, for every POSIX file of
// the host layer and for the file system in memory's pass-through.
#include "host/info_posix.h"

#include <sys/stat.h>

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

}  // namespace vox
