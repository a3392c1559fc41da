// Reaching a file through directories held open, one component at a time.
//
// A path is walked from a directory the host holds open (the root or the
// current directory): each component is opened on its own, without
// following it, and what it is comes from that open file. A directory
// becomes the next held directory; a symbolic link is followed only by the
// rule for protected links (host/link_rule.h), judged against the held
// directory it stands in. A link of /proc (/dev/stdout leads to one) stands
// for an open file or directory rather than a path: it is opened by the
// host, and the walk goes on from what it stands for. So nobody who swaps a
// directory for a link while a run goes on can move the run's read or
// write: the file reached is in the directory that was checked, and
// whatever is created, renamed or removed there is named relative to it
// (host/replace_steps.h).
#pragma once

#include <string>

#include "host/descriptor.h"
#include "host/errors.h"
#include "host/file_info.h"
#include "host/link_rule.h"

namespace vox {

/// Where a walked path leads: its last component, in a held directory.
struct WalkedPath {
  Descriptor dir;            ///< the directory that holds the last component
  std::string name;          ///< the last component's name in `dir`
  std::string path;          ///< the host path with its links followed, for messages
  bool exists = false;       ///< the last component exists
  FileInfo info;             ///< what it is (a link of /proc: what the link stands for)
  FileInfo dirInfo;          ///< the holding directory
  Descriptor object;         ///< the last component itself, when it exists
  bool throughProc = false;  ///< reached through a link of /proc, by `object` alone
  int ownFd = -1;            ///< the program's own descriptor that the name reaches, else -1
};

/// How a walked file is opened.
enum class OpenAccess {
  Read,       ///< for reading
  Write,      ///< for writing, from its start, nothing emptied
  ReadWrite,  ///< for both
};

/// True when the directory `info` is sticky and writable by everybody.
bool isSharedDir(const FileInfo& info);

/// The effective user of the process, for the rule for protected links.
unsigned effectiveUser();

/// Walk the host path `path` by the rules above. A directory on the way that
/// is missing fails with 76, a link the rule refuses with 75 and its reason,
/// more than 40 links with 76; other host errors by `step`.
WalkedPath walkPath(const std::string& path, FileStep step);

/// Open the file that `walked` reached for `access`, without waiting (a
/// pipe with nobody at its other end does not hold the open up; see
/// blockAgain), never following a link and never as a controlling
/// terminal, checking that it is still the file walked to: 75 when it was
/// swapped meanwhile; host errors by `step`. The program's own descriptor
/// is duplicated, so that it keeps its offset and mode.
Descriptor openWalked(const WalkedPath& walked, OpenAccess access, FileStep step);

/// True when `walked` reached, by name, another user's named pipe in a
/// shared directory (one whose owner the rule for protected links would not
/// trust with a link there): whoever planted it would write what a run
/// reads, or read what it writes. A pipe reached through the program's own
/// descriptor or a link of /proc is the program's own.
inline bool isPlantedPipe(const WalkedPath& walked) {
  return walked.info.isPipe() && walked.ownFd < 0 && !walked.throughProc &&
         isSharedDir(walked.dirInfo) &&
         !linkMayBeFollowed(walked.info.owner, walked.dirInfo.mode, walked.dirInfo.owner,
                            effectiveUser());
}

}  // namespace vox
