// Helpers shared by the fuzz targets.
//
// A broken expectation prints what was expected and aborts, so that
// libFuzzer saves the input as a crash. Targets that need files get a
// private scratch directory (in /dev/shm when it can be written) made once per
// process; each process of a parallel run has its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

/// On a harness function that only checks or resets, whose own branches
/// say nothing about the input: no coverage is traced in it, so that the
/// run's time goes to the program's code. What it checks, and the
/// sanitizers, stay as they are.
#define VOXFUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))

namespace voxfuzz {

/// Abort with `what` when `ok` is false.
inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz expectation broken: %s\n", what);
  std::abort();
}

/// Abort unless `code` is one of `allowed`.
inline void checkCode(int code, std::initializer_list<int> allowed, const char* where) {
  for (int a : allowed)
    if (a == code) return;
  std::fprintf(stderr, "fuzz expectation broken: %s failed with unexpected code %d\n", where, code);
  std::abort();
}

/// The process's scratch directory, voxfuzz-<pid> in /dev/shm, or in the
/// temporary directory when /dev/shm is missing or cannot be written;
/// created on first use and removed at exit. A process that crashed leaves
/// its directory behind; those of processes that are gone are removed here.
inline const std::string& scratchDir() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::path temp = fs::temp_directory_path(ignored);
    if (temp.empty()) temp = "/tmp";
    for (const fs::path& base : {fs::path("/dev/shm"), temp}) {
      if (!fs::is_directory(base, ignored)) continue;
      for (const fs::directory_entry& e : fs::directory_iterator(base, ignored)) {
        std::string name = e.path().filename().string();
        if (name.rfind("voxfuzz-", 0) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + 8, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
          fs::remove_all(e.path(), ignored);
      }
      std::string made = (base / ("voxfuzz-" + std::to_string(::getpid()))).string();
      fs::remove_all(made, ignored);
      if (!fs::create_directory(made, ignored)) continue;
      // A directory can be made where a file cannot be written (a full
      // file system): try one.
      std::ofstream probe(made + "/probe");
      probe << 'x' << std::flush;
      bool writable = probe.good();
      probe.close();
      if (!writable) {
        fs::remove_all(made, ignored);
        continue;
      }
      fs::remove(made + "/probe", ignored);
      static std::string removeAtExit;
      removeAtExit = made;
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(removeAtExit, ignored);
      });
      return made;
    }
    check(false, "scratch directory made in /dev/shm or the temporary directory");
    return std::string();
  }();
  return dir;
}

/// Write `bytes` to the host path `path`, replacing it.
inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out), "scratch file written");
}

/// A scratch file kept open and rewritten in place for every input: a
/// write and a truncation instead of an open, a write and a close.
class ScratchFile {
 public:
  /// Create or empty the file at `path`.
  explicit ScratchFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    check(fd_ >= 0, "scratch file made");
  }
  ~ScratchFile() { ::close(fd_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  /// The file now holds `bytes` and nothing else.
  void put(std::string_view bytes) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), 0);
    check(n == static_cast<ssize_t>(bytes.size()) &&
              ::ftruncate(fd_, static_cast<off_t>(bytes.size())) == 0,
          "scratch file written");
  }

 private:
  int fd_;
};

/// For a target that runs its inputs in another current directory: call
/// from LLVMFuzzerInitialize. libFuzzer writes the input of a crash, a
/// sanitizer report or a timeout by -artifact_prefix (or
/// -exact_artifact_path) from the directory that is current when it
/// happens, mid-input; a relative one is made absolute here, from the
/// starting directory, and without a prefix the starting directory is it.
inline void absoluteArtifactPaths(int* argc, char*** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  std::error_code ignored;
  const std::string start = std::filesystem::current_path(ignored).string() + "/";
  bool prefixed = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    for (std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (arg.rfind(flag, 0) != 0) continue;
      if (flag == "-artifact_prefix=") prefixed = true;
      if (arg.size() > flag.size() && arg[flag.size()] != '/') arg.insert(flag.size(), start);
    }
    args.push_back(std::move(arg));
  }
  if (!prefixed) args.push_back("-artifact_prefix=" + start);
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
}

/// The scratch directory is the current directory while this lives; the
/// old one is back afterwards, so that libFuzzer's own relative paths
/// (corpus, artifacts) keep working. A target that uses it calls
/// absoluteArtifactPaths too: a crash comes before the way back.
class InScratchDir {
 public:
  InScratchDir() {
    static const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    home_ = home;
    check(home_ >= 0 && ::chdir(scratchDir().c_str()) == 0, "chdir to the scratch directory");
  }
  ~InScratchDir() { check(::fchdir(home_) == 0, "chdir back"); }
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;

 private:
  int home_;
};

/// Split `data` at the first `sep` byte: the part before it and the rest
/// (the rest is empty and `found` false when there is none).
struct Split {
  std::string_view head;  ///< bytes before the separator
  std::string_view tail;  ///< bytes after it
  bool found = false;     ///< a separator was there
};

/// Split `data` at the first `sep`.
inline Split splitAt(std::string_view data, char sep) {
  std::size_t at = data.find(sep);
  if (at == std::string_view::npos) return {data, {}, false};
  return {data.substr(0, at), data.substr(at + 1), true};
}

}  // namespace voxfuzz
