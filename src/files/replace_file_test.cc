#include "files/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "files/text_file.h"
#include "host/faults.h"
#include "tests/support/attributes.h"
#include "tests/support/failure_code.h"
#include "tests/support/scratch_dir.h"

namespace vox {
namespace {

constexpr uid_t kNobody = 65534;

using InTempDir = voxtest::InScratchDir;

/// The names in the directory `dir`, sorted.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

/// The stat of `path`, following links.
struct stat statOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

/// The failure code of `step` (0 when it returns), run in a child process
/// without root's privileges ("nobody" when the tests run as root) and, when
/// `maxFileSize` is 0 or more, with files limited to that many bytes.
int inChild(const std::function<void()>& step, bool unprivileged, long maxFileSize = -1) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // as the program does
    if (maxFileSize >= 0) {
      rlimit limit{static_cast<rlim_t>(maxFileSize), static_cast<rlim_t>(maxFileSize)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(250);
    }
    if (unprivileged && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(251);
    ::_exit(voxtest::failureCode(step));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(InTempDir, ReplacesWholeThroughAnUnnamedFile) {
  writeFile("OUT.TXT", "old");
  ::chmod("OUT.TXT", 0640);
  ASSERT_EQ(::link("OUT.TXT", "OLD.TXT"), 0);  // the old file, kept whole
  {
    FileReplacement out("OUT.TXT");
    out.writer().write(std::string(2000, 'n'));  // more than a buffer: some is written
    EXPECT_EQ(contents("OUT.TXT"), "old") << "the name keeps the old file until commit";
    EXPECT_EQ(namesIn(".").size(), 2u) << "the new file has no name until commit";
    const FileId id = out.commit();
    EXPECT_EQ(id.index, statOf("OUT.TXT").st_ino);
  }
  EXPECT_EQ(contents("OUT.TXT"), std::string(2000, 'n'));
  EXPECT_EQ(contents("OLD.TXT"), "old") << "replaced, not rewritten";
  EXPECT_EQ(statOf("OUT.TXT").st_mode & 07777, 0640u);
  EXPECT_EQ(namesIn("."), (std::vector<std::string>{"OLD.TXT", "OUT.TXT"}));

  // A new file gets the mode of any new file.
  const mode_t mask = ::umask(022);
  replaceFile("NEW.TXT", "new");
  ::umask(mask);
  EXPECT_EQ(contents("NEW.TXT"), "new");
  EXPECT_EQ(statOf("NEW.TXT").st_mode & 07777, 0644u);
}

TEST_F(InTempDir, FailuresAndGivingUpLeaveTheOldFileAndNoHiddenOne) {
  writeFile("OUT.TXT", "old");
  {
    FileReplacement out("OUT.TXT");
    out.writer().write(std::string(2000, 'n'));
  }  // given up
  EXPECT_EQ(contents("OUT.TXT"), "old");
  // A write beyond the file size limit fails as a full disk.
  EXPECT_EQ(inChild([] { replaceFile("OUT.TXT", std::string(5000, 'n')); }, false, 1000), 61);
  EXPECT_EQ(contents("OUT.TXT"), "old");
  EXPECT_EQ(namesIn("."), std::vector<std::string>{"OUT.TXT"});
}

TEST_F(InTempDir, WhatIsNoRegularFileIsWrittenDirectly) {
  ASSERT_EQ(::mkfifo("PIPE", 0644), 0);
  // No reader: a failure at once, not a wait.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(voxtest::failureCode([] { replaceFile("PIPE", "x"); }), 71);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // With a reader, the bytes go through the pipe.
  int reader = ::open("PIPE", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  replaceFile("PIPE", "through");
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  ::close(reader);
  // Refused where only regular files may be written.
  EXPECT_EQ(voxtest::failureCode([] { replaceFile("PIPE", "x", {.regularOnly = true}); }), 75);
  if (::access("/dev/null", W_OK) == 0) replaceFile("/dev/null", "gone");
  EXPECT_EQ(statOf("/dev/null").st_mode & S_IFMT, static_cast<unsigned>(S_IFCHR));
  EXPECT_EQ(namesIn("."), std::vector<std::string>{"PIPE"});
}

TEST_F(InTempDir, FilesNotToBeWrittenOver) {
  writeFile("IN.ANS", "input");
  ASSERT_EQ(::link("IN.ANS", "HARD.TXT"), 0);
  ASSERT_EQ(::symlink("IN.ANS", "SOFT.TXT"), 0);
  const KeptFile input{{statOf("IN.ANS").st_dev, statOf("IN.ANS").st_ino, {}}, "IN.ANS is kept"};
  for (const char* name : {"HARD.TXT", "SOFT.TXT", "IN.ANS"}) {
    EXPECT_EQ(voxtest::failureCode([&] {
                replaceFile(name, "x", {.kept = {&input, 1}});
              }),
              55)
        << name;
    EXPECT_EQ(voxtest::failureDetail([&] {
                replaceFile(name, "x", {.kept = {&input, 1}});
              }),
              "IN.ANS is kept")
        << name;
  }
  {
    TextReader held = TextReader::openHost("IN.ANS");
    EXPECT_EQ(voxtest::failureCode([] { replaceFile("HARD.TXT", "x"); }), 55);
  }
  EXPECT_EQ(contents("IN.ANS"), "input");
  EXPECT_EQ(namesIn("."), (std::vector<std::string>{"HARD.TXT", "IN.ANS", "SOFT.TXT"}));
}

TEST_F(InTempDir, TheNewFileHasTheOldOnesAttributesAndACL) {
  writeFile("OUT.TXT", "old");
  if (!voxtest::giveAttributes("OUT.TXT", kNobody))
    GTEST_SKIP() << "this file system keeps no user attributes or ACLs: " << std::strerror(errno);
  const std::string aclBefore = voxtest::attribute("OUT.TXT", "system.posix_acl_access");
  const mode_t modeBefore = statOf("OUT.TXT").st_mode;
  const ino_t inoBefore = statOf("OUT.TXT").st_ino;
  replaceFile("OUT.TXT", "new");
  EXPECT_EQ(contents("OUT.TXT"), "new");
  EXPECT_NE(statOf("OUT.TXT").st_ino, inoBefore) << "replaced by the hidden file";
  EXPECT_EQ(voxtest::attribute("OUT.TXT", "user.board"), "main");
  EXPECT_EQ(voxtest::attribute("OUT.TXT", "system.posix_acl_access"), aclBefore);
  EXPECT_EQ(statOf("OUT.TXT").st_mode, modeBefore);
  // An attribute with an empty value is kept as well, and the file is still
  // replaced, not rewritten: a hard link to the old one keeps its bytes.
  ASSERT_EQ(::setxattr("OUT.TXT", "user.empty", "", 0, 0), 0);
  ASSERT_EQ(::link("OUT.TXT", "OLD.TXT"), 0);
  const ino_t inoOld = statOf("OUT.TXT").st_ino;
  replaceFile("OUT.TXT", "newer");
  EXPECT_NE(statOf("OUT.TXT").st_ino, inoOld);
  EXPECT_EQ(contents("OLD.TXT"), "new");
  EXPECT_EQ(contents("OUT.TXT"), "newer");
  EXPECT_EQ(voxtest::attribute("OUT.TXT", "user.empty"), "");
}

TEST_F(InTempDir, TheNewFileHasTheOldOnesOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  writeFile("OUT.TXT", "old");
  ASSERT_EQ(::chown("OUT.TXT", kNobody, kNobody), 0);
  ::chmod("OUT.TXT", 0604);
  const ino_t inoBefore = statOf("OUT.TXT").st_ino;
  replaceFile("OUT.TXT", "new");
  struct stat st = statOf("OUT.TXT");
  EXPECT_NE(st.st_ino, inoBefore);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(InTempDir, RewrittenInPlaceWhereItCannotBeReplaced) {
  // A directory the user may not write, and (as root, for "nobody") another
  // user's file in a directory that the user may write.
  const bool root = ::geteuid() == 0;
  std::filesystem::create_directories("ro");
  std::filesystem::create_directories("shared");
  writeFile("ro/OUT.TXT", std::string(100, 'o'));
  writeFile("shared/OUT.TXT", std::string(100, 'o'));
  ::chmod("ro/OUT.TXT", 0666);
  ::chmod("shared/OUT.TXT", 0666);
  ::chmod("ro", 0555);
  ::chmod("shared", 0777);
  ::chmod(".", 0755);
  std::vector<std::string> dirs = {"ro"};
  if (root) dirs.push_back("shared");
  for (const std::string& dir : dirs) {
    const std::string path = dir + "/OUT.TXT";
    const struct stat before = statOf(path);
    EXPECT_EQ(inChild([&] { replaceFile(path, "new"); }, true), 0) << dir;
    struct stat after = statOf(path);
    EXPECT_EQ(contents(path), "new") << dir << ": written over, then cut";
    EXPECT_EQ(after.st_ino, before.st_ino) << dir;
    EXPECT_EQ(after.st_uid, before.st_uid) << dir;
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"OUT.TXT"}) << dir;
  }
}

TEST_F(InTempDir, AFailedRewriteInPlacePutsTheOldBytesBack) {
  // No file is ever emptied first: with no byte allowed nothing changes,
  // and the first 10 bytes written over are put back when the 11th fails.
  std::filesystem::create_directories("ro");
  const std::string old = std::string(100, 'o') + "\r\n";
  writeFile("ro/OUT.TXT", old);
  ::chmod("ro/OUT.TXT", 0666);
  ::chmod("ro", 0555);
  ::chmod(".", 0755);
  for (long limit : {0L, 10L}) {
    EXPECT_EQ(inChild([] { replaceFile("ro/OUT.TXT", std::string(200, 'n')); }, true, limit), 61)
        << limit;
    EXPECT_EQ(contents("ro/OUT.TXT"), old) << limit;
  }
}

TEST_F(InTempDir, AFileTheUserMayNotWriteIsNotReplaced) {
  writeFile("RO.TXT", "keep");
  ::chmod("RO.TXT", 0444);
  ::chmod(".", 0777);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown("RO.TXT", kNobody, kNobody), 0);  // nobody's own file
  }
  EXPECT_EQ(inChild([] { replaceFile("RO.TXT", "new"); }, true), 75);
  EXPECT_EQ(contents("RO.TXT"), "keep");
  EXPECT_EQ(namesIn("."), std::vector<std::string>{"RO.TXT"});
}

TEST_F(InTempDir, LinksInASharedDirectoryByTheRuleForProtectedLinks) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links of another user";
  // victim/SECRET is root's; "board" is sticky and writable by everybody.
  std::filesystem::create_directories("victim");
  std::filesystem::create_directories("board");
  writeFile("victim/SECRET", "secret");
  ::chmod("victim/SECRET", 0600);
  ::chmod("board", 01777);
  struct Case {
    const char* what;
    uid_t linkOwner;
    uid_t dirOwner;
    int code;
  };
  const Case cases[] = {
      {"another user's link", kNobody, 0, 75},
      {"root's own link", 0, 0, 0},
      {"the link of the directory's owner", kNobody, kNobody, 0},
  };
  for (const Case& c : cases) {
    writeFile("victim/SECRET", "secret");
    ASSERT_EQ(::chown("board", c.dirOwner, 0), 0);
    ASSERT_EQ(::symlink("../victim/SECRET", "board/OUT.TXT"), 0);
    ASSERT_EQ(::lchown("board/OUT.TXT", c.linkOwner, c.linkOwner), 0);
    EXPECT_EQ(voxtest::failureCode([] { replaceFile("board/OUT.TXT", "new"); }), c.code) << c.what;
    EXPECT_EQ(contents("victim/SECRET"), c.code == 0 ? "new" : "secret") << c.what;
    EXPECT_EQ(statOf("victim/SECRET").st_mode & 07777, 0600u) << c.what;
    EXPECT_TRUE(std::filesystem::is_symlink("board/OUT.TXT")) << c.what;
    EXPECT_EQ(namesIn("board"), std::vector<std::string>{"OUT.TXT"}) << c.what;
    EXPECT_EQ(namesIn("victim"), std::vector<std::string>{"SECRET"}) << c.what;
    std::filesystem::remove("board/OUT.TXT");
  }
}

TEST_F(InTempDir, HiddenLookingFilesOfOthersAreNeverTouched) {
  // Files named as hidden files of a replacement would be, old or new, are
  // a user's: a replacement leaves them all alone.
  const char* names[] = {".OUT.TXT.aB3xZ9", ".OUT.TXT.backup", ".OTHER.TXT.aB3xZ9"};
  for (const char* name : names) writeFile(name, "x");
  const timespec aDayAgo[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
  for (const char* name : names) ASSERT_EQ(::utimensat(AT_FDCWD, name, aDayAgo, 0), 0);
  replaceFile("OUT.TXT", "new");
  replaceFile("OUT.TXT", "newer");
  EXPECT_EQ(namesIn("."), (std::vector<std::string>{".OTHER.TXT.aB3xZ9", ".OUT.TXT.aB3xZ9",
                                                    ".OUT.TXT.backup", "OUT.TXT"}));
}

/// In a child: start replacing `path` with `size` bytes, signal itself with
/// `signal` once half are written, and write the rest. The child's end.
int signalledWhileWriting(const std::string& path, std::size_t size, int signal,
                          bool unprivileged = false) {
  return inChild(
      [&] {
        FileReplacement out(path);
        out.writer().write(std::string(size / 2, 'n'));
        ::raise(signal);
        out.writer().write(std::string(size - size / 2, 'n'));
        out.commit();
      },
      unprivileged);
}

TEST_F(InTempDir, AStopSignalWhileWritingLeavesTheOldFileAndNothingElse) {
  const std::string old = std::string(3000, 'o');
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    writeFile("OUT.TXT", old);
    EXPECT_EQ(signalledWhileWriting("OUT.TXT", 100000, signal), 128 + signal) << signal;
    EXPECT_EQ(contents("OUT.TXT"), old) << signal;
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"OUT.TXT"}) << signal;
  }
  // In place (a directory that the user may not write): the old bytes are
  // put back before the program ends.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to write as another user";
  std::filesystem::create_directories("ro");
  writeFile("ro/OUT.TXT", old);
  ::chmod("ro/OUT.TXT", 0666);
  ::chmod("ro", 0555);
  ::chmod(".", 0755);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EQ(signalledWhileWriting("ro/OUT.TXT", 100000, signal, true), 128 + signal) << signal;
    EXPECT_EQ(contents("ro/OUT.TXT"), old) << signal;
  }
  // An ignored signal stays ignored: the file is written.
  EXPECT_EQ(inChild(
                [] {
                  ::signal(SIGHUP, SIG_IGN);
                  FileReplacement out("ro/OUT.TXT");
                  out.writer().write(std::string(2000, 'n'));
                  ::raise(SIGHUP);
                  out.writer().write(std::string(2000, 'n'));
                  out.commit();
                },
                true),
            0);
  EXPECT_EQ(contents("ro/OUT.TXT"), std::string(4000, 'n'));
}

