// Scratch directories for tests: a temporary directory removed with its
// contents (whatever their permissions), and a fixture that runs each test
// in a fresh one as its current directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

namespace voxtest {

/// A mkstemp/mkdtemp pattern for a temporary `what` ("test", "in" ...):
/// in $TMPDIR when it is set, else in /tmp.
inline std::string tempPattern(const char* what) {
  const char* dir = ::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/voxtally-" + what + "-XXXXXX";
}

/// A temporary directory that is removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = tempPattern("test");
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
    path_ = pattern;
  }
  /// Removes the directory, first giving its owner every permission on the
  /// directories inside, which tests may have taken away.
  ~TempDir() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::recursive_directory_iterator it(path_, fs::directory_options::skip_permission_denied,
                                        ignored);
    for (; it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory's host path.
  const std::string& path() const { return path_; }
  /// The host path of `name` inside it.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  /// Write `bytes` into `name` (creating directories on the way); its host path.
  std::string put(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = file(name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  /// The bytes of `name`, or "<missing>".
  std::string get(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  /// True when `name` exists.
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

 private:
  std::string path_;
};

/// Each test runs in a new temporary directory as its current directory.
class InScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  /// Write `bytes` into the file `name` of the current directory.
  static void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  /// The bytes of the file `name` of the current directory.
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  TempDir scratch_;
  std::filesystem::path old_;

 protected:
  /// The scratch directory's host path.
  const std::string dir_ = scratch_.path();
};

}  // namespace voxtest
