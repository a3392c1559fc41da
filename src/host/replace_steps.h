// The host's steps of replacing a file whole, in the directory that a walk
// (host/walk.h) holds: a new file made beside the old one, given the old
// one's owner, group, mode and extended attributes, put on the disk,
// linked in and renamed over the old one; or the old one written over in
// place. files/replace_file.h decides which steps are taken and in what
// order; these only carry them out. Each returns the host's error number,
// 0 when it did what was asked.
#pragma once

#include <cstdint>
#include <string>

#include "host/descriptor.h"
#include "host/walk.h"

namespace vox {

/// Make a file with no name yet in the directory of `at` (O_TMPFILE), open
/// for writing and reading (its bytes are read back when a refused rename
/// sends them over the old file instead), with `mode` (less the umask). isUnsupported() of the
/// error when the file system has no unnamed files.
int createUnnamed(const WalkedPath& at, unsigned mode, Descriptor* file);

/// Make the new file `name` in the directory of `at`, open for writing and
/// reading, with `mode`; EEXIST when the name is taken. A link there is not followed.
int createExclusive(const WalkedPath& at, const std::string& name, unsigned mode, Descriptor* file);

/// Give the new file open at `fd` the owner, group, mode and extended
/// attributes (POSIX ACLs among them) of the old file that `old` reached;
/// false when one of them could not be given.
bool takeOwnerAndAttributes(int fd, const WalkedPath& old);

/// 0 when this user may write the existing file that `walked` reached.
int checkWritable(const WalkedPath& walked);

/// Give the unnamed file open at `fd` the name `name` in the directory of
/// `at`; EEXIST when the name is taken.
int linkIn(const WalkedPath& at, int fd, const std::string& name);

/// Rename `from` over `to`, both in the directory of `at`, at once. The
/// file `from` is no longer open in the program (Windows puts no file in
/// place of another while it is held open).
int renameOver(const WalkedPath& at, const std::string& from, const std::string& to);

/// Remove the name `name` from the directory of `at`, reporting nothing.
void removeName(const WalkedPath& at, const std::string& name);

/// A number that differs from run to run, for the hidden files' names.
std::uint64_t runSeed();

}  // namespace vox
