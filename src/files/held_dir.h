// Reaching a file through directories held open, one component at a time.
//
// A path is walked from a directory descriptor (the root or the current
// directory): each component is opened on its own, without following it
// (O_PATH, O_NOFOLLOW), and what it is comes from that descriptor. A
// directory becomes the next held directory; a symbolic link is followed
// only by the rule for protected links (link_rule.h), judged against the
// held directory it stands in. A link of /proc (/dev/stdout leads to one)
// stands for an open file or directory rather than a path: it is opened by
// the host, and the walk goes on from what it stands for. So nobody who
// swaps a directory for a link while a run goes on can move the run's read
// or write: the file reached is in the directory that was checked, and
// whatever is created, renamed or removed there is named relative to it.
//
// The host calls of the walk, of opening what it reached and of the lock
// for a rewrite in place are here; the rest of the files layer names files
// through a WalkedPath.
#pragma once

#include <sys/stat.h>

#include <string>

#include "files/text_file.h"
#include "host/descriptor.h"

namespace vox {

/// Where a walked path leads: its last component, in a held directory.
struct WalkedPath {
  Descriptor dir;            ///< the directory that holds the last component (O_PATH)
  std::string name;          ///< the last component's name in `dir`
  std::string path;          ///< the host path with its links followed, for messages
  bool exists = false;       ///< the last component exists
  struct stat st {};         ///< what it is (a link of /proc: what the link stands for)
  struct stat dirSt {};      ///< the holding directory
  Descriptor object;         ///< the last component itself (O_PATH), when it exists
  bool throughProc = false;  ///< reached through a link of /proc, by `object` alone
  int ownFd = -1;            ///< the program's own descriptor that /proc/self/fd/N names, else -1
};

/// True when `st`, a directory, is sticky and writable by everybody.
bool isSharedDir(const struct stat& st);

/// Walk the host path `path` by the rules above. A directory on the way that
/// is missing fails with 76, a link the rule refuses with 75 and its reason,
/// more than 40 links with 76; other host errors by `step`.
WalkedPath walkPath(const std::string& path, FileStep step);

/// Open the file that `walked` reached with `flags` (O_NOFOLLOW, O_CLOEXEC
/// and O_NOCTTY are added), checking that it is still the file walked to:
/// 75 when it was swapped meanwhile; host errors by `step`. The program's
/// own descriptor is duplicated, so that it keeps its offset and mode.
Descriptor openWalked(const WalkedPath& walked, int flags, FileStep step);

/// The path by which the host reaches the file open at `fd` ("/proc/self/fd/N").
std::string procPathOf(int fd);

/// Wait up to `seconds` for the file open at `fd` (a pipe) to have bytes to
/// read or to end; false when neither came.
bool waitReadable(int fd, int seconds);

/// Let reads and writes of the file open at `fd` wait again (clear the
/// O_NONBLOCK with which it was opened so that the open would not wait).
void blockAgain(int fd);

/// Take an exclusive lock on the file open at `fd`, waiting up to
/// `seconds` for another holder to let go; false when it did not.
bool lockExclusive(int fd, int seconds);

}  // namespace vox
