// Whole runs in a file system in memory (host/memory_host.h), as any user:
// the runs that on the real host need root or a second user to set up.
// They run on every host; the run's standard input and transcript are
// files of the host's own, which the tree in memory passes through.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "console/console.h"
#include "driver/command_tail.h"
#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "driver/run.h"
#include "host/descriptor.h"
#include "host/file_system.h"
#include "host/memory_host.h"
#include "tests/support/config_file.h"
#include "tests/support/examples.h"
#include "tests/support/lines.h"

namespace {

namespace mem = vox::memory_host;

#ifdef _WIN32
/// A Windows host follows every link, whoever made it and wherever it
/// stands (it has no rule for protected links), and so does the tree in
/// memory there. Owners and modes still decide what the run may do: they
/// stand for what the host's access control grants the run's user.
constexpr bool kHostJudgesLinks = false;
#else
constexpr bool kHostJudgesLinks = true;
#endif

/// The tree path `path` ("/board/OUT.TXT") as a message names it once
/// the walk reached it or it was made whole from the current directory:
/// itself on POSIX, "C:\board\OUT.TXT" on Windows.
std::string shownName(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
  path.insert(0, "C:");
#endif
  return path;
}

/// What a run left.
struct RunResult {
  int status = -1;                  ///< its exit status
  std::string out;                  ///< its transcript
  std::vector<std::string> errors;  ///< its lines for standard error
};

/// An empty file of the host's own, open for reading and writing, which
/// is gone once closed.
vox::Descriptor hostScratchFile() {
#ifdef _WIN32
  const std::wstring dir = std::filesystem::temp_directory_path().wstring();
  wchar_t name[MAX_PATH];
  if (::GetTempFileNameW(dir.c_str(), L"vox", 0, name) == 0) return vox::Descriptor();
  HANDLE file = ::CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return vox::Descriptor();
  return vox::Descriptor(::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY));
#else
  std::string name = (std::filesystem::temp_directory_path() / "voxtally-memory-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd >= 0) ::unlink(name.c_str());
  return vox::Descriptor(fd);
#endif
}

/// Map drive C: to the host directory `dir`.
void mapDriveC(const char* dir) {
#ifdef _WIN32
  ::_putenv_s("VOXTALLY_DRIVE_C", dir);
#else
  ::setenv("VOXTALLY_DRIVE_C", dir, 1);
#endif
}

/// The bytes of the host's file open at `fd`, from its start.
std::string readFrom(int fd) {
  std::string bytes;
  char chunk[4096];
  std::size_t got = 0;
  for (std::uint64_t at = 0; vox::readAt(fd, chunk, sizeof chunk, at, &got) == 0 && got > 0;
       at += got)
    bytes.append(chunk, got);
  return bytes;
}

/// Run the program on `words` with `typed` on standard input, drive C:
/// the directory /board, which is the current directory.
RunResult runInMemory(const std::vector<std::string>& words, const std::string& typed) {
  vox::Descriptor in = hostScratchFile();
  vox::Descriptor out = hostScratchFile();
  EXPECT_TRUE(in.isOpen() && out.isOpen());
  EXPECT_EQ(vox::writeAt(in.get(), typed, 0), 0);
  mapDriveC("/board");
  mem::setCurrent("/board");
  vox::diagnostics() = vox::Diagnostics(-1);
  const vox::Arguments args = vox::splitArguments(words);
  RunResult run;
  {
    std::unique_ptr<vox::Console> console = vox::openTranscriptConsole(in.get(), out.get());
    run.status =
        vox::runProgram(*console, vox::fromUtf8(vox::joinArguments(args.words)), args.values);
  }
  run.out = readFrom(out.get());
  run.errors = vox::diagnostics().lines();
  vox::diagnostics() = vox::Diagnostics(-1);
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
    // Windows follows them all (kHostJudgesLinks).
    if (c.followed || !kHostJudgesLinks) {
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

TEST(MemoryRun, MessagesNameFilesFromTheCurrentDirectoryInMemory) {
  // VOXTALLY.CFG is read from the current directory by a relative name;
  // its damage is told with the whole path, which is the tree's own (the
  // host's form of it), not the directory the test runs in.
  setUpBoard(0755);
  const std::string config = *mem::contents("/board/VOXTALLY.CFG");
  mem::putFile("/board/VOXTALLY.CFG", config.substr(0, config.size() - 6));
  RunResult r = runInMemory({}, "0\nn\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(
      anyHolds(r.errors, "(" + shownName("/board/VOXTALLY.CFG") + ": it ends after line 20"))
      << r.out;
}

}  // namespace
