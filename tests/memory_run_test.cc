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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "console/console.h"
#include "driver/command_tail.h"
#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "driver/run.h"
#include "host/descriptor.h"
#include "host/faults.h"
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
  const int openBefore = mem::openDescriptors();  // the test's own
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
  EXPECT_EQ(mem::openDescriptors(), openBefore);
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

/// Every name in /board, with the bytes of each regular file.
std::map<std::string, std::optional<std::string>> boardFiles() {
  std::map<std::string, std::optional<std::string>> files;
  for (const std::string& name : mem::names("/board"))
    files[name] = mem::contents("/board/" + name);
  return files;
}

/// The screen's end after a configuration save that failed for `reason`
/// (a line the screen wraps at column 80).
std::string saveFailed(std::string reason) {
  for (std::size_t at = 80; at < reason.size(); at += 81) reason.insert(at, "\n");
  return "Saving VOXTALLY.CFG in current directory... Error writing configuration.\n"
         "Possibilities:  Disk full or disk error.\n" +
         reason + "\n\n";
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
  // VOXTALLY.CFG (mode 0666, or 0664 for its group) is saved in place where
  // no file may be made beside it, or where the user could not give a new
  // file to its owner; it keeps its owner, group and mode.
  struct Case {
    const char* why;
    unsigned boardMode;
    unsigned owner, group;  // of the directory and the file
    unsigned user;
    bool inPlace;
  };
  const Case cases[] = {
      {"a directory the user may not write", 0555, 1000, 1000, 1000, true},
      {"a directory the user may write", 0755, 1000, 1000, 1000, false},
      {"another user's file", 0777, 0, 0, 1000, true},
      {"another user's file in a sticky directory", 01777, 0, 0, 1000, true},
      {"another user's file that the user's group writes", 0775, 0, 1000, 1000, true},
      {"another user's file, saved by root", 0755, 2000, 2000, 0, false},
  };
  for (const Case& c : cases) {
    setUpBoard(c.boardMode, c.owner);
    const unsigned mode = c.group == c.owner ? 0666 : 0664;
    mem::setMode("/board", c.boardMode, c.owner, c.group);
    mem::setMode("/board/VOXTALLY.CFG", mode, c.owner, c.group);
    mem::setUser(c.user);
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
    EXPECT_EQ(after.owner, c.owner) << c.why;
    EXPECT_EQ(after.group, c.group) << c.why;
    EXPECT_EQ(after.mode, mode) << c.why;
    EXPECT_EQ(mem::names("/board"),
              (std::vector<std::string>{"SURVEY.ANS", "SURVEY.LST", "VOXTALLY.CFG"}))
        << c.why;
  }
}

