/*
 * Judges one symbolic link from owner numbers and the directory's mode bits alone.
 */
#include "host/link_rule.h"

#include "host/file_info.h"

namespace vox {

bool linkMayBeFollowed(unsigned linkOwner, unsigned dirMode, unsigned dirOwner, unsigned user) {
  // 01777 has both bits; 01775 and 0777 each lack one.
  const bool shared = (dirMode & kStickyBit) && (dirMode & kOthersWrite);
  return !shared || linkOwner == user || linkOwner == dirOwner;
}

}  // namespace vox