TEST_F(InTempDir, ARewriteInPlaceWaitsForAnotherRunsLock) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to write as another user";
  std::filesystem::create_directories("ro");
  writeFile("ro/OUT.TXT", "old");
  ::chmod("ro/OUT.TXT", 0666);
  ::chmod("ro", 0555);
  ::chmod(".", 0755);
  // A first run holds the file for a second while a second one rewrites it:
  // the second waits, then writes its whole file.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t first = ::fork();
  if (first == 0) {
    ::close(ready[0]);
    ::_exit(inChild(
        [&] {
          FileReplacement out("ro/OUT.TXT");
          out.writer().write(std::string(5000, 'a'));
          (void)!::write(ready[1], "x", 1);
          ::sleep(1);
          out.writer().write(std::string(5000, 'a'));
          out.commit();
        },
        true));
  }
  ::close(ready[1]);
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(inChild([] { replaceFile("ro/OUT.TXT", std::string(3000, 'b')); }, true), 0);
  int status = 0;
  ::waitpid(first, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(contents("ro/OUT.TXT") == std::string(3000, 'b'))
      << contents("ro/OUT.TXT").size() << " bytes, not the second run's whole file";
}

/// Replace `path` with `size` bytes 'n', given to the writer 100 at a
/// time: a host write for every 512 of them.
void replaceInPieces(const std::string& path, std::size_t size) {
  FileReplacement out(path);
  for (std::size_t done = 0; done < size; done += 100)
    out.writer().write(std::string(std::min<std::size_t>(100, size - done), 'n'));
  out.commit();
}

