// What the host tells of a file: its identity, its kind, its owner and mode.
//
// The program's own small structs, the same on every host: the files layer
// and everything above it know files by these and never by the host's
// records. A FileId is the same through every name and link of a file (on
// POSIX its device and inode; on Windows its volume's serial number and
// its file index). Where the host numbers no file (a DOS device on
// Windows, a file on a share that reports no file index), the FileId is
// its whole name as the host compares names instead, and two names of one
// such file are one only when the host makes them one name. Owners and
// modes are POSIX notions; a host without them reports 0 for both.
#pragma once

#include <cstdint>
#include <string>

namespace vox {

/// A file's identity on the host, the same through every name and link.
struct FileId {
  std::uint64_t volume = 0;  ///< the device or volume that holds it
  std::uint64_t index = 0;   ///< its number on that volume (its inode)
  /// Where the host numbers no such file: its whole name, in the one case
  /// the host compares names in (the numbers are then 0); else empty.
  std::string name;
  /// The same file.
  bool operator==(const FileId&) const = default;
};

/// What kind of file a name or an open file is.
enum class FileKind {
  Regular,    ///< a regular file
  Directory,  ///< a directory
  Pipe,       ///< a pipe or named pipe (FIFO)
  Link,       ///< a symbolic link, looked at without following it
  Device,     ///< a character or block device (a terminal, /dev/null)
  Other,      ///< anything else (a socket)
};

/// The mode bits of a directory that is sticky (only owners remove).
constexpr unsigned kStickyBit = 01000;
/// The mode bit that lets everybody write.
constexpr unsigned kOthersWrite = 0002;

/// What the host reports of one file.
struct FileInfo {
  FileId id;                        ///< its identity
  FileKind kind = FileKind::Other;  ///< what it is
  unsigned owner = 0;               ///< the owner's user number
  unsigned group = 0;               ///< the group's number
  unsigned mode = 0;                ///< the permission bits, set-id and sticky bits (07777)
  std::uint64_t device = 0;         ///< for a device, the device it stands for
  /// A regular file.
  bool isRegular() const { return kind == FileKind::Regular; }
  /// A directory.
  bool isDirectory() const { return kind == FileKind::Directory; }
  /// A pipe.
  bool isPipe() const { return kind == FileKind::Pipe; }
};

}  // namespace vox
