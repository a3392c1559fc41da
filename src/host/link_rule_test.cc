/*
 * Checks the link rule as a table of plain numbers, so no link is made on disk and no second user
 * is needed.
 */
#include "host/link_rule.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vox {
namespace {

TEST(LinkRule, WhoseLinksAreFollowedWhere) {
  constexpr unsigned kRoot = 0, kAlice = 1000, kNobody = 65534;
  struct Case {
    const char* what;
    unsigned linkOwner, dirMode, dirOwner, user;
    bool followed;
  };
  // The refused rows are 01777 directories whose link belongs to neither the user nor the
  // directory's owner; the other rows each change one of those conditions and are followed.
  const Case cases[] = {
      {"another's link in a sticky world-writable directory", kNobody, 01777, kRoot, kRoot, false},
      {"the same for an ordinary user", kNobody, 01777, kRoot, kAlice, false},
      {"the user's own link there", kAlice, 01777, kRoot, kAlice, true},
      {"the directory owner's link there", kAlice, 01777, kAlice, kRoot, true},
      {"sticky but not world-writable", kNobody, 01775, kRoot, kRoot, true},
      {"world-writable but not sticky", kNobody, 0777, kRoot, kRoot, true},
      {"an ordinary directory", kNobody, 0755, kNobody, kRoot, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(linkMayBeFollowed(c.linkOwner, c.dirMode, c.dirOwner, c.user), c.followed) << c.what;
}

}  // namespace
}  // namespace vox
