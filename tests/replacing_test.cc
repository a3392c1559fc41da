// Whole runs that write over files: VOXTALLY.CFG, reports, charts and CSV
// files are replaced whole or not at all, keep their owner, go through no
// link that another user planted in a shared directory, and do not wait on
// a pipe; a run that ends in the setup menu instead of writing its report
// says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/config_file.h"
#include "tests/support/program_harness.h"

namespace {

using voxtest::crlf;
using voxtest::RunOptions;
using voxtest::RunResult;

/// The default VOXTALLY.CFG with every default directory C:\.
const std::string kConfig = voxtest::configFile(voxtest::configTexts("C:\\", "C:\\", "C:\\"));

/// A board on drive C with a small questionnaire; everybody may read and
/// write its two directories.
struct Board : voxtest::Board {
  Board() {
    cwd.put("VOXTALLY.CFG", kConfig);
    drive.put("SURVEY.ANS", crlf({"-----", "     1:    [A] - Yes", "     1:    [B] - No"}));
    drive.put("SURVEY.LST", crlf({"1. Well?"}));
    for (const std::string& dir : {cwd.path(), drive.path()}) ::chmod(dir.c_str(), 0777);
  }
  /// Run with `options`, stopping the program after `seconds` (status 128
  /// + SIGKILL then): a run that would wait for ever fails the test. Its
  /// output goes through pipes, which no file size limit cuts.
  RunResult runWithin(int seconds, const std::vector<std::string>& args,
                      const std::string& input = "", RunOptions options = {}) {
    options.env.push_back(env);
    char inName[] = "/tmp/voxtally-in-XXXXXX";
    int in = ::mkstemp(inName);
    ::unlink(inName);
    int out[2], err[2];
    RunResult result;
    if (in < 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return result;
    if (::write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
      return result;
    ::lseek(in, 0, SEEK_SET);
    pid_t pid = voxtest::startProgram(cwd.path(), args, in, out[1], options, err[1]);
    ::close(out[1]);
    ::close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    while (p[0].fd >= 0 || p[1].fd >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || ::poll(p, 2, static_cast<int>(left.count())) == 0) {
        ::kill(pid, SIGKILL);
        break;
      }
      for (int i = 0; i < 2; ++i) {
        if (p[i].fd < 0 || p[i].revents == 0) continue;
        char chunk[4096];
        ssize_t n = ::read(p[i].fd, chunk, sizeof chunk);
        if (n > 0) {
          into[i]->append(chunk, static_cast<std::size_t>(n));
        } else {
          p[i].fd = -1;
        }
      }
    }
    result.status = voxtest::waitProgram(pid);
    ::close(out[0]);
    ::close(err[0]);
    ::close(in);
    return result;
  }
  /// The names in the board's directory `dir`, sorted.
  static std::vector<std::string> namesIn(const voxtest::TempDir& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

/// The stat of `path`, not following a link.
struct stat lstatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

TEST(Replacing, PlantedLinksInASharedDirectoryAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant a link as another user";
  // In a sticky directory that everybody may write, "nobody" links a name
  // of the run to root's 0600 file; the run, as root, must not write it.
  struct Case {
    const char* what;
    bool inCwd;        // the link is VOXTALLY.CFG in the current directory
    const char* link;  // its name
    std::vector<std::string> args;
    const char* input;
    std::string message;
  };
  const Case cases[] = {
      {"VOXTALLY.CFG",
       true,
       "VOXTALLY.CFG",
       {"S"},
       "0\nY\n",
       "Saving VOXTALLY.CFG in current directory... Error writing configuration.\n"},
      {"the report",
       false,
       "OUT.TXT",
       {"A=SURVEY", "Q=SURVEY", "-=OUT"},
       "",
       "now outputting C:\\OUT.TXT... Error writing C:\\OUT.TXT.\n"},
      {"the chart",
       false,
       "OUT.BUL",
       {"A=SURVEY", "Q=SURVEY", "-=R", "--chart=OUT"},
       "",
       "Now outputting C:\\OUT.BUL... Error writing C:\\OUT.BUL.\n"},
      {"the CSV file",
       false,
       "OUT.CSV",
       {"A=SURVEY", "Q=SURVEY", "-=R", "--csv=OUT"},
       "",
       "Now outputting C:\\OUT.CSV... Error writing C:\\OUT.CSV.\n"},
      {"the web page",
       false,
       "OUT.HTM",
       {"A=SURVEY", "Q=SURVEY", "-=R", "--html=OUT"},
       "",
       "Now outputting C:\\OUT.HTM... Error writing C:\\OUT.HTM.\n"},
  };
  for (const Case& c : cases) {
    Board board;
    voxtest::TempDir victim;
    const std::string shadow = victim.put("shadow", "root:secret\n");
    ::chmod(shadow.c_str(), 0600);
    const voxtest::TempDir& shared = c.inCwd ? board.cwd : board.drive;
    if (c.inCwd) std::filesystem::remove(board.cwd.file("VOXTALLY.CFG"));
    ::chmod(shared.path().c_str(), 01777);
    const std::string link = shared.file(c.link);
    ASSERT_EQ(::symlink(shadow.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), voxtest::kNobody, voxtest::kNobody), 0);
    const auto before = Board::namesIn(shared);
    RunResult r = board.runWithin(30, c.args, c.input);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(victim.get("shadow"), "root:secret\n") << c.what;
    EXPECT_EQ(lstatOf(shadow).st_mode & 07777, 0600u) << c.what;
    EXPECT_EQ(r.out.find("secret"), std::string::npos) << c.what << ": read through the link";
    EXPECT_TRUE(S_ISLNK(lstatOf(link).st_mode)) << c.what;
    std::vector<std::string> after = Board::namesIn(shared);
    std::erase(after, "R.TXT");  // the report beside the chart or CSV file
    EXPECT_EQ(after, before) << c.what;
  }
}

/// A questionnaire of 99 questions with 26 answers each, all given once:
/// its answers' texts are `length` times `answer`, and after each answer a
/// line that is no answer pads the file to 2000 bytes a line, so that every
/// such file takes as long to read.
void putLargeSurvey(Board& board, const std::string& name, char answer, std::size_t length) {
  std::vector<std::string> lines = {"-----"};
  for (int q = 1; q <= 99; ++q)
    for (int a = 0; a < 26; ++a) {
      std::string line = "     " + std::to_string(q) + ":";
      line.resize(11, ' ');
      lines.push_back(line + "[" + static_cast<char>('A' + a) + "] - " +
                      std::string(length, answer));
      lines.push_back(std::string(2000 - length, 'x'));
    }
  board.drive.put(name + ".ANS", crlf(lines));
}

/// True when the child `pid` has ended; it is left to be waited for.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

TEST(Replacing, RacingRunsLeaveOneWholeReport) {
  // Two runs write the same report name at once, twenty times: each time
  // the report is one run's whole report, never lines of both. The reports
  // are large (5 and 2.6 MB), so that the runs' writing overlaps, and of
  // two lengths, so that a file written over in place would keep the end
  // of the longer one.
  Board board;
  putLargeSurvey(board, "ONE", 'a', 2000);
  putLargeSurvey(board, "TWO", 'b', 1000);
  std::vector<std::string> lines = {};
  for (int q = 1; q <= 99; ++q) lines.push_back(std::to_string(q) + ". " + std::string(500, 'q'));
  board.drive.put("SURVEY.LST", crlf(lines));
  const std::vector<std::string> one = {"A=ONE", "Q=SURVEY", "-=SAME"};
  const std::vector<std::string> two = {"A=TWO", "Q=SURVEY", "-=SAME"};
  ASSERT_EQ(board.run(one).status, 0);
  const std::string reportOne = board.drive.get("SAME.TXT");
  ASSERT_EQ(board.run(two).status, 0);
  const std::string reportTwo = board.drive.get("SAME.TXT");
  ASSERT_GT(reportOne.size(), 5000000u);
  ASSERT_NE(reportOne, reportTwo);

  const auto start = std::chrono::steady_clock::now();
  int mixed = 0;
  for (int round = 0; round < 20; ++round) {
    int devNull = ::open("/dev/null", O_RDWR);
    RunOptions options{{board.env}};
    // The second run starts once the first has begun to write: the report
    // or the directory changes (for a new file beside it).
    const auto reportNow = [&] { return lstatOf(board.drive.file("SAME.TXT")); };
    const struct stat before = reportNow();
    const std::size_t entries = Board::namesIn(board.drive).size();
    pid_t a = voxtest::startProgram(board.cwd.path(), one, devNull, devNull, options);
    for (int i = 0; i < 20000; ++i) {
      const struct stat now = reportNow();
      if (now.st_size != before.st_size || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
          Board::namesIn(board.drive).size() != entries || hasEnded(a))
        break;
      std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    pid_t b = voxtest::startProgram(board.cwd.path(), two, devNull, devNull, options);
    ::close(devNull);
    // Bounded: a run still going after 30 seconds is stopped and fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (pid_t pid : {a, b}) {
      int wstatus = 0;
      while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << "round " << round;
    }
    const std::string report = board.drive.get("SAME.TXT");
    if (report != reportOne && report != reportTwo) ++mixed;
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_EQ(mixed, 0) << "of 20 rounds";
  EXPECT_EQ(
      Board::namesIn(board.drive),
      (std::vector<std::string>{"ONE.ANS", "SAME.TXT", "SURVEY.ANS", "SURVEY.LST", "TWO.ANS"}));
  std::cout << "[   NOTE   ] 20 racing rounds took " << took.count() << " ms\n";
}

TEST(Replacing, AFailedWriteLeavesThePreviousOutput) {
  // The file size limit stops the report, the chart and the CSV file part
  // way: each keeps the previous run's bytes, and no hidden file is left.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* name;  // on drive C
  };
  const Case cases[] = {
      {"report", {"A=BIG", "Q=SURVEY", "-=OLD"}, "OLD.TXT"},
      {"chart", {"A=BIG", "Q=SURVEY", "-=NUL", "--chart=OLD"}, "OLD.BUL"},
      {"CSV file", {"A=BIG", "Q=SURVEY", "-=NUL", "--csv=OLD"}, "OLD.CSV"},
      {"web page", {"A=BIG", "Q=SURVEY", "-=NUL", "--html=OLD"}, "OLD.HTM"},
  };
  for (const Case& c : cases) {
    Board board;
    std::vector<std::string> big = {"-----"};
    for (int i = 0; i < 20; ++i)
      big.push_back(std::string("     1:    [") + static_cast<char>('A' + i) + "] - " +
                    std::string(200, 'a' + i));
    board.drive.put("BIG.ANS", crlf(big));
    const std::string old = "previous bulletin\r\n" + std::string(100, 'p');
    board.drive.put(c.name, old);
    ASSERT_EQ(::symlink("/dev/null", board.drive.file("NUL.TXT").c_str()), 0);
    RunOptions options;
    options.maxFileSize = 1000;
    RunResult r = board.runWithin(30, c.args, "", options);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(std::string("Error writing C:\\") + c.name + "."), std::string::npos)
        << c.what << "\n"
        << r.out;
    EXPECT_EQ(board.drive.get(c.name), old) << c.what;
    EXPECT_EQ(Board::namesIn(board.drive),
              (std::vector<std::string>{"BIG.ANS", "NUL.TXT", c.name, "SURVEY.ANS", "SURVEY.LST"}))
        << c.what;
  }
}

TEST(Replacing, AnOutputThatIsAPipeWithoutAReaderFailsAtOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* name;
  };
  const Case cases[] = {
      {"report", {"A=SURVEY", "Q=SURVEY", "-=PIPE"}, "PIPE.TXT"},
      {"chart", {"A=SURVEY", "Q=SURVEY", "-=R", "--chart=PIPE"}, "PIPE.BUL"},
      {"CSV file", {"A=SURVEY", "Q=SURVEY", "-=R", "--csv=PIPE"}, "PIPE.CSV"},
      {"web page", {"A=SURVEY", "Q=SURVEY", "-=R", "--html=PIPE"}, "PIPE.HTM"},
  };
  for (const Case& c : cases) {
    Board board;
    ASSERT_EQ(::mkfifo(board.drive.file(c.name).c_str(), 0644), 0);
    const auto start = std::chrono::steady_clock::now();
    RunResult r = board.runWithin(10, c.args);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    const std::string name = std::string("C:\\") + c.name;
    EXPECT_TRUE(r.out.ends_with("... Error writing " + name +
                                ".\nPossibilities:  Disk full or disk error.\n" +
                                board.drive.file(c.name) + ": No such device or address\n\n"))
        << c.what << "\n"
        << r.out;
    EXPECT_NE(r.err.find("voxtally: Error writing " + name + "."), std::string::npos) << c.what;
    EXPECT_EQ(std::filesystem::status(board.drive.file(c.name)).type(),
              std::filesystem::file_type::fifo);
  }
  // With a reader, the report goes through the pipe, as to a terminal.
  Board board;
  ASSERT_EQ(::mkfifo(board.drive.file("PIPE.TXT").c_str(), 0644), 0);
  int reader = ::open(board.drive.file("PIPE.TXT").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  RunResult r = board.runWithin(10, {"A=SURVEY", "Q=SURVEY", "-=PIPE"});
  EXPECT_EQ(r.status, 0) << r.out;
  char got[512] = {};
  EXPECT_GT(::read(reader, got, sizeof got - 1), 0);
  EXPECT_TRUE(std::string(got).starts_with("File: C:\\SURVEY.ANS")) << got;
  ::close(reader);
}

TEST(Replacing, AReportNamingStandardOutputIsWrittenThroughIt) {
  // Standard output is a file opened for appending (>>) or from its start
  // (>): the report goes through descriptor 1 where the transcript stands,
  // and what the file held before stays.
  struct Case {
    const char* what;
    const char* output;  // on the tail
    const char* drive;   // what drive D maps
    int flags;           // of standard output's file
  };
  const Case cases[] = {
      {"/dev/stdout, appended", "-=D:\\STDOUT.", "/dev", O_APPEND},
      {"/dev/stdout, not appended", "-=D:\\STDOUT.", "/dev", 0},
      {"/proc/self/fd/1, appended", "-=D:\\1.", "/proc/self/fd", O_APPEND},
      {"the file itself by its name", "-=C:\\OUT.LOG", "/dev", O_APPEND},
  };
  for (const Case& c : cases) {
    Board board;
    const std::string archive = "the archive of earlier runs\n" + std::string(2200, 'a') + "\n";
    const std::string out = board.drive.put("OUT.LOG", archive);
    int outFd = ::open(out.c_str(), O_WRONLY | c.flags);
    if (c.flags == 0) ::lseek(outFd, 0, SEEK_END);  // > followed by earlier lines of a script
    int devNull = ::open("/dev/null", O_RDONLY);
    RunOptions options{{board.env, std::string("VOXTALLY_DRIVE_D=") + c.drive}};
    pid_t pid = voxtest::startProgram(board.cwd.path(), {"A=SURVEY", "Q=SURVEY", c.output}, devNull,
                                      outFd, options);
    ::close(devNull);
    ::close(outFd);
    EXPECT_EQ(voxtest::waitProgram(pid), 0) << c.what;
    const std::string now = board.drive.get("OUT.LOG");
    EXPECT_TRUE(now.starts_with(archive)) << c.what;
    const std::size_t report = now.find("File: C:\\SURVEY.ANS");
    EXPECT_NE(report, std::string::npos) << c.what << "\n" << now.substr(archive.size());
    EXPECT_NE(now.find("DONE.", report), std::string::npos) << c.what;
    EXPECT_EQ(now.find('\0'), std::string::npos) << c.what;
  }
}

/// The bytes that the process `pid` has written so far (its transcript,
/// then its report), as the host counts them; 0 while unknown.
long long writtenBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

/// Rounds of a run writing a large report (tens of megabytes of long
/// answer texts) over `old` at `report` that `signal` stops once a
/// megabyte of it is written. Each round leaves the old
/// report or, stopped too late, the whole new one, and nothing else in the
/// drive; the rounds in which the signal came while the report was written.
int stopWhileWriting(Board& board, const std::string& old, int signal, bool asNobody) {
  int caught = 0;
  for (int round = 0; round < 5 && caught == 0; ++round) {
    board.drive.put("OUT.TXT", old);
    ::chmod(board.drive.file("OUT.TXT").c_str(), 0666);
    const auto names = Board::namesIn(board.drive);
    char outName[] = "/tmp/voxtally-sig-XXXXXX";
    int outFd = ::mkstemp(outName);
    ::unlink(outName);
    int devNull = ::open("/dev/null", O_RDONLY);
    RunOptions options{{board.env}, asNobody};
    pid_t pid = voxtest::startProgram(board.cwd.path(), {"A=BIG", "Q=SURVEY", "-=OUT"}, devNull,
                                      outFd, options);
    ::close(devNull);
    for (int i = 0; i < 20000 && writtenBy(pid) < 1000000; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(pid, signal);
    EXPECT_EQ(voxtest::waitProgram(pid), 128 + signal) << signal;
    const std::string transcript = voxtest::readAll(outFd);
    ::close(outFd);
    const std::string now = board.drive.get("OUT.TXT");
    if (now == old) {
      ++caught;
    } else {
      EXPECT_TRUE(now.starts_with("File: C:\\BIG.ANS") && now.ends_with("\r\n"))
          << signal << ": " << now.size() << " bytes, neither the old report nor the new one";
    }
    EXPECT_EQ(Board::namesIn(board.drive), names) << signal;
    EXPECT_EQ(transcript.find("DONE."), std::string::npos) << signal;
  }
  return caught;
}

TEST(Replacing, AStopSignalWhileAReportIsWrittenKeepsTheOldOne) {
  Board board;
  std::vector<std::string> lines = {"-----"};
  for (int q = 1; q <= 99; ++q)
    for (int a = 0; a < 26; ++a) {
      std::string line = "     " + std::to_string(q) + ":";
      line.resize(11, ' ');
      lines.push_back(line + "[" + static_cast<char>('A' + a) + "] - " +
                      std::string(12000, static_cast<char>('a' + a)));
    }
  board.drive.put("BIG.ANS", crlf(lines));
  const std::string old = "the previous report\r\n" + std::string(50000, 'p') + "\r\n";
  // Replaced by rename: nothing of the new report is left.
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    EXPECT_GT(stopWhileWriting(board, old, signal, false), 0) << signal;
  // Rewritten in place (a directory that "nobody" may not write): the old
  // bytes are put back before the program ends.
  if (!voxtest::canDropPrivileges()) GTEST_SKIP() << "needs root, to write as another user";
  ::chmod(board.drive.path().c_str(), 0555);
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    EXPECT_GT(stopWhileWriting(board, old, signal, true), 0) << signal;
  ::chmod(board.drive.path().c_str(), 0777);
}

TEST(Replacing, ConfigurationsSavedInPlace) {
  if (!voxtest::canDropPrivileges()) GTEST_SKIP() << "needs root, to save as another user";
  // "nobody" may write root's VOXTALLY.CFG but not replace it: the file
  // would not keep its owner, the directory refuses a new file, or (sticky)
  // refuses to have it replaced. The save rewrites the file in place, which
  // stays root's; a write that the file size limit stops within the changed
  // extension (its first 17 bytes: three paths, ".X") leaves the old file as
  // it was.
  struct Case {
    const char* what;
    mode_t dirMode;
    long maxFileSize;  // -1: no limit
  };
  const Case cases[] = {
      {"another user's file", 0777, -1},
      {"a directory without a new file", 0555, -1},
      {"a sticky directory", 01777, -1},
      {"a write that fails", 0555, 17},
  };
  for (const Case& c : cases) {
    Board board;
    const std::string cfg = board.cwd.file("VOXTALLY.CFG");
    ::chmod(cfg.c_str(), 0666);
    ::chmod(board.cwd.path().c_str(), c.dirMode);
    const struct stat before = lstatOf(cfg);
    RunOptions options;
    options.asNobody = true;
    options.maxFileSize = c.maxFileSize;
    RunResult r = board.runWithin(30, {"S"}, "4\nXYZ\n0\ny\n", options);
    const bool fails = c.maxFileSize >= 0;
    EXPECT_EQ(r.status, fails ? 1 : 0) << c.what << r.out;
    EXPECT_TRUE(r.out.ends_with(fails
                                    ? "Saving VOXTALLY.CFG in current directory... Error writing "
                                      "configuration.\nPossibilities:  Disk full or disk error.\n" +
                                          cfg + ": File too large\n\n"
                                    : "Saving VOXTALLY.CFG in current directory... done!\n\n"))
        << c.what << r.out;
    ::chmod(board.cwd.path().c_str(), 0777);
    const struct stat after = lstatOf(cfg);
    EXPECT_EQ(after.st_uid, 0u) << c.what;
    EXPECT_EQ(after.st_gid, 0u) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_mode & 07777, 0666u) << c.what;
    std::string expected = kConfig;
    if (!fails) expected.replace(expected.find(".ANS"), 4, ".XYZ");
    EXPECT_EQ(board.cwd.get("VOXTALLY.CFG"), expected) << c.what;
    EXPECT_EQ(Board::namesIn(board.cwd), std::vector<std::string>{"VOXTALLY.CFG"}) << c.what;
  }
}

TEST(Replacing, AConfigurationThatCouldNotBeLoadedIsKeptAsBak) {
  const std::string damaged = kConfig.substr(0, kConfig.size() - 6);  // 20 lines
  const std::string kept = "The VOXTALLY.CFG that could not be loaded is kept as VOXTALLY.BAK.";
  struct Case {
    const char* what;
    const char* cfg;  // nullptr: no file
    bool older;       // an older VOXTALLY.BAK is there
    bool backup;      // a backup is made
  };
  const Case cases[] = {
      {"damaged", "damaged", false, true},
      {"damaged, over an older backup", "damaged", true, true},
      {"missing", nullptr, false, false},
      {"loaded", "good", true, false},
  };
  for (const Case& c : cases) {
    Board board;
    std::filesystem::remove(board.cwd.file("VOXTALLY.CFG"));
    if (c.cfg) board.cwd.put("VOXTALLY.CFG", std::string(c.cfg) == "good" ? kConfig : damaged);
    if (c.older) board.cwd.put("VOXTALLY.BAK", "older backup");
    RunResult r = board.run({"S"}, "0\ny\n");
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_NE(r.out.find("Saving VOXTALLY.CFG in current directory... done!\n"), std::string::npos)
        << c.what;
    const std::string saved = c.cfg && std::string(c.cfg) == "good"
                                  ? kConfig
                                  : voxtest::configFile(voxtest::configTexts("", "", ""));
    EXPECT_EQ(board.cwd.get("VOXTALLY.CFG"), saved) << c.what;
    if (c.backup) {
      EXPECT_EQ(board.cwd.get("VOXTALLY.BAK"), damaged) << c.what;
      EXPECT_NE(r.out.find("done!\n" + kept + "\n"), std::string::npos) << c.what << "\n" << r.out;
      EXPECT_NE(r.err.find("voxtally: warning: " + kept + "\n"), std::string::npos)
          << c.what << "\n"
          << r.err;
    } else {
      EXPECT_EQ(board.cwd.get("VOXTALLY.BAK"), c.older ? "older backup" : "<missing>") << c.what;
      EXPECT_EQ(r.out.find("VOXTALLY.BAK"), std::string::npos) << c.what;
      EXPECT_EQ(r.err.find("VOXTALLY.BAK"), std::string::npos) << c.what;
    }
  }
}

TEST(Replacing, ARunThatEndsInSetupInsteadOfItsReportSaysSo) {
  const std::string kCantFind =
      "voxtally: Can't find VOXTALLY.CFG... (maybe doesn't exist?) sending you to Setup...\n";
  const std::string kDamaged =
      "voxtally: Uncorrectable Error in VOXTALLY.CFG... (perhaps old version?) sending you to "
      "Setup... ($D/VOXTALLY.CFG: it ends after line 8: line 9, the colour number of the labels, "
      "is missing)\n";
  const std::string kNoReport = "voxtally: no report was written: VOXTALLY.CFG ";
  const std::string kInstead = ", and the run went to the setup menu instead\n";
  const std::string kKept =
      "voxtally: warning: The VOXTALLY.CFG that could not be loaded is kept as VOXTALLY.BAK.\n";
  // The manual's scripted example: the setup menu takes its lines as
  // "Done" and "yes, save".
  const char* scripted = "SURVEY\nSURVEY\nC\nSURVEY\n";
  struct Case {
    const char* what;
    bool damaged;  // else missing
    std::vector<std::string> args;
    const char* input;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"missing, scripted",
       false,
       {},
       scripted,
       1,
       kCantFind + kNoReport + "was not found" + kInstead},
      {"damaged, scripted",
       true,
       {},
       scripted,
       1,
       kDamaged + kNoReport + "could not be read (damaged)" + kInstead + kKept},
      {"missing, all names on the tail, no save",
       false,
       {"A=SURVEY", "Q=SURVEY", "-=R"},
       "0\nn\n",
       1,
       kCantFind + kNoReport + "was not found" + kInstead},
      {"missing, a first set-up", false, {"S"}, "0\ny\n", 0, ""},
      {"damaged, the setup menu asked for", true, {"S"}, "0\nn\n", 0, kDamaged},
  };
  for (const Case& c : cases) {
    Board board;
    if (c.damaged)
      board.cwd.put("VOXTALLY.CFG", kConfig.substr(0, 40));
    else
      std::filesystem::remove(board.cwd.file("VOXTALLY.CFG"));
    RunResult r = board.run(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    // The host's reason after the missing file's line names its path.
    std::string err = c.err;
    if (err.starts_with(kCantFind))
      err.replace(kCantFind.size() - 1, 1,
                  " (" + board.cwd.file("VOXTALLY.CFG") + ": No such file or directory)\n");
    if (std::size_t at = err.find("$D"); at != std::string::npos)
      err.replace(at, 2, board.cwd.path());
    EXPECT_EQ(r.err, err) << c.what;
    EXPECT_FALSE(board.drive.exists("SURVEY.TXT") || board.drive.exists("R.TXT")) << c.what;
  }
}

}  // namespace
