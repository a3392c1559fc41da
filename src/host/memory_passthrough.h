// Between the memory files of the host layer only: what the tree in memory
// (host/memory_host.h) takes from the host it runs on. One implementation
// per host, memory_passthrough_posix.cc and memory_passthrough_windows.cc.
//
// The host's own descriptors (below kFirstMemoryFd: the standard streams,
// a test's files and pipes) are passed through to the host here, each
// call as the host's file calls make it (host/file_system.h): error
// numbers by <cerrno>'s names, an interrupted call made again. Faults
// planned on host calls are taken by the callers, not here.
//
// The form of host paths: on a POSIX host the tree's own ("/" the root, "/"
// between names); on Windows, drives and either separator, turned into the
// tree's form and back (treePath, hostText).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_info.h"

namespace vox::memory_host {

/// Read up to `size` bytes from the host's `fd`, at `offset` when given
/// (its own offset left alone), else at its offset; `*got` 0 at the end.
int hostRead(int fd, char* into, std::size_t size, const std::uint64_t* offset, std::size_t* got);

/// Write some of `size` bytes (one call of the host) to the host's `fd`, at
/// `offset` when given, else at its offset; `*put` what it took (more than
/// 0 when it returns 0).
int hostWrite(int fd, const char* bytes, std::size_t size, const std::uint64_t* offset,
              std::size_t* put);

/// What the host's `fd` is.
int hostDescribe(int fd, FileInfo* info);

/// Cut or extend the host's `fd` to `size` bytes.
int hostCut(int fd, std::uint64_t size);

/// Put the host's `fd` on the disk.
int hostSync(int fd);

/// Close the host's `fd`.
int hostClose(int fd);

/// A second descriptor of the host's `fd`, or -1.
int hostDuplicate(int fd);

/// Wait up to `seconds` for the host's `fd` to have bytes to read or to end.
bool hostWaitReadable(int fd, int seconds);

/// Let reads of the host's `fd` wait again.
void hostBlockAgain(int fd);

/// True when the host judges links by the rule for protected links
/// (POSIX); a Windows host follows every link.
bool hostJudgesLinks();

/// The host path `hostPath` in the tree's own form: "/" between names, a
/// whole path from "/". On Windows each drive is a directory of "/" named
/// "C:" (its root: ".." from it stays there); "\" and "/" both part names,
/// a path from "\" starts at the current drive's root, and "X:" with no
/// separator after it at drive X's root too (the tree keeps one current
/// directory, not one per drive).
std::string treePath(std::string_view hostPath);

/// The tree path `path` as the host writes it (on Windows "C:\BOARD\A.ANS").
std::string hostText(std::string_view path);

/// True when the tree path `done` (whole, as the walk builds it) is the
/// top of a tree, which ".." does not leave: "/", or a drive's root on
/// Windows.
bool isTopOfTree(std::string_view done);

/// The tree path of the current directory after a reset, made there as a
/// directory: "/" itself on POSIX; on Windows drive C:'s root, "/C:".
std::string startDirectory();

/// True when `hostPath` stands whole in a message as it is (host/current_directory.h).
bool isWholeHostPath(std::string_view hostPath);

/// The tree path of the current directory; empty when it was removed
/// (memory_host.cc, for the host's side).
std::string currentTreePath();

}  // namespace vox::memory_host
