// Between the POSIX files of the host layer only: the program's FileInfo
// of a host record. Included by *_posix.cc alone.
#pragma once

#include <sys/stat.h>

#include <string>

#include "host/file_info.h"

namespace vox {

/// What `st` tells, as the program's FileInfo.
FileInfo infoFromStat(const struct stat& st);

/// The path by which the host reaches the file open at `fd` ("/proc/self/fd/N").
inline std::string procPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace vox
