// Following symbolic links by the rule for protected links.
//
// In a directory that is sticky and writable by everybody (/tmp, a shared
// board folder) anybody may plant a link; following it would let that user
// aim a file the program reads or writes at any file of the program's user.
// So a link there is followed only when its owner is the program's
// effective user or the directory's owner, the rule the host's kernel
// applies when its protection is on; the program applies it whatever the
// kernel's setting. Links elsewhere are followed as the host follows them.
//
// The links are followed here, component by component, so that the caller
// gets a path without links that names the file the host would reach. A
// link of /proc (/dev/stdout leads to one) names an open file rather than a
// path: where one is met, the rest is left to the host (`handedOn`). Pure
// host queries (lstat, stat, readlink); nothing is opened or changed.
#pragma once

#include <string>

namespace vox {

/// Where a host path leads once its links are followed.
struct LinkTarget {
  /// The path with every link followed; its last component need not exist,
  /// and when a component is missing the rest is kept as it was.
  std::string path;
  /// A link of /proc was reached: `path` still goes through it, and only
  /// the host can follow it (opening it reaches the file it stands for).
  bool handedOn = false;
};

/// True when a link owned by `linkOwner` in a directory of mode `dirMode`
/// owned by `dirOwner` may be followed by effective user `user`.
bool linkMayBeFollowed(unsigned linkOwner, unsigned dirMode, unsigned dirOwner, unsigned user);

/// Follow the links of `path` by the rule. Fails with 75 for a link that
/// the rule refuses and with 76 for more than 40 links on the way.
LinkTarget followLinks(const std::string& path);

}  // namespace vox
