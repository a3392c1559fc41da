#include "files/file_hold.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vox {

namespace {

/// The regular files that readers and writers of the program hold open,
/// one entry per holder. Files are few (two at most at a time).
std::vector<FileId>& openFiles() {
  static std::vector<FileId> files;
  return files;
}

}  // namespace

FileHold::FileHold(FileId id) : held_(true), id_(id) { openFiles().push_back(id); }

FileHold::FileHold(FileHold&& other) noexcept
    : held_(std::exchange(other.held_, false)), id_(other.id_) {}

FileHold& FileHold::operator=(FileHold&& other) noexcept {
  if (this != &other) {
    reset();
    held_ = std::exchange(other.held_, false);
    id_ = other.id_;
  }
  return *this;
}

bool FileHold::isHeld(FileId id) {
  const std::vector<FileId>& files = openFiles();
  return std::find(files.begin(), files.end(), id) != files.end();
}

void FileHold::reset() {
  if (!std::exchange(held_, false)) return;
  std::vector<FileId>& files = openFiles();
  auto it = std::find(files.begin(), files.end(), id_);
  if (it != files.end()) files.erase(it);
}

}  // namespace vox
