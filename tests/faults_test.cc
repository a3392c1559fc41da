// Real file-system faults and signals against the whole program: each gives
// the message of its stage, and no file that existed before loses content
// (the report being written aside).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <thread>

#include "tests/support/board.h"
#include "tests/support/config_file.h"
#include "tests/support/program_harness.h"

namespace {

using voxtest::RunOptions;
using voxtest::RunResult;
using voxtest::TempDir;

std::string lines(const std::vector<std::string>& l) { return voxtest::crlf(l); }

/// The default VOXTALLY.CFG with answer, list and output directory `dir`.
std::string config(const std::string& dir) {
  return voxtest::configFile(voxtest::configTexts(dir, dir, dir));
}

const std::string kAnswers = lines({"-----", "     1:    [A] - Yes", "     1:    [B] - No"});
const std::string kList = lines({"1. Well?"});

/// A board on drive C whose files everybody may read.
struct Board : voxtest::Board {
  Board() {
    cwd.put("VOXTALLY.CFG", config("C:\\"));
    drive.put("SURVEY.ANS", kAnswers);
    drive.put("SURVEY.LST", kList);
    drive.put("OLD.TXT", "old report");
    drive.put("SUB/.keep", "");
    drive.put("DIR.ANS/.keep", "");
    drive.put("DIR.TXT/.keep", "");
    for (const std::string& dir : {cwd.path(), drive.path(), drive.file("SUB")})
      ::chmod(dir.c_str(), 0777);
  }
};

const char kOpenFailed[] = "Possibilities:  File doesn't exist or bad pathname.\n\n";
const char kWriteFailed[] = "Possibilities:  Disk full or disk error.\n\n";

/// True when `out` ends with `tail`.
bool endsWith(const std::string& out, const std::string& tail) {
  return out.size() >= tail.size() && out.compare(out.size() - tail.size(), tail.size(), tail) == 0;
}

/// The possibilities line `kFailed` with the line of a refusal's `reason`
/// under it, when there is one, and the closing routine's blank line.
std::string possibilities(const char* kFailed, const std::string& reason) {
  std::string lines = kFailed;
  if (!reason.empty()) lines.insert(lines.size() - 1, reason + "\n");
  return lines;
}

/// `detail` with "$C" standing for drive C's host path.
std::string onDrive(const Board& board, std::string detail) {
  if (std::size_t at = detail.find("$C"); at != std::string::npos)
    detail.replace(at, 2, board.drive.path());
  return detail;
}

/// The end of the failure's standard-error line for `detail`, with "$C"
/// standing for drive C's host path: " (detail)" and the line end.
std::string detailEnd(const Board& board, const std::string& detail) {
  return " (" + onDrive(board, detail) + ")\n";
}

TEST(Faults, AnswerFilesThatCannotBeOpened) {
  struct Case {
    const char* why;
    std::string name;      // as typed and completed
    std::string shown;     // as the transcript shows it, when it differs
    std::string detail;    // what standard error adds, and the screen under the message
    bool refused = false;  // the detail is the program's reason
  };
  std::string deep = "C:\\";
  for (int i = 0; i < 15; ++i) deep += "DIRNAME\\";
  deep += "SURVEY.ANS";
  const std::vector<Case> cases = {
      {"missing file (53)", "C:\\NONE.ANS", "", "$C/NONE.ANS: No such file or directory"},
      {"missing directory (76)", "C:\\NODIR\\SURVEY.ANS", "",
       "$C/NODIR: No such file or directory"},
      {"a directory (75)", "C:\\DIR.ANS", "", "$C/DIR.ANS: Is a directory"},
      // One bad name for the message; file_name_test.cc has every character.
      {"control character (64)", "C:\\SUR\x01VEY.ANS", "C:\\SUR\u263AVEY.ANS",
       "DOS names take no control characters (byte 01 here)", true},
      {"plus (64)", "C:\\SUR+VEY.ANS", "", "DOS names do not take the character +", true},
      {"path over 129 characters (64)", deep, "",
       "A DOS path has at most 129 characters; this one has 133", true},
      {"unmapped drive, no backslash (68)", "Z:SURVEY.ANS", "",
       "Drive Z: is not mapped: VOXTALLY_DRIVE_Z is not set", true},
      {"unmapped drive (76)", "Z:\\SURVEY.ANS", "",
       "Drive Z: is not mapped: VOXTALLY_DRIVE_Z is not set", true},
  };
  for (const Case& c : cases) {
    Board board;
    auto before = board.snapshot();
    // Names go in through a typed answer, which completeName passes as it is.
    RunResult r = board.run({"Q=SURVEY", "-=OUT"}, c.name + "\n");
    EXPECT_EQ(r.status, 1) << c.why;
    std::string shown = c.shown.empty() ? c.name : c.shown;
    EXPECT_TRUE(endsWith(r.out, voxtest::flow({"Error opening ", shown, ".\n"}) +
                                    possibilities(kOpenFailed, onDrive(board, c.detail))))
        << c.why << "\n"
        << r.out;
    EXPECT_TRUE(endsWith(r.err, c.detail.empty() ? "pathname.\n" : detailEnd(board, c.detail)))
        << c.why << "\n"
        << r.err;
    EXPECT_EQ(board.snapshot(), before) << c.why;
  }
}

TEST(Faults, UnreadableFilesAsAnUnprivilegedUser) {
  struct Case {
    const char* why;
    const char* file;  // made unreadable: in drive C, or VOXTALLY.CFG in the current directory
    std::vector<std::string> args;
    const char* input;
    std::string screen;  // how the transcript ends, or a part of it
    std::string err;     // the end of standard error, "$C" for drive C
  };
  const Case cases[] = {
      {"the answer file",
       "SURVEY.ANS",
       {"A=SURVEY", "Q=SURVEY", "-=OUT"},
       "",
       std::string("Error opening C:\\SURVEY.ANS.\n") + kOpenFailed,
       // The screen's "File doesn't exist" and what the host said; standard error too.
       "$C/SURVEY.ANS: Permission denied"},
      {"the question list",
       "SURVEY.LST",
       {"A=SURVEY", "Q=SURVEY", "-=OUT"},
       "",
       std::string("Error opening C:\\SURVEY.LST.\n") + kOpenFailed,
       "$C/SURVEY.LST: Permission denied"},
      // No report was written: status 1.
      {"VOXTALLY.CFG",
       "VOXTALLY.CFG",
       {},
       "0\nn\n",
       "Can't find VOXTALLY.CFG...",
       "VOXTALLY.CFG: Permission denied"},
  };
  for (const Case& c : cases) {
    Board board;
    const bool cfg = std::string(c.file) == "VOXTALLY.CFG";
    ::chmod((cfg ? board.cwd.file(c.file) : board.drive.file(c.file)).c_str(), 0);
    RunResult r = board.run(c.args, c.input, true);
    EXPECT_EQ(r.status, 1) << c.why;
    if (cfg) {
      EXPECT_NE(r.out.find(c.screen), std::string::npos) << c.why << "\n" << r.out;
    } else {
      // The host's reason under the possibilities.
      std::string screen = c.screen;
      screen.insert(screen.size() - 1, onDrive(board, c.err) + "\n");
      EXPECT_TRUE(endsWith(r.out, screen)) << c.why << "\n" << r.out;
    }
    const std::string detail = cfg ? board.cwd.file(c.err) : c.err;
    EXPECT_NE(r.err.find(detailEnd(board, detail).substr(1)), std::string::npos) << c.why << "\n"
                                                                                 << r.err;
  }
}

/// Run the program with its output and standard error into pipes, which no
/// file size limit touches, and `input` on stdin. A program still running
/// after 30 seconds is killed (status 128 + SIGKILL).
RunResult runThroughPipe(Board& board, const std::vector<std::string>& args,
                         const std::string& input, const RunOptions& options) {
  char inName[] = "/tmp/voxtally-in-XXXXXX";
  int in = ::mkstemp(inName);
  ::unlink(inName);
  int out[2], err[2];
  RunResult result;
  if (in < 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return result;
  if (::write(in, input.data(), input.size()) == static_cast<ssize_t>(input.size())) {
    ::lseek(in, 0, SEEK_SET);
    pid_t pid = voxtest::startProgram(board.cwd.path(), args, in, out[1], options, err[1]);
    ::close(out[1]);
    ::close(err[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      pollfd p{out[0], POLLIN, 0};
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) {
        ::kill(pid, SIGKILL);
        break;
      }
      char chunk[4096];
      ssize_t n = ::read(out[0], chunk, sizeof chunk);
      if (n <= 0) break;
      result.out.append(chunk, n);
    }
    result.status = voxtest::waitProgram(pid);
    // A few lines at most, which the pipe holds until now.
    char chunk[4096];
    for (ssize_t n; (n = ::read(err[0], chunk, sizeof chunk)) > 0;) result.err.append(chunk, n);
  } else {
    ::close(out[1]);
    ::close(err[1]);
  }
  ::close(err[0]);
  ::close(out[0]);
  ::close(in);
  return result;
}

TEST(Faults, InputsThatAreNoFileOrAnotherUsersAreNotRead) {
  // Each ends the run at once with "Error opening" and its reason: nothing
  // read for ever from a device or a silent pipe, nothing read through what
  // another user planted in a shared directory. Another user's named pipe,
  // refused by what the walk tells of it, is a case of memory_run_test.cc.
  struct Case {
    const char* why;
    std::vector<std::string> args;
    const char* shown;
    std::function<void(Board&)> plant;  // in drive C, made sticky and writable by all
    std::string reason;                 // "$C" for drive C's host path
    bool asRoot = false;                // needs root to plant as "nobody"
  };
  auto planted = [](const char* name, std::function<int(const char*)> make) {
    return [=](Board& b) {
      const std::string path = b.drive.file(name);
      pid_t pid = ::fork();
      if (pid == 0) {
        if (::setgid(voxtest::kNobody) != 0 || ::setuid(voxtest::kNobody) != 0) ::_exit(1);
        ::_exit(make(path.c_str()) == 0 ? 0 : 2);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_EQ(status, 0) << name;
    };
  };
  const std::string kDevice =
      "/dev/zero is a device, not a file: an input is read from a file or a pipe";
  const Case cases[] = {
      {"an answer file that is a link to /dev/zero",
       {"A=ZERO", "Q=SURVEY", "-=OUT"},
       "C:\\ZERO.ANS",
       [](Board& b) { ASSERT_EQ(::symlink("/dev/zero", b.drive.file("ZERO.ANS").c_str()), 0); },
       kDevice},
      {"a question list that is a link to /dev/zero",
       {"A=SURVEY", "Q=ZERO", "-=OUT"},
       "C:\\ZERO.LST",
       [](Board& b) { ASSERT_EQ(::symlink("/dev/zero", b.drive.file("ZERO.LST").c_str()), 0); },
       kDevice},
      {"a named pipe that no writer opens",
       {"A=FIFO", "Q=SURVEY", "-=OUT"},
       "C:\\FIFO.ANS",
       [](Board& b) { ASSERT_EQ(::mkfifo(b.drive.file("FIFO.ANS").c_str(), 0644), 0); },
       "$C/FIFO.ANS: nothing came through the named pipe within 10 seconds"},
      {"another user's link to root's file",
       {"A=PLANTED", "Q=SURVEY", "-=OUT"},
       "C:\\PLANTED.ANS",
       planted("PLANTED.ANS", [](const char* p) { return ::symlink("/etc/shadow", p); }),
       "$C/PLANTED.ANS is another user's link in a shared directory: not followed",
       true},
  };
  for (const Case& c : cases) {
    if (c.asRoot && ::geteuid() != 0) {
      std::cout << "[   NOTE   ] skipped without root: " << c.why << "\n";
      continue;
    }
    Board board;
    ::chmod(board.drive.path().c_str(), 01777);
    ASSERT_NO_FATAL_FAILURE(c.plant(board)) << c.why;
    auto before = board.snapshot();
    // A run that still reads after 30 seconds is killed and fails here.
    RunResult r = runThroughPipe(board, c.args, "", RunOptions{{board.env}});
    EXPECT_EQ(r.status, 1) << c.why;
    EXPECT_NE(r.out.find(std::string("Error opening ") + c.shown +
                         ".\nPossibilities:  File doesn't exist or bad pathname.\n"),
              std::string::npos)
        << c.why << "\n"
        << r.out;
    EXPECT_TRUE(endsWith(r.err, detailEnd(board, c.reason))) << c.why << "\n" << r.err;
    EXPECT_EQ(board.snapshot(), before) << c.why;
  }
}

TEST(Faults, NoFileHandleLeftForTheQuestionList) {
#if defined(VOXTALLY_SANITIZED)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  // Opening a file takes two handles at once (its directory and the file).
  // Standard input, output and error take three of five, and the answer
  // file, held open, a fourth: the question list cannot be opened.
  Board board;
  auto before = board.snapshot();
  RunResult r = voxtest::runVoxtally(board.cwd.path(), {"A=SURVEY", "Q=SURVEY", "-=OUT"}, "",
                                     RunOptions{{board.env}, false, 5});
  EXPECT_EQ(r.status, 1);
  // The reason names the directory or file that the walk to it could not open.
  std::string message = std::string("Error opening C:\\SURVEY.LST.\n") + kOpenFailed;
  message.pop_back();
  const std::size_t at = r.out.rfind(message);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_TRUE(endsWith(r.out, ": Too many open files\n\n")) << r.out;
  EXPECT_EQ(r.out.find('\n', at + message.size()), r.out.size() - 2) << r.out;
  EXPECT_EQ(board.snapshot(), before);
}

/// Runs the survey on `board` into the report `output` (a tail word, "-=NAME"),
/// whose writing fails: status 1, the screen's "Error writing" for the
/// completed name `shown` with its possibilities and the line of `reason`
/// (the program's own refusal; empty for none), and every file as it was.
/// The run, for the caller's look at standard error.
RunResult runWithoutReport(Board& board, const char* why, const std::string& output,
                           const std::string& shown, const std::string& reason,
                           bool asNobody = false) {
  auto before = board.snapshot();
  RunResult r = board.run({"A=SURVEY", "Q=SURVEY", output}, "", asNobody);
  EXPECT_EQ(r.status, 1) << why;
  EXPECT_TRUE(endsWith(r.out, voxtest::flow({"Done compiling results, now outputting ", shown,
                                             "... ", "Error writing ", shown, ".\n"}) +
                                  possibilities(kWriteFailed, reason)))
      << why << "\n"
      << r.out;
  EXPECT_EQ(board.snapshot(), before) << why;
  return r;
}

TEST(Faults, ReportsThatCannotBeWritten) {
  struct Case {
    const char* why;
    const char* name;
    bool asNobody;
    std::function<void(Board&)> prepare;
    std::string detail;    // what standard error adds
    bool refused = false;  // the detail is the program's reason, also on the screen
  };
  const Case cases[] = {
      {"missing directory", "C:\\NODIR\\OUT.TXT", false, [](Board&) {},
       "$C/NODIR: No such file or directory"},
      {"a directory", "C:\\DIR.TXT", false, [](Board&) {}, "$C/DIR.TXT: Is a directory"},
      {"full disk", "C:\\FULL.TXT", false,
       [](Board& b) { ASSERT_EQ(::symlink("/dev/full", b.drive.file("FULL.TXT").c_str()), 0); },
       "/dev/full: No space left on device"},  // the file the link names
      {"read-only file", "C:\\OLD.TXT", true,
       [](Board& b) { ::chmod(b.drive.file("OLD.TXT").c_str(), 0444); },
       "$C/OLD.TXT: Permission denied"},
      {"read-only directory", "C:\\SUB\\NEW.TXT", true,
       [](Board& b) { ::chmod(b.drive.file("SUB").c_str(), 0555); },
       "$C/SUB/NEW.TXT: Permission denied"},
      {"unmapped drive", "Z:\\OUT.TXT", false, [](Board&) {},
       "Drive Z: is not mapped: VOXTALLY_DRIVE_Z is not set", true},
  };
  for (const Case& c : cases) {
    Board board;
    ASSERT_NO_FATAL_FAILURE(c.prepare(board)) << c.why;
    RunResult r = runWithoutReport(board, c.why, std::string("-=") + c.name, c.name,
                                   onDrive(board, c.detail), c.asNobody);
    EXPECT_TRUE(endsWith(r.err, detailEnd(board, c.detail))) << c.why << "\n" << r.err;
  }
}

TEST(Faults, ReportThatWouldReplaceAnInput) {
  struct Case {
    const char* why;
    std::string output;  // as given on the tail
    std::string shown;   // completed
    std::function<void(Board&)> prepare;
    std::string reason;  // on the screen and on standard error
  };
  const std::string kAnswerFile =
      "C:\\SURVEY.ANS is the run's answer file: an output never replaces an input";
  const std::string kList =
      "C:\\SURVEY.LST is the run's question list: an output never replaces an input";
  const Case cases[] = {
      {"the answer file", "-=SURVEY.ANS", "C:\\SURVEY.ANS", [](Board&) {}, kAnswerFile},
      {"the answer file, ANSI", "+=SURVEY.ANS", "C:\\SURVEY.ANS", [](Board&) {}, kAnswerFile},
      {"the question list", "-=SURVEY.LST", "C:\\SURVEY.LST", [](Board&) {}, kList},
      {"the answer file in the other case", "-=Survey.Ans", "C:\\SURVEY.ANS",
       [](Board& b) {
         std::filesystem::rename(b.drive.file("SURVEY.ANS"), b.drive.file("survey.ans"));
       },
       kAnswerFile},
      {"a symlink to the answer file", "-=LINK.TXT", "C:\\LINK.TXT",
       [](Board& b) { ASSERT_EQ(::symlink("SURVEY.ANS", b.drive.file("LINK.TXT").c_str()), 0); },
       kAnswerFile},
      {"a hard link to the question list", "-=HARD.TXT", "C:\\HARD.TXT",
       [](Board& b) {
         ASSERT_EQ(::link(b.drive.file("SURVEY.LST").c_str(), b.drive.file("HARD.TXT").c_str()), 0);
       },
       kList},
      {"a symlink to VOXTALLY.CFG", "-=CFG.TXT", "C:\\CFG.TXT",
       [](Board& b) {
         ASSERT_EQ(::symlink(b.cwd.file("VOXTALLY.CFG").c_str(), b.drive.file("CFG.TXT").c_str()),
                   0);
       },
       "VOXTALLY.CFG is the run's settings file: an output never replaces an input"},
  };
  for (const Case& c : cases) {
    Board board;
    ASSERT_NO_FATAL_FAILURE(c.prepare(board)) << c.why;
    RunResult r = runWithoutReport(board, c.why, c.output, c.shown, c.reason);
    EXPECT_EQ(r.err, "voxtally: Error writing " + c.shown +
                         ". Possibilities:  Disk full or disk error. (" + c.reason + ")\n")
        << c.why;
  }
}

TEST(Faults, ConfigurationThatIsNoRegularFileLeadsToSetup) {
  struct Case {
    const char* why;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a pipe without a writer",
       [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"a link to /dev/zero",
       [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
      {"a directory",
       [](const std::string& p) { ASSERT_TRUE(std::filesystem::create_directory(p)); }},
  };
  for (const Case& c : cases) {
    Board board;
    std::filesystem::remove(board.cwd.file("VOXTALLY.CFG"));
    ASSERT_NO_FATAL_FAILURE(c.make(board.cwd.file("VOXTALLY.CFG"))) << c.why;
    RunResult r =
        runThroughPipe(board, {"A=SURVEY", "Q=SURVEY", "-=OUT"}, "0\nn\n", RunOptions{{board.env}});
    EXPECT_EQ(r.status, 1) << c.why << "\n" << r.out;  // the report asked for was not written
    EXPECT_NE(r.out.find("Can't find VOXTALLY.CFG... (maybe doesn't exist?) sending you to "
                         "Setup..."),
              std::string::npos)
        << c.why << "\n"
        << r.out;
    EXPECT_NE(r.out.find("Changes aborted... "), std::string::npos) << c.why;
  }
}

TEST(Faults, ConfigurationSavesThatFailKeepTheOldFile) {
  // As its owner the program rightly replaces the file (or rewrites it in
  // place); "nobody", switched to by root, may not (as any user, the same
  // saves run in memory: memory_run_test.cc). A file size limit fails
  // the write (SIGXFSZ does not end the program), as it does a report's
  // (replacing_test.cc).
  struct Case {
    const char* why;
    mode_t fileMode, dirMode;
    bool asNobody;
    long maxFileSize;  // -1: no limit
    std::string err;   // the end of standard error's line, "" for the host's own text
  };
  const Case cases[] = {
      {"a read-only file", 0444, 0777, true, -1, "$CFG: Permission denied"},
      {"another user's file in a read-only directory", 0644, 0555, true, -1,
       "$CFG: Permission denied"},
      {"no byte may be written", 0644, 0777, false, 0, "$CFG: File too large"},
  };
  for (const Case& c : cases) {
    if (c.asNobody && !voxtest::canDropPrivileges()) {
      std::cout << "[   NOTE   ] skipped without root: " << c.why << "\n";
      continue;
    }
    Board board;
    const std::string cfg = board.cwd.file("VOXTALLY.CFG");
    const std::string old = board.cwd.get("VOXTALLY.CFG");
    ::chmod(cfg.c_str(), c.fileMode);
    ::chmod(board.cwd.path().c_str(), c.dirMode);
    RunOptions options{{board.env}, c.asNobody};
    options.maxFileSize = c.maxFileSize;
    RunResult r = runThroughPipe(board, {"S"}, "4\nXYZ\n0\ny\n", options);
    EXPECT_EQ(r.status, 1) << c.why;
    std::string err = c.err;
    err.replace(err.find("$CFG"), 4, cfg);
    // The host's reason under the possibilities, as on standard error.
    EXPECT_TRUE(endsWith(r.out, voxtest::flow({"Saving VOXTALLY.CFG in current directory... ",
                                               "Error writing configuration.\n"}) +
                                    possibilities(kWriteFailed, err)))
        << c.why << "\n"
        << r.out;
    EXPECT_TRUE(endsWith(r.err, " (" + err + ")\n")) << c.why << "\n" << r.err;
    ::chmod(board.cwd.path().c_str(), 0777);
    EXPECT_EQ(board.cwd.get("VOXTALLY.CFG"), old) << c.why;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(board.cwd.path()),
                            std::filesystem::directory_iterator()),
              1)
        << c.why;
  }
}

/// Start the program with stdin a pipe kept open, so that it waits at its
/// first prompt; signal it once `ready` shows in its output.
int signalAtPrompt(Board& board, const std::vector<std::string>& args, const std::string& typed,
                   const std::string& ready, int signal, std::string* out) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  char outName[] = "/tmp/voxtally-sig-XXXXXX";
  int outFd = ::mkstemp(outName);
  ::unlink(outName);
  pid_t pid = voxtest::startProgram(board.cwd.path(), args, pipeFds[0], outFd,
                                    RunOptions{{board.env}, false});
  ::close(pipeFds[0]);
  if (::write(pipeFds[1], typed.data(), typed.size()) < 0) return -1;
  for (int i = 0; i < 500 && voxtest::readAll(outFd).find(ready) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(pid, signal);
  int status = voxtest::waitProgram(pid);
  *out = voxtest::readAll(outFd);
  ::close(pipeFds[1]);
  ::close(outFd);
  return status;
}

TEST(Signals, OutputPipesWithoutAReaderLoseTheirLinesOnly) {
  // Standard output, and for a failing run standard error too, are pipes
  // whose reader has gone, as after `voxtally ... | head -1`.
  struct Case {
    const char* why;
    const char* answers;
    bool errToo;
    int status;
  };
  const Case cases[] = {
      {"a finished run", "A=SURVEY", false, 0},
      {"a failure", "A=NONE", true, 1},
  };
  for (const Case& c : cases) {
    Board board;
    int out[2], err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    ::close(out[0]);
    ::close(err[0]);
    int in = ::open("/dev/null", O_RDONLY);
    pid_t pid = voxtest::startProgram(board.cwd.path(), {c.answers, "Q=SURVEY", "-=OUT"}, in,
                                      out[1], RunOptions{{board.env}}, c.errToo ? err[1] : -1);
    ::close(in);
    ::close(out[1]);
    ::close(err[1]);
    EXPECT_EQ(voxtest::waitProgram(pid), c.status) << c.why;
    EXPECT_EQ(board.drive.exists("OUT.TXT"), c.status == 0) << c.why;
  }
}

TEST(Signals, TermAndHangupAtThePromptsLeaveTheFilesAlone) {
  for (int signal : {SIGTERM, SIGHUP}) {
    Board board;
    auto before = board.snapshot();
    std::string out;
    int status = signalAtPrompt(board, {"S"}, "4\nXYZ\n0\n", "Save VOXTALLY.CFG?", signal, &out);
    EXPECT_EQ(status, 128 + signal) << out;
    EXPECT_NE(out.find("Save VOXTALLY.CFG? ([Y],n) "), std::string::npos) << out;
    EXPECT_EQ(board.snapshot(), before);
  }
}

TEST(Signals, TermDuringALongTally) {
  // The answer file is a pipe that the test keeps feeding: the tally is
  // surely still running when the signal comes.
  Board board;
  const std::string fifo = board.drive.file("BIG.ANS");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  auto before = board.snapshot();
  char outName[] = "/tmp/voxtally-sig-XXXXXX";
  int outFd = ::mkstemp(outName);
  ::unlink(outName);
  int devNull = ::open("/dev/null", O_RDONLY);
  pid_t pid = voxtest::startProgram(board.cwd.path(), {"A=BIG", "Q=SURVEY", "-=OUT"}, devNull,
                                    outFd, RunOptions{{board.env}, false});
  int feed = ::open(fifo.c_str(), O_WRONLY);  // waits for the program to open it
  ASSERT_GE(feed, 0);
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "--------\r\n     1:    [A] - Yes\r\n";
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(::write(feed, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  ::kill(pid, SIGTERM);
  int status = voxtest::waitProgram(pid);
  std::string out = voxtest::readAll(outFd);
  ::close(feed);
  ::close(devNull);
  ::close(outFd);
  EXPECT_EQ(status, 128 + SIGTERM) << out;
  EXPECT_NE(out.find("Loading answer file C:\\BIG.ANS"), std::string::npos) << out;
  EXPECT_EQ(out.find("Now loading question file"), std::string::npos) << out;
  EXPECT_EQ(board.snapshot(), before);
}

}  // namespace