/// Faults planned on the host's calls (host/faults.h), forgotten after
/// each test.
class PlannedFaults : public voxtest::InScratchDir {
 protected:
  void TearDown() override {
    clearFaults();
    voxtest::InScratchDir::TearDown();
  }
};

TEST_F(PlannedFaults, AFailedStepOfAReplacementLeavesTheOldFileAndNothingElse) {
  struct Case {
    const char* what;
    HostFault fault;
    int code;
  };
  const Case cases[] = {
      {"a full disk at the first write", {HostCall::Write, 1, ENOSPC}, 61},
      {"a full disk at the third write", {HostCall::Write, 3, ENOSPC}, 61},
      {"an I/O error while syncing", {HostCall::Sync, 1, EIO}, 57},
      {"an I/O error at the close", {HostCall::Close, 1, EIO}, 57},
      {"a quota reached at the close", {HostCall::Close, 1, EDQUOT}, 61},
      {"the link of the new file refused", {HostCall::Link, 1, EMLINK}, 75},
      {"the rename failed", {HostCall::Rename, 1, EIO}, 57},
  };
  const std::string old = "old\r\n";
  for (const Case& c : cases) {
    writeFile("OUT.TXT", old);
    planFault(c.fault);
    EXPECT_EQ(voxtest::failureCode([] { replaceInPieces("OUT.TXT", 3000); }), c.code) << c.what;
    clearFaults();
    EXPECT_EQ(contents("OUT.TXT"), old) << c.what;
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"OUT.TXT"}) << c.what;
  }
}

