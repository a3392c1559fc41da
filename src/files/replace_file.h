// Replacing a file: the one way the program writes a file of its own
// (VOXTALLY.CFG and VOXTALLY.BAK, the report, the chart, the CSV file, and
// any output to come). Nothing else makes temporary names, renames, or
// gives a new file an old one's owner and attributes.
//
// A name is followed through its symbolic links to the file they name, by
// the rule for protected links (link_rule.h). Then, for a regular file or a
// new one, the bytes go to a hidden file beside it, ".NAME.XXXXXX", which
// takes the old file's owner, group, mode and extended attributes (the
// POSIX ACLs among them, as `cp -a` copies them) and, once complete and
// synced, replaces it in one rename: whoever opens the name sees the old
// file or the new one, never a part of either, and of two runs writing the
// same name at once one whole file stays. A failure leaves the old file as
// it was and removes the hidden one; so does giving up (the destructor).
//
// The old file is rewritten in place instead where no hidden file can be
// made beside it (a directory this user may not write) or the hidden file
// could not have all of the old one's owner, group, mode and attributes (a
// user saving another user's file, who may not give a file away): written
// over from its start and then cut to the new length, never emptied first,
// and its old bytes put back when anything fails on the way.
//
// What is no regular file (a named pipe, a terminal, /dev/null, the file
// of /dev/stdout) is written directly; a pipe without a reader fails at
// once instead of waiting. An existing file that this user may not write
// is not replaced (75). A name that reaches one of the files the caller
// names as not to be written over, or a file that the program holds open,
// fails with 55. Each of these checks comes before anything is changed.
//
// A hidden file left by a run that was killed is removed by the next
// replacement of the same name once it is ten minutes old.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/descriptor.h"
#include "files/text_file.h"

namespace vox {

/// What a replacement must leave alone.
struct ReplaceLimits {
  /// Files not to be written over, under whatever name they are reached
  /// (the run's inputs and outputs): 55, with the file's reason.
  KeptFiles kept = {};
  /// Refuse what is no regular file (75) instead of writing to it.
  bool regularOnly = false;
};

/// The new content of one file on its way in. Made, written through
/// writer(), then commit(); destroyed without commit(), it leaves the old
/// file as it was. The path is a host path: hostPath (file_name.h) gives
/// the one of a DOS name.
class FileReplacement {
 public:
  /// Prepare to replace, or to create, the file at `path`. Fails, with
  /// nothing changed, by the rules above.
  explicit FileReplacement(const std::string& path, const ReplaceLimits& limits = {});
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  /// Unless committed: the hidden file removed, or the old bytes put back.
  ~FileReplacement();

  /// Where the new bytes go.
  TextWriter& writer() { return *writer_; }
  /// The identity of the regular file being replaced; none for a new file.
  std::optional<FileId> oldId() const;
  /// The bytes of the regular file being replaced; none for a new file or
  /// one written directly. Fails when they cannot be read.
  std::optional<std::string> oldBytes();
  /// Write out the new bytes and put them in place. The identity of the
  /// file that now has the name.
  FileId commit();

 private:
  /// How the new bytes reach the name.
  enum class Way { Rename, InPlace, Direct };
  /// Write to a hidden file beside the target; false where the in-place
  /// way must be taken instead.
  bool startRename();
  /// Give the hidden file at `fd` the old file's owner, group, mode and
  /// extended attributes; false when one of them could not be given.
  bool takeOldFilesPlace(int fd);
  /// Write over the old file (reached through /proc when `handedOn`).
  void startInPlace(bool handedOn);
  /// Write to what is no regular file (through /proc when `handedOn`).
  void startDirect(bool handedOn);

  Way way_ = Way::Rename;
  std::string target_;   ///< the name written, links followed
  bool exists_ = false;  ///< a regular file has the name
  struct stat old_ {};   ///< that file, when it exists
  /// A hidden file's name; the file goes with it unless it was let go.
  struct Hidden {
    std::string path;
    Hidden() = default;
    Hidden(const Hidden&) = delete;  // one owner removes it
    Hidden& operator=(const Hidden&) = delete;
    ~Hidden() { remove(); }
    /// Remove the file now, if there is one.
    void remove();
  };
  Hidden temp_;                          ///< the hidden file, while it is there
  Descriptor keep_;                      ///< the hidden file, or the old file to put back
  std::optional<std::string> oldBytes_;  ///< the old file's bytes, once read
  FileHold hold_;                        ///< the old file, counted as held while it is replaced
  std::optional<TextWriter> writer_;
  bool committed_ = false;
};

/// Replace (or create) the file at host path `path` with `bytes`; the
/// identity of the file written.
FileId replaceFile(const std::string& path, std::string_view bytes,
                   const ReplaceLimits& limits = {});

}  // namespace vox
