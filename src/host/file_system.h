// The host's file calls, one small function each.
//
// Every call that can fail returns the host's error number (host/errors.h),
// 0 when it did what was asked; a call the host interrupts (EINTR) is made
// again inside, so callers never see it. Paths are host paths in UTF-8.
// The walk from held directories and the calls on what it reached are in
// host/walk.h; the steps of replacing a file whole in host/replace_steps.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/descriptor.h"
#include "host/file_info.h"

namespace vox {

/// Open the file at `path` for reading (following links), into `file`.
int openForReading(const std::string& path, Descriptor* file);

/// Open or create the file at `path` for writing, without emptying it
/// (mode 0666 less the umask for a new one), into `file`.
int openForWriting(const std::string& path, Descriptor* file);

/// What the file open at `fd` is.
int describe(int fd, FileInfo* info);

/// What the file at `path` is, its links followed.
int describePath(const std::string& path, FileInfo* info);

/// Read up to `size` bytes from `fd` at its offset; `*got` 0 at the end.
int readSome(int fd, char* into, std::size_t size, std::size_t* got);

/// Read up to `size` bytes from `fd` at `offset`, leaving its offset alone.
int readAt(int fd, char* into, std::size_t size, std::uint64_t offset, std::size_t* got);

/// Write all of `bytes` to `fd` at its offset; `*done` (when given) counts
/// what reached the file even when a later part failed. A write that takes
/// nothing fails with ENOSPC. Safe in a signal handler.
int writeAll(int fd, std::string_view bytes, std::size_t* done = nullptr);

/// Write all of `bytes` to `fd` at `offset`; `*done` as for writeAll.
int writeAt(int fd, std::string_view bytes, std::uint64_t offset, std::size_t* done = nullptr);

/// Cut or extend the file open at `fd` to `size` bytes (EINVAL for what
/// cannot be cut: a pipe, a device).
int cutTo(int fd, std::uint64_t size);

/// Put the file open at `fd` on the disk.
int syncToDisk(int fd);

/// Close `file`, reporting the host's error of the close (an interrupted
/// close is taken as done).
int closeChecked(Descriptor& file);

/// From the offset of `fd`, move it past a hole of a sparse file: the
/// bytes passed over (0 when none). Nothing when the host cannot tell
/// where the data is; the offset is then unchanged.
std::optional<std::uint64_t> skipHole(int fd);

/// Wait up to `seconds` for the file open at `fd` (a pipe) to have bytes to
/// read or to end; false when neither came.
bool waitReadable(int fd, int seconds);

/// Let reads and writes of the file open at `fd` wait again (opened without
/// waiting, so that the open of a pipe would not wait for its other end).
void blockAgain(int fd);

/// Take an exclusive lock on the file open at `fd`, waiting up to
/// `seconds` for another holder to let go; false when it did not. A file
/// system without locks has none to wait for: true.
bool lockExclusive(int fd, int seconds);

/// The names in the directory `dir` ("" for the current one), without "."
/// and ".."; nothing when it cannot be listed.
std::optional<std::vector<std::string>> listDirectory(const std::string& dir);

}  // namespace vox
