// The files that the program holds, and those no output may replace.
//
// Every regular file a reader or writer of the program has open is counted
// (FileHold), so that creating a writer on it fails with 55 before anything
// of it is changed; the run's inputs and the outputs it has made are kept
// files (KeptFile), which no later output of the run replaces, by whatever
// name it is reached.
#pragma once

#include <span>
#include <string>

#include "host/file_info.h"

namespace vox {

/// A file that no output may replace, and why: the reason a writer's
/// refusal carries, one line of code page 437 ("SURVEY.ANS is the run's
/// answer file: an output never replaces an input").
struct KeptFile {
  FileId id;           ///< the file, by whatever name it is reached
  std::string reason;  ///< why it is kept
};

/// The files that no output may replace, as every writer takes them: the
/// run's inputs and the outputs it has made so far (the run holds them in a
/// vector, `kept`, and adds each output it makes).
using KeptFiles = std::span<const KeptFile>;

/// A regular file counted among the files that readers and writers of the
/// program hold open, so that creating a writer on it fails with
/// FileAlreadyOpen. A move hands the entry over; the last owner removes it.
class FileHold {
 public:
  /// Holds nothing.
  FileHold() = default;
  /// Count the file `id` as held.
  explicit FileHold(FileId id);
  FileHold(FileHold&& other) noexcept;
  FileHold& operator=(FileHold&& other) noexcept;
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  /// Removes the entry.
  ~FileHold() { reset(); }

  /// True when some reader or writer holds the file `id`.
  static bool isHeld(FileId id);
  /// Remove the entry, if any.
  void reset();

 private:
  bool held_ = false;
  FileId id_;
};

}  // namespace vox
