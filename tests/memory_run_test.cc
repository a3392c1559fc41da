// Whole runs in a file system in memory (host/memory_host.h), as any user:
// the runs that on the real host need root or a second user to set up.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "console/console.h"
#include "driver/command_tail.h"
#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "driver/run.h"
#include "host/file_system.h"
#include "host/memory_host.h"
#include "tests/support/config_file.h"
#include "tests/support/examples.h"
#include "tests/support/lines.h"

namespace {

namespace mem = vox::memory_host;

/// What a run left.
struct RunResult {
  int status = -1;                  ///< its exit status
  std::string out;                  ///< its transcript
  std::vector<std::string> errors;  ///< its lines for standard error
};

/// The bytes of the file open at `fd`, from its start.
std::string readFrom(int fd) {
  std::string bytes;
  char chunk[4096];
  off_t at = 0;
  for (ssize_t n; (n = ::pread(fd, chunk, sizeof chunk, at)) > 0; at += n) bytes.append(chunk, n);
  return bytes;
}

/// Run the program on `words` with `typed` on standard input, drive C:
/// the directory /board, which is the current directory.
RunResult runInMemory(const std::vector<std::string>& words, const std::string& typed) {
  const int in = ::memfd_create("memory-run-in", MFD_CLOEXEC);
  const int out = ::memfd_create("memory-run-out", MFD_CLOEXEC);
  EXPECT_EQ(::pwrite(in, typed.data(), typed.size(), 0), static_cast<ssize_t>(typed.size()));
  ::setenv("VOXTALLY_DRIVE_C", "/board", 1);
  mem::setCurrent("/board");
  vox::diagnostics() = vox::Diagnostics(-1);
  const vox::Arguments args = vox::splitArguments(words);
  RunResult run;
  {
    std::unique_ptr<vox::Console> console = vox::openTranscriptConsole(in, out);
    run.status =
        vox::runProgram(*console, vox::fromUtf8(vox::joinArguments(args.words)), args.values);
  }
  run.out = readFrom(out);
  run.errors = vox::diagnostics().lines();
  vox::diagnostics() = vox::Diagnostics(-1);
  ::close(in);
  ::close(out);
  EXPECT_EQ(mem::openDescriptors(), 0);
  return run;
}

/// A new file system whose /board holds the worked example and a
/// VOXTALLY.CFG naming C:\ for everything; the user is 1000.
void setUpBoard(unsigned boardMode, unsigned boardOwner = 1000) {
  mem::setUser(1000);
  mem::reset();
  mem::makeDirectories("/board");
  mem::putFile("/board/SURVEY.ANS", voxtest::crlf(voxtest::kWorkedAnswers));
  mem::putFile("/board/SURVEY.LST", voxtest::crlf(voxtest::kWorkedList));
  mem::putFile("/board/VOXTALLY.CFG",
               voxtest::configFile(voxtest::configTexts("C:\\", "C:\\", "C:\\")));
  mem::setMode("/board", boardMode, boardOwner);
}

/// True when one of `lines` holds `text`.
bool anyHolds(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(MemoryRun, LinksInASharedDirectoryFollowedOnlyWhenTheirOwnerIsTrusted) {
  struct Case {
    const char* why;
    unsigned linkOwner;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link", 2000, false},
      {"the directory owner's link", 0, true},
      {"the user's own link", 1000, true},
  };
  for (const Case& c : cases) {
    setUpBoard(01777, 0);
    mem::makeDirectories("/home");
    mem::putFile("/home/SECRET.ANS", voxtest::crlf(voxtest::kWorkedAnswers), 0600);
    mem::putLink("/board/PLANTED.ANS", "/home/SECRET.ANS", c.linkOwner);
    RunResult r = runInMemory({"A=PLANTED", "Q=SURVEY", "-=OUT"}, "");
    if (c.followed) {
      EXPECT_EQ(r.status, 0) << c.why << "\n" << r.out;
      EXPECT_TRUE(mem::contents("/board/OUT.TXT").has_value()) << c.why;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.why;
    EXPECT_NE(r.out.find("Error opening C:\\PLANTED.ANS.\n"
                         "Possibilities:  File doesn't exist or bad pathname.\n"),
              std::string::npos)
        << c.why << "\n"
        << r.out;
    EXPECT_TRUE(anyHolds(
        r.errors, "/board/PLANTED.ANS is another user's link in a shared directory: not followed"))
        << c.why;
    EXPECT_FALSE(mem::contents("/board/OUT.TXT").has_value()) << c.why;
  }
}

TEST(MemoryRun, ASaveWhereNoFileMayBeMadeRewritesTheOldFileInPlace) {
  struct Case {
    const char* why;
    unsigned boardMode;
    bool inPlace;
  };
  const Case cases[] = {
      {"a directory the user may not write", 0555, true},
      {"a directory the user may write", 0755, false},
  };
  for (const Case& c : cases) {
    setUpBoard(c.boardMode);
    vox::FileInfo before;
    ASSERT_EQ(vox::describePath("/board/VOXTALLY.CFG", &before), 0);
    RunResult r = runInMemory({"S"}, "4\n.XYZ\n0\ny\n");
    EXPECT_EQ(r.status, 0) << c.why << "\n" << r.out;
    const std::optional<std::string> saved = mem::contents("/board/VOXTALLY.CFG");
    ASSERT_TRUE(saved.has_value()) << c.why;
    EXPECT_NE(saved->find(".XYZ\r\n"), std::string::npos) << c.why << "\n" << *saved;
    vox::FileInfo after;
    ASSERT_EQ(vox::describePath("/board/VOXTALLY.CFG", &after), 0);
    EXPECT_EQ(after.id == before.id, c.inPlace) << c.why;
    EXPECT_EQ(mem::names("/board"),
              (std::vector<std::string>{"SURVEY.ANS", "SURVEY.LST", "VOXTALLY.CFG"}))
        << c.why;
  }
}

}  // namespace
