// A file system in memory behind the host's file calls, for tests.
//
// The library vox_host_memory holds the host's file calls (host/file_system.h,
// host/walk.h, host/replace_steps.h) over a tree kept in memory: directories,
// regular files, symbolic links, named pipes and devices, each with an
// owner, a group and a mode.
// A test or a fuzz target links it in place of the host's own file calls;
// the program is the same program. So a run that needs another user's link
// in a shared directory or a directory this user may not write runs as any
// user, and touches no disk.
// Faults planned on host calls (host/faults.h) come as from the host, to
// the files in memory only: the test's own descriptors (a run's standard
// streams) are never faulted, so the nth write planned is a file's.
//
// Descriptors of the memory's files are numbered from kFirstMemoryFd up;
// every lower number is the host's own (the standard streams, a pipe of the
// test) and goes to the host. Access is checked as POSIX checks it for the
// owner, the group and everybody else (each user is in one group, of the
// user's own number); in a sticky directory only the owner of a name or of
// the directory takes the name away; user 0 may do anything. An exclusive lock is held by an open
// file and its duplicates until the last of them closes; another open file of the same file does
// not get it, at once (nobody could let go meanwhile). There are no holes.
//
// A named pipe has nobody reading it: opening it only for writing fails
// (ENXIO). Its writer, when it has one, sends the pipe's bytes and then
// ends it; without a writer a wait for its bytes gives up at once, where the
// host waits the time asked. A device takes and drops what is written to
// it, and reading it fails (EIO): no run reads a device, and one that did
// would fail here instead of reading for ever. Not safe across threads.
//
// It runs on POSIX and Windows hosts alike; what it takes from the host
// (its descriptors passed through, the form of its paths) is in
// memory_passthrough_posix.cc and _windows.cc. On Windows the owner and
// mode stand for what the host's access control grants the run's user, so
// a directory no file may be made in is one of mode 0555 there too.
//
// Paths, here and in every file call, are the host's own. On a POSIX host
// they are the tree's: "/" the root. On Windows "\" and "/" both part
// names, and each drive is a tree of its own: "C:\BOARD\A.ANS" and
// "C:/BOARD/A.ANS" are one file, a path from "\" or "/" starts at the
// current directory's drive ("/BOARD" is C:\BOARD from drive C:), and
// ".." at a drive's root stays there; after reset only drive C: is there
// (C:\, the current directory), so a test's "/board" is C:\board and an
// unmapped drive D: (the program's "D:\") names no directory until a test
// makes one ("D:\"). "X:NAME" starts at drive X's root (one current
// directory is kept, not one per drive); network paths are not modelled.
// The walk names what it reached as Windows does, "C:\board\A.ANS". On
// both hosts names are told apart by case, as the program looks names up
// regardless of case itself. Windows follows every link, whoever made it:
// there the tree does too, where on POSIX the rule for protected links
// judges them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vox::memory_host {

/// The lowest descriptor number of a file in memory.
constexpr int kFirstMemoryFd = 1 << 20;

/// Forget every file and open descriptor: only "/" is left (on Windows,
/// drive C:'s root; mode 0755, owned by the current user), and it is the
/// current directory.
void reset();

/// The user the process runs as (0 is root); 1000 after start.
void setUser(unsigned user);

/// Make the directory `path` and each one missing on the way, with `mode`,
/// owned by the current user.
void makeDirectories(const std::string& path, unsigned mode = 0755);

/// Make `path` the current directory (it must be one).
void setCurrent(const std::string& path);

/// Make `path` a regular file holding `bytes`, replacing whatever file
/// had the name, owned by `owner` (the current user when none).
void putFile(const std::string& path, const std::string& bytes, unsigned mode = 0644,
             std::optional<unsigned> owner = std::nullopt);

/// Make `path` a symbolic link to `target`, owned by `owner` (the current
/// user when none).
void putLink(const std::string& path, const std::string& target,
             std::optional<unsigned> owner = std::nullopt);

/// Make `path` a named pipe with `mode`, owned by `owner` (the current user
/// when none). With `coming`, a writer has it open that sends those bytes
/// and then closes its end; without, no writer ever opens it.
void putPipe(const std::string& path, std::optional<std::string> coming, unsigned mode = 0644,
             std::optional<unsigned> owner = std::nullopt);

/// Make `path` a character device (mode 0666), owned by `owner` (root when none).
void putDevice(const std::string& path, std::optional<unsigned> owner = std::nullopt);

/// Set the mode and owner of the file or directory at `path`, and its
/// group (the owner's when none).
void setMode(const std::string& path, unsigned mode, std::optional<unsigned> owner = std::nullopt,
             std::optional<unsigned> group = std::nullopt);

/// The bytes of the regular file at `path` (links followed); nothing when
/// there is none.
std::optional<std::string> contents(const std::string& path);

/// The names in the directory at `path`, in order.
std::vector<std::string> names(const std::string& path);

/// The descriptors of files in memory that are open now.
int openDescriptors();

/// True when the file at `path` is the one some open descriptor has open.
bool isOpen(const std::string& path);

/// What was done to names of one directory since the last call.
struct Touched {
  std::vector<std::string> read;     ///< opened for reading only, and closed
  std::vector<std::string> written;  ///< made, closed after writing, renamed or linked in
};

/// What was done to the names of the directory `path` since it was last
/// asked, or since reset.
Touched takeTouched(const std::string& path);

}  // namespace vox::memory_host
