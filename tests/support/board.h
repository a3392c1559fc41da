// A bulletin board for whole-program runs: the program's current directory
// and a directory mapped as drive C. Each test file derives the board it
// needs and puts its files on it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_harness.h"
#include "tests/support/scratch_dir.h"

namespace voxtest {

/// The program's current directory and its drive C, both empty.
struct Board {
  TempDir cwd;    ///< the current directory, where VOXTALLY.CFG lives
  TempDir drive;  ///< drive C
  /// The environment entry that maps drive C.
  std::string env = "VOXTALLY_DRIVE_C=" + drive.path();

  /// Run the program on the board; `asNobody` runs it unprivileged.
  RunResult run(const std::vector<std::string>& args, const std::string& input = "",
                bool asNobody = false) {
    return runVoxtally(cwd.path(), args, input, RunOptions{{env}, asNobody});
  }
  /// Every file of the board with its bytes, to compare before and after.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const TempDir* d : {&cwd, &drive})
      for (auto& e : std::filesystem::recursive_directory_iterator(d->path()))
        if (e.is_regular_file()) files[e.path()] = d->get(e.path().lexically_relative(d->path()));
    return files;
  }
};

}  // namespace voxtest