TEST(MemoryRun, PipesAndDevicesAsInputs) {
  // In the shared directory /board (sticky, everybody writes, root's): a
  // pipe is read when its owner is trusted, never when another user planted
  // it; a pipe that nothing comes through and a device fail at once.
  struct Case {
    const char* why;
    std::vector<std::string> words;
    std::function<void()> plant;
    const char* shown;   // the name of "Error opening"; nullptr: the run succeeds
    std::string reason;  // the end of standard error's line
  };
  const std::string answers = voxtest::crlf(voxtest::kWorkedAnswers);
  const std::string list = voxtest::crlf(voxtest::kWorkedList);
  const Case cases[] = {
      {"another user's named pipe",
       {"A=SURVEY", "Q=PLANTED", "-=OUT"},
       [&] { mem::putPipe("/board/PLANTED.LST", list, 0666, 2000); },
       "C:\\PLANTED.LST",
       shownName("/board/PLANTED.LST") +
           " is another user's named pipe in a shared directory: not read"},
      {"the user's own named pipe",
       {"A=SURVEY", "Q=MINE", "-=OUT"},
       [&] { mem::putPipe("/board/MINE.LST", list); },
       nullptr,
       ""},
      {"the directory owner's named pipe of answers",
       {"A=ROOTS", "Q=SURVEY", "-=OUT"},
       [&] { mem::putPipe("/board/ROOTS.ANS", answers, 0644, 0); },
       nullptr,
       ""},
      {"a named pipe that no writer opens",
       {"A=FIFO", "Q=SURVEY", "-=OUT"},
       [] { mem::putPipe("/board/FIFO.ANS", std::nullopt); },
       "C:\\FIFO.ANS",
       shownName("/board/FIFO.ANS") + ": nothing came through the named pipe within 10 seconds"},
      {"an answer file that is a link to a device",
       {"A=ZERO", "Q=SURVEY", "-=OUT"},
       [] {
         mem::makeDirectories("/dev");
         mem::putDevice("/dev/zero");
         mem::putLink("/board/ZERO.ANS", "/dev/zero");
       },
       "C:\\ZERO.ANS",
       shownName("/dev/zero") + " is a device, not a file: an input is read from a file or a pipe"},
  };
  for (const Case& c : cases) {
    // Another user's pipe is refused by the rule for shared directories,
    // which a Windows host has not (kHostJudgesLinks).
    if (!kHostJudgesLinks && c.reason.find("another user's") != std::string::npos) continue;
    setUpBoard(01777, 0);
    c.plant();
    const auto before = boardFiles();
    RunResult r = runInMemory(c.words, "");
    if (!c.shown) {
      EXPECT_EQ(r.status, 0) << c.why << "\n" << r.out;
      const std::optional<std::string> report = mem::contents("/board/OUT.TXT");
      ASSERT_TRUE(report.has_value()) << c.why;
      EXPECT_NE(report->find("Answered by"), std::string::npos) << c.why << "\n" << *report;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.why;
    EXPECT_NE(r.out.find(std::string("Error opening ") + c.shown +
                         ".\nPossibilities:  File doesn't exist or bad pathname.\n"),
              std::string::npos)
        << c.why << "\n"
        << r.out;
    ASSERT_FALSE(r.errors.empty()) << c.why;
    EXPECT_TRUE(r.errors.back().ends_with(" (" + c.reason + ")")) << c.why << "\n"
                                                                  << r.errors.back();
    EXPECT_EQ(boardFiles(), before) << c.why;
  }
}

TEST(MemoryRun, AnotherUsersPipeInASharedDirectoryIsNotWrittenAsAnOutput) {
  // Whoever planted the pipe would read the report: refused, as the same
  // pipe is as an input. The user's own pipe is written as any pipe is
  // (here nobody reads it, so its open fails as the host's would).
  if (!kHostJudgesLinks) GTEST_SKIP() << "no rule for shared directories on Windows";
  struct Case {
    const char* why;
    unsigned owner;
    std::string reason;  // the end of standard error's last line
  };
  const Case cases[] = {
      {"another user's pipe", 2000,
       shownName("/board/OUT.TXT") +
           " is another user's named pipe in a shared directory: not written"},
      {"the user's own pipe", 1000, shownName("/board/OUT.TXT") + ": No such device or address"},
  };
  for (const Case& c : cases) {
    setUpBoard(01777, 0);
    mem::putPipe("/board/OUT.TXT", std::nullopt, 0666, c.owner);
    RunResult r = runInMemory({"A=SURVEY", "Q=SURVEY", "-=OUT"}, "");
    EXPECT_EQ(r.status, 1) << c.why << "\n" << r.out;
    EXPECT_NE(r.out.find("Error writing C:\\OUT.TXT."), std::string::npos) << c.why << "\n"
                                                                           << r.out;
    ASSERT_FALSE(r.errors.empty()) << c.why;
    EXPECT_TRUE(r.errors.back().ends_with(" (" + c.reason + ")")) << c.why << "\n"
                                                                  << r.errors.back();
  }
}

TEST(MemoryRun, ConfigurationSavesThatFailKeepTheOldFile) {
  // The user 1000 saves VOXTALLY.CFG, which root owns unless said.
  struct Case {
    const char* why;
    unsigned fileMode, dirMode;
    std::optional<unsigned> fileOwner;
    std::function<void()> meanwhile;  // before the run, once the board is set up
    std::string reason;               // "$CFG" for the file's name in messages
  };
  vox::Descriptor held;
  const Case cases[] = {
      {"a read-only file", 0444, 0777, 0, [] {}, "$CFG: Permission denied"},
      {"the user's own read-only file", 0444, 0755, std::nullopt, [] {}, "$CFG: Permission denied"},
      {"another user's file in a read-only directory", 0644, 0555, 0, [] {},
       "$CFG: Permission denied"},
      {"another run holds the file's lock", 0666, 0555, 0,
       [&] {
         ASSERT_EQ(vox::openForReading("/board/VOXTALLY.CFG", &held), 0);
         ASSERT_TRUE(vox::lockExclusive(held.get(), 0));
       },
       "$CFG is being written by another run: not written"},
      // Written over in place, then cut to the new length: the old bytes
      // are put back.
      // Its first 17 bytes are the three paths and ".X" of the new extension.
      {"a rewrite that stops inside the changed line", 0666, 0555, 0,
       [] {
         vox::planFault({vox::HostCall::Write, 1, 0, 17});
         vox::planFault({vox::HostCall::Write, 2, EFBIG});
       },
       "$CFG: File too large"},
      {"a rewrite whose cut fails", 0666, 0555, 0,
       [] {
         vox::planFault({vox::HostCall::Cut, 1, EIO});
       },
       "$CFG: Input/output error"},
  };
  for (const Case& c : cases) {
    setUpBoard(c.dirMode, 0);
    mem::setMode("/board/VOXTALLY.CFG", c.fileMode, c.fileOwner);
    ASSERT_NO_FATAL_FAILURE(c.meanwhile()) << c.why;
    const auto before = boardFiles();
    RunResult r = runInMemory({"S"}, "4\nXYZ\n0\ny\n");
    held.reset();
    vox::clearFaults();
    std::string reason = c.reason;
    reason.replace(reason.find("$CFG"), 4, shownName("/board/VOXTALLY.CFG"));
    EXPECT_EQ(r.status, 1) << c.why;
    EXPECT_TRUE(r.out.ends_with(saveFailed(reason))) << c.why << "\n" << r.out;
    ASSERT_FALSE(r.errors.empty()) << c.why;
    EXPECT_TRUE(r.errors.back().ends_with(" (" + reason + ")")) << c.why << "\n" << r.errors.back();
    EXPECT_EQ(boardFiles(), before) << c.why;
  }
}

TEST(MemoryRun, PlantedLinksToOutputsInASharedDirectoryAreNotFollowed) {
  if (!kHostJudgesLinks) GTEST_SKIP() << "Windows follows every link (kHostJudgesLinks)";
  // In root's shared /board, user 2000 links a name of the run to root's
  // 0600 file; the run, as root, must not write it.
  struct Case {
    const char* what;
    const char* link;
    std::vector<std::string> words;
    const char* typed;
    std::string message;
  };
  const Case cases[] = {
      {"VOXTALLY.CFG",
       "VOXTALLY.CFG",
       {"S"},
       "0\nY\n",
       "Saving VOXTALLY.CFG in current directory... Error writing configuration.\n"},
      {"the report",
       "OUT.TXT",
       {"A=SURVEY", "Q=SURVEY", "-=OUT"},
       "",
       "now outputting C:\\OUT.TXT... Error writing C:\\OUT.TXT.\n"},
      {"the chart",
       "OUT.BUL",
       {"A=SURVEY", "Q=SURVEY", "-=R", "--chart=OUT"},
       "",
       "Now outputting C:\\OUT.BUL... Error writing C:\\OUT.BUL.\n"},
      {"the CSV file",
       "OUT.CSV",
       {"A=SURVEY", "Q=SURVEY", "-=R", "--csv=OUT"},
       "",
       "Now outputting C:\\OUT.CSV... Error writing C:\\OUT.CSV.\n"},
      {"the web page",
       "OUT.HTM",
       {"A=SURVEY", "Q=SURVEY", "-=R", "--html=OUT"},
       "",
       "Now outputting C:\\OUT.HTM... Error writing C:\\OUT.HTM.\n"},
  };
  const std::string secret = "root:secret\n";
  for (const Case& c : cases) {
    setUpBoard(01777, 0);
    mem::makeDirectories("/home");
    mem::putFile("/home/shadow", secret, 0600, 0);
    mem::putLink(std::string("/board/") + c.link, "/home/shadow", 2000);
    mem::setUser(0);
    auto before = mem::names("/board");
    RunResult r = runInMemory(c.words, c.typed);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_TRUE(anyHolds(r.errors, "is another user's link in a shared directory: not followed"))
        << c.what;
    EXPECT_EQ(r.out.find("secret"), std::string::npos) << c.what << ": read through the link";
    // Still the link, and what it names untouched.
    EXPECT_EQ(mem::contents(std::string("/board/") + c.link), secret) << c.what;
    EXPECT_EQ(mem::contents("/home/shadow"), secret) << c.what;
    std::vector<std::string> after = mem::names("/board");
    std::erase(after, "R.TXT");  // the report beside the chart, CSV file or page
    EXPECT_EQ(after, before) << c.what;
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
