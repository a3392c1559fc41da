// Following symbolic links by the rule for protected links.
//
// In a directory that is sticky and writable by everybody (/tmp, a shared
// board folder) anybody may plant a link; following it would let that user
// aim a file the program reads or writes at any file of the program's user.
// So a link there is followed only when its owner is the program's
// effective user or the directory's owner, the rule the host's kernel
// applies when its protection is on; the program applies it whatever the
// kernel's setting, to every link of every path it reads or writes (the
// walk of host/walk.h). Links elsewhere are followed as the host follows
// them. Pure: no host call.
#pragma once

namespace vox {

/// True when a link owned by `linkOwner` in a directory of mode `dirMode`
/// owned by `dirOwner` may be followed by effective user `user`.
bool linkMayBeFollowed(unsigned linkOwner, unsigned dirMode, unsigned dirOwner, unsigned user);

}  // namespace vox
