/*
 * Judges by mode bits and owner ids alone; owners matter only when both bits are set.
 */
#include "files/link_rule.h"

#include <sys/stat.h>

namespace vox {

bool linkMayBeFollowed(unsigned linkOwner, unsigned dirMode, unsigned dirOwner, unsigned user) {
  const bool shared = (dirMode & S_ISVTX) && (dirMode & S_IWOTH);
  return !shared || linkOwner == user || linkOwner == dirOwner;
}

}  // namespace vox
