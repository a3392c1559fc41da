/*
 * Checks the link rule first as a table of modes and owners, which needs no files, then through
 * real links in a scratch directory. Those tests use relative names, so they depend on the scratch
 * directory being the current one.
 */
#include "files/link_rule.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/failure.h"
#include "tests/support/failure_code.h"
#include "tests/support/scratch_dir.h"

namespace vox {
namespace {

TEST(LinkRule, WhoseLinksAreFollowedWhere) {
  constexpr unsigned kRoot = 0, kAlice = 1000, kNobody = 65534;
  struct Case {
    const char* what;
    unsigned linkOwner, dirMode, dirOwner, user;
    bool followed;
  };
  // In the first row both bits are set and 65534 is neither the user nor the directory owner, so
  // the link is refused. Modes 01775 and 0777 each lack one bit, so the same stranger's link is
  // followed.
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

using InTempDir = voxtest::InScratchDir;

TEST_F(InTempDir, FollowsLinksToThePathTheyName) {
  std::filesystem::create_directories("shared/deep");
  writeFile("shared/BOARD.CFG", "x");
  ASSERT_EQ(::symlink("shared/BOARD.CFG", "LINK.CFG"), 0);
  ASSERT_EQ(::symlink("LINK.CFG", "VOXTALLY.CFG"), 0);
  // Resolves from the directory holding the link: DEEP/UP.CFG becomes shared/deep/../BOARD.CFG,
  // then shared/BOARD.CFG.
  ASSERT_EQ(::symlink("../BOARD.CFG", "shared/deep/UP.CFG"), 0);
  ASSERT_EQ(::symlink("shared/deep", "DEEP"), 0);
  // NEW.CFG is not created, so this covers a missing last component.
  ASSERT_EQ(::symlink("NEW.CFG", "DANGLING"), 0);
  ASSERT_EQ(::symlink((dir_ + "/shared").c_str(), "ABS"), 0);
  // Leading ".." parts have nothing before them to cancel, so they must stay in the result.
  ASSERT_EQ(::symlink("../../../w-vox/OUT.TXT", "UP3"), 0);
  struct Case {
    std::string path;
    std::string followed;
  };
  const Case cases[] = {
      {"VOXTALLY.CFG", "shared/BOARD.CFG"},
      {"DEEP/UP.CFG", "shared/BOARD.CFG"},  // ".." of the directory the link leads to
      {"DANGLING", "NEW.CFG"},
      {"ABS/BOARD.CFG", dir_ + "/shared/BOARD.CFG"},
      {"./shared/../LINK.CFG", "shared/BOARD.CFG"},
      {"PLAIN.TXT", "PLAIN.TXT"},
      {"NODIR/DANGLING", "NODIR/DANGLING"},  // missing: the rest as it was
      {"UP3", "../../../w-vox/OUT.TXT"},     // climbing above the current directory
  };
  for (const Case& c : cases) {
    LinkTarget t = followLinks(c.path);
    EXPECT_EQ(t.path, c.followed) << c.path;
    EXPECT_FALSE(t.handedOn) << c.path;
  }
}

TEST_F(InTempDir, LoopsFailAndProcLinksAreHandedOn) {
  ASSERT_EQ(::symlink("B", "A"), 0);
  ASSERT_EQ(::symlink("A", "B"), 0);
  // A leads to B and B back to A, so only the limit on links ends the walk.
  EXPECT_EQ(voxtest::failureCode([] { followLinks("A"); }), 76);
  // Skipped only after the loop check, which needs no /proc.
  if (::access("/proc/self/fd", F_OK) != 0) GTEST_SKIP() << "no /proc here";
  ASSERT_EQ(::symlink("/dev/stdout", "OUT"), 0);
  LinkTarget t = followLinks("OUT");
  EXPECT_TRUE(t.handedOn);
  // Only the prefix is compared, as the rest depends on the process and its output.
  EXPECT_TRUE(t.path.starts_with("/proc/")) << t.path;
}

}  // namespace
}  // namespace vox
