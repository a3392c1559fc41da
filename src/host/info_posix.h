// Between the POSIX files of the host layer only: the program's FileInfo
// of a host record, and the calls on a descriptor that the host's file
// calls and the file system in memory's pass-through both make. Included
// by *_posix.cc alone.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/file_info.h"

namespace vox {

/// What `st` tells, as the program's FileInfo.
FileInfo infoFromStat(const struct stat& st);

/// What the file open at `fd` is.
int describeFd(int fd, FileInfo* info);

/// One read of up to `size` bytes from `fd`, at `offset` when given (its
/// own offset left alone), else at its offset, made again when
/// interrupted; `*got` 0 at the end.
int readOnce(int fd, char* into, std::size_t size, const std::uint64_t* offset, std::size_t* got);

/// Wait up to `seconds` for `fd` to have bytes to read or to end (poll),
/// waiting on when interrupted; false when neither came.
bool pollReadable(int fd, int seconds);

/// Let reads and writes of `fd` wait again (O_NONBLOCK cleared).
void clearNonBlocking(int fd);

/// The path by which the host reaches the file open at `fd` ("/proc/self/fd/N").
inline std::string procPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace vox