TEST_F(PlannedFaults, InterruptedAndShortWritesWriteTheWholeFile) {
  const HostFault faults[] = {
      {HostCall::Write, 1, EINTR}, {HostCall::Write, 2, 0, 1}, {HostCall::Write, 1, 0, 100},
      {HostCall::Close, 1, EINTR}, {HostCall::Cut, 1, EINTR},
  };
  const std::string bytes = std::string(1500, 'n') + "\r\n";
  for (const HostFault& fault : faults) {
    writeFile("OUT.TXT", std::string(5000, 'o'));
    planFault(fault);
    // A writer by name empties its file at the first write (the cut).
    TextWriter writer = TextWriter::createHost("OUT.TXT");
    writer.write(bytes);
    writer.write(bytes);
    writer.close();
    clearFaults();
    EXPECT_EQ(contents("OUT.TXT"), bytes + bytes)
        << static_cast<int>(fault.call) << " " << fault.nth;
  }
}

TEST_F(PlannedFaults, WhereNoNewFileCanBeMadeTheOldOneIsRewrittenInPlace) {
  // The directory refuses a new file (as to a user who may not write it):
  // the old file is written over from its start, and put back on a failure.
  const std::string old = std::string(100, 'o') + "\r\n";
  const HostFault refused{HostCall::CreateUnnamed, 1, EACCES};
  struct Case {
    const char* what;
    std::vector<HostFault> more;
    int code;
  };
  const Case cases[] = {
      {"no fault more", {}, 0},
      {"a full disk at the second write", {{HostCall::Write, 2, ENOSPC}}, 61},
      {"the cut at the end failed", {{HostCall::Cut, 1, EIO}}, 57},
  };
  for (const Case& c : cases) {
    writeFile("OUT.TXT", old);
    const ino_t before = statOf("OUT.TXT").st_ino;
    planFault(refused);
    for (const HostFault& fault : c.more) planFault(fault);
    EXPECT_EQ(voxtest::failureCode([] { replaceInPieces("OUT.TXT", 1200); }), c.code) << c.what;
    clearFaults();
    EXPECT_EQ(contents("OUT.TXT"), c.code == 0 ? std::string(1200, 'n') : old) << c.what;
    EXPECT_EQ(statOf("OUT.TXT").st_ino, before) << c.what << ": the same file";
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"OUT.TXT"}) << c.what;
  }
}

TEST_F(PlannedFaults, ARenameRefusedInASharedDirectoryRewritesInPlace) {
  // A sticky directory lets only a file's owner rename over it: the bytes
  // go over the old file instead, which stays the same file.
  writeFile("OUT.TXT", "old");
  const ino_t before = statOf("OUT.TXT").st_ino;
  planFault({HostCall::Rename, 1, EPERM});
  replaceFile("OUT.TXT", "new\r\n");
  EXPECT_EQ(contents("OUT.TXT"), "new\r\n");
  EXPECT_EQ(statOf("OUT.TXT").st_ino, before);
  EXPECT_EQ(namesIn("."), std::vector<std::string>{"OUT.TXT"});
}

}  // namespace
}  // namespace vox
