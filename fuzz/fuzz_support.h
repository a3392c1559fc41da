// Helpers shared by the fuzz targets.
//
// A broken expectation prints what was expected and aborts, so that
// libFuzzer saves the input as a crash. Targets that need files get a
// private scratch directory (in /dev/shm when it exists) made once per
// process and removed at exit; each process of a parallel run has its own.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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
  std::fprintf(stderr, "fuzz expectation broken: %s failed with unexpected code %d\n", where,
               code);
  std::abort();
}

/// The process's scratch directory, created on first use.
inline const std::string& scratchDir() {
  static const std::string dir = [] {
    std::string pattern =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm/voxfuzz-XXXXXX" : "/tmp/voxfuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::string made = buf.data();
    static std::string removeAtExit;
    removeAtExit = made;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removeAtExit, ignored);
    });
    return made;
  }();
  return dir;
}

/// Write `bytes` to the host path `path`, replacing it.
inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out), "scratch file written");
}

/// The scratch directory is the current directory while this lives; the
/// old one is back afterwards, so that libFuzzer's own relative paths
/// (corpus, artifacts) keep working.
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
