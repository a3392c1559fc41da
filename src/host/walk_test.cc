#include "host/walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "base/failure.h"
#include "files/replace_file.h"
#include "tests/support/failure_code.h"
#include "tests/support/scratch_dir.h"

namespace vox {
namespace {

constexpr uid_t kNobody = 65534;

using InTempDir = voxtest::InScratchDir;

TEST_F(InTempDir, WalksLinksToThePathTheyName) {
  std::filesystem::create_directories("shared/deep");
  writeFile("shared/BOARD.CFG", "x");
  ASSERT_EQ(::symlink("shared/BOARD.CFG", "LINK.CFG"), 0);
  ASSERT_EQ(::symlink("LINK.CFG", "VOXTALLY.CFG"), 0);
  ASSERT_EQ(::symlink("../BOARD.CFG", "shared/deep/UP.CFG"), 0);
  ASSERT_EQ(::symlink("shared/deep", "DEEP"), 0);
  ASSERT_EQ(::symlink("NEW.CFG", "DANGLING"), 0);
  ASSERT_EQ(::symlink((dir_ + "/shared").c_str(), "ABS"), 0);
  std::filesystem::create_directories("x/y/z");
  std::filesystem::create_directories("w");
  writeFile("w/OUT.TXT", "x");
  ASSERT_EQ(::symlink("../../../w/OUT.TXT", "x/y/z/UP3"), 0);
  struct Case {
    std::string path;
    std::string followed;
    bool exists;
  };
  const Case cases[] = {
      {"VOXTALLY.CFG", "shared/BOARD.CFG", true},
      {"DEEP/UP.CFG", "shared/BOARD.CFG", true},  // ".." of the directory the link leads to
      {"DANGLING", "NEW.CFG", false},
      {"ABS/BOARD.CFG", dir_ + "/shared/BOARD.CFG", true},
      {"./shared/../LINK.CFG", "shared/BOARD.CFG", true},
      {"PLAIN.TXT", "PLAIN.TXT", false},
      {"x/y/z/UP3", "w/OUT.TXT", true},  // a link climbing three directories
  };
  for (const Case& c : cases) {
    WalkedPath w = walkPath(c.path, FileStep::OpenRead);
    EXPECT_EQ(w.path, c.followed) << c.path;
    EXPECT_EQ(w.exists, c.exists) << c.path;
    EXPECT_FALSE(w.throughProc) << c.path;
  }
}

TEST_F(InTempDir, MissingDirectoriesLoopsAndOpenDescriptors) {
  writeFile("FILE", "x");
  ASSERT_EQ(::symlink("B", "A"), 0);
  ASSERT_EQ(::symlink("A", "B"), 0);
  EXPECT_EQ(voxtest::failureCode([] { walkPath("A", FileStep::OpenRead); }), 76);
  EXPECT_EQ(voxtest::failureCode([] { walkPath("NODIR/X", FileStep::OpenRead); }), 76);
  EXPECT_EQ(voxtest::failureCode([] { walkPath("FILE/X", FileStep::OpenWrite); }), 76);
  if (::access("/proc/self/fd", F_OK) != 0) GTEST_SKIP() << "no /proc here";
  // /dev/stdout is this process's descriptor 1, whatever it is.
  ASSERT_EQ(::symlink("/dev/stdout", "OUT"), 0);
  for (const char* path : {"OUT", "/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"}) {
    WalkedPath w = walkPath(path, FileStep::OpenWrite);
    EXPECT_TRUE(w.throughProc) << path;
    EXPECT_EQ(w.ownFd, 1) << path;
  }
  // /proc/self/root is a directory the walk goes on from.
  WalkedPath w = walkPath("/proc/self/root" + dir_ + "/FILE", FileStep::OpenRead);
  EXPECT_EQ(w.path, dir_ + "/FILE");
  EXPECT_TRUE(w.exists);
  EXPECT_FALSE(w.throughProc);
}

TEST_F(InTempDir, AnotherUsersLinkReachedThroughProcIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links of another user";
  std::filesystem::create_directories("board");
  writeFile("SECRET", "secret");
  ::chmod("board", 01777);
  ASSERT_EQ(::symlink((dir_ + "/SECRET").c_str(), "board/L.TXT"), 0);
  ASSERT_EQ(::lchown("board/L.TXT", kNobody, kNobody), 0);
  const std::string viaProc = "/proc/self/root" + dir_ + "/board/L.TXT";
  EXPECT_EQ(voxtest::failureCode([&] { replaceFile(viaProc, "new"); }), 75);
  EXPECT_EQ(contents("SECRET"), "secret");
}

TEST_F(InTempDir, ADirectorySwappedForALinkNeverMovesAWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root and a second user";
  // In a shared directory "nobody" swaps her directory SUB with her link
  // to root's private directory, again and again; root writes SUB/X.TXT.
  // Each write lands in SUB or fails at the link: never in private.
  std::filesystem::create_directories("shared/SUB");
  std::filesystem::create_directories("private");
  ::chmod(".", 0755);
  ::chmod("shared", 01777);
  ::chmod("private", 0700);
  ASSERT_EQ(::chown("shared/SUB", kNobody, kNobody), 0);
  ASSERT_EQ(::symlink((dir_ + "/private").c_str(), "shared/LINK"), 0);
  ASSERT_EQ(::lchown("shared/LINK", kNobody, kNobody), 0);
  pid_t flipper = ::fork();
  if (flipper == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(1);
    // Told to stop at its first failure: the swaps must happen.
    while (::syscall(SYS_renameat2, AT_FDCWD, "shared/SUB", AT_FDCWD, "shared/LINK",
                     2 /* RENAME_EXCHANGE */) == 0) {
    }
    ::_exit(2);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int written = 0, refused = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (voxtest::failureCode([] { replaceFile("shared/SUB/X.TXT", "report"); }) == 0)
      ++written;
    else
      ++refused;
  }
  ::kill(flipper, SIGKILL);
  int status = 0;
  ::waitpid(flipper, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the swaps failed";
  EXPECT_TRUE(std::filesystem::is_empty("private")) << written << " written, " << refused;
  EXPECT_GT(written, 0);
  EXPECT_GT(written + refused, 100);
}

}  // namespace
}  // namespace vox
