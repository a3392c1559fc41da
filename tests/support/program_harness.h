// Runs the built program in a temporary directory with piped input, for
// tests that compare its transcript and files byte for byte.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/emulator.h"
#include "tests/support/lines.h"
#include "tests/support/scratch_dir.h"

namespace voxtest {

/// What one run of the program left behind.
struct RunResult {
  std::string out;  ///< everything written to stdout
  std::string err;  ///< everything written to stderr
  int status = -1;  ///< exit status, or 128 + signal
  long peakKb = 0;  ///< the program's peak resident memory, in KB
};

/// How to start the program.
struct RunOptions {
  std::vector<std::string> env;  ///< NAME=value entries added to the environment
  bool asNobody = false;         ///< unprivileged: root drops to "nobody", others stay as they are
  int maxFiles = 0;              ///< when set, the limit of open descriptors
  long maxFileSize = -1;         ///< when 0 or more, the largest file it may write, in bytes
  std::vector<int> closed = {};  ///< standard streams (0, 1, 2) the program starts without
};

/// The uid and gid of "nobody".
constexpr uid_t kNobody = 65534;

/// True when the tests run as root and so switch to "nobody" for an
/// unprivileged run; any other user is unprivileged already.
inline bool canDropPrivileges() { return ::geteuid() == 0; }

/// A copy of the program that "nobody" may run, whatever the permissions
/// of the build directory's parents; made once per test process.
inline const std::string& binaryForNobody() {
  struct Copy {
    std::string dir;
    std::string path;
    Copy() {
      // In /tmp, not $TMPDIR: "nobody" must reach it.
      char pattern[] = "/tmp/voxtally-bin-XXXXXX";
      dir = ::mkdtemp(pattern);
      path = dir + "/voxtally";
      std::filesystem::copy_file(VOXTALLY_BINARY, path);
      ::chmod(dir.c_str(), 0755);
      ::chmod(path.c_str(), 0755);
    }
    ~Copy() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  };
  static const Copy copy;
  return copy.path;
}

/// Start the program in `cwd` with stdin from file descriptor `in`, stdout
/// into `out` and stderr into `err` (discarded when -1); its process id.
inline pid_t startProgram(const std::string& cwd, const std::vector<std::string>& args, int in,
                          int out, const RunOptions& options, int err = -1) {
  const std::string binary = options.asNobody ? binaryForNobody() : VOXTALLY_BINARY;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    if (err < 0) err = ::open("/dev/null", O_WRONLY);
    ::dup2(err, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::unsetenv("NO_COLOR");
    ::setenv("TERM", "xterm", 1);
    for (const std::string& e : options.env) ::putenv(const_cast<char*>(e.c_str()));
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    for (int fd : options.closed) ::close(fd);
    if (options.maxFiles > 0) {
      rlimit limit{static_cast<rlim_t>(options.maxFiles), static_cast<rlim_t>(options.maxFiles)};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(124);
    }
    if (options.maxFileSize >= 0) {
      rlimit limit{static_cast<rlim_t>(options.maxFileSize),
                   static_cast<rlim_t>(options.maxFileSize)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(124);
    }
    if (options.asNobody && canDropPrivileges()) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(125);
    }
    std::vector<std::string> words = commandFor(binary);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

/// Wait for `pid`; its exit status, or 128 + the signal that ended it.
/// `peakKb`, when given, gets its peak resident memory in KB.
inline int waitProgram(pid_t pid, long* peakKb = nullptr) {
  int wstatus = 0;
  rusage usage{};
  ::wait4(pid, &wstatus, 0, &usage);
  if (peakKb) *peakKb = usage.ru_maxrss;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

/// The whole content of the file open at `fd`, from its start.
inline std::string readAll(int fd) {
  std::string bytes;
  char chunk[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
  return bytes;
}

/// Run the program with `args` in directory `cwd`, `input` on stdin.
inline RunResult runVoxtally(const std::string& cwd, const std::vector<std::string>& args,
                             const std::string& input, const RunOptions& options) {
  std::string inName = tempPattern("in"), outName = tempPattern("out"),
              errName = tempPattern("err");
  int in = ::mkstemp(inName.data());
  int out = ::mkstemp(outName.data());
  int err = ::mkstemp(errName.data());
  ::unlink(inName.c_str());
  ::unlink(outName.c_str());
  ::unlink(errName.c_str());
  RunResult result;
  if (::write(in, input.data(), input.size()) == static_cast<ssize_t>(input.size())) {
    ::lseek(in, 0, SEEK_SET);
    result.status = waitProgram(startProgram(cwd, args, in, out, options, err), &result.peakKb);
    result.out = readAll(out);
    result.err = readAll(err);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  return result;
}

/// Run the program with `env` added to its environment.
inline RunResult runVoxtally(const std::string& cwd, const std::vector<std::string>& args,
                             const std::string& input, const std::vector<std::string>& env = {}) {
  return runVoxtally(cwd, args, input, RunOptions{env, false});
}

/// The screen's rows of the warning `text`: "Warning: " and its words,
/// each row as many words as fit in 80 columns, the rows after the first
/// nine blanks in; a word wider than a row goes on from where the row stood.
inline std::vector<std::string> warningRows(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> rows = {"Warning: "};
  const std::string lead(9, ' ');
  for (std::string word; in >> word;) {
    const bool bare = rows.back().size() == lead.size();  // nothing after the lead yet
    std::size_t gap = bare ? 0 : 1;
    if (!bare && rows.back().size() + gap + word.size() > 80 &&
        (word.size() <= 80 - lead.size() || rows.back().size() + gap >= 80)) {
      rows.push_back(lead);
      gap = 0;
    }
    rows.back() += std::string(gap, ' ');
    while (rows.back().size() + word.size() > 80) {
      const std::size_t fits = 80 - rows.back().size();
      rows.back() += word.substr(0, fits);
      word.erase(0, fits);
      rows.push_back(lead);
    }
    rows.back() += word;
  }
  return rows;
}

/// The warning `text` as the transcript shows it: its rows, each with a line end.
inline std::string warningShown(const std::string& text) {
  std::string shown;
  for (const std::string& row : warningRows(text)) shown += row + "\n";
  return shown;
}

/// Texts written one after another from column 1 of an 80-column screen,
/// as the transcript shows them: a piece that does not fit the rest of the
/// line starts a new one, long pieces wrap at column 80, and a piece ending
/// in "\n" is written with a line end.
inline std::string flow(const std::vector<std::string>& pieces) {
  std::string out;
  std::size_t col = 1;
  for (std::string piece : pieces) {
    bool lineEnd = !piece.empty() && piece.back() == '\n';
    if (lineEnd) piece.pop_back();
    if (col != 1 && (piece.size() > 255 || piece.size() > 81 - col)) {
      out += '\n';
      col = 1;
    }
    for (char c : piece) {
      if (col > 80) {
        out += '\n';
        col = 1;
      }
      out += c;
      ++col;
    }
    if (lineEnd) {
      out += '\n';
      col = 1;
    }
  }
  return out;
}

}  // namespace voxtest
