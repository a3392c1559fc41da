// Replacing a file: the one way the program writes a file of its own
// (VOXTALLY.CFG and VOXTALLY.BAK, the report, the chart, the CSV file, and
// any output to come). Nothing else makes temporary names, renames, or
// gives a new file an old one's owner and attributes.
//
// A name is reached by the walk of host/walk.h: component by component from
// a held directory, its links followed by the rule for protected links, so
// that nothing swapped in meanwhile moves the write. Then, for a regular
// file or a new one, the bytes go to an unnamed file in the directory that
// holds the name (O_TMPFILE), which takes the old file's owner, group, mode
// and extended attributes (the POSIX ACLs among them, as `cp -a` copies
// them) and, once complete and synced, is linked in beside it as
// ".NAME.XXXXXX" and renamed over it at once (a new name is linked in
// directly): whoever opens the name sees the old file or the new one, never
// a part of either, and of two runs writing the same name at once one whole
// file stays. A run killed while it writes leaves nothing, as the unnamed
// file goes with it. Where the file system has no unnamed files, a named
// hidden file is made instead, and the stop signals are held while it
// exists (signal_hold.h): a stop removes it before the program ends. A
// failure leaves the old file as it was; so does giving up (the destructor).
//
// The old file is rewritten in place instead where no file can be made
// beside it (a directory this user may not write) or the new file could not
// have all of the old one's owner, group, mode and attributes (a user saving
// another user's file, who may not give a file away), and where it is
// reached through a link of /proc: under an exclusive lock on the file (a
// second run waits up to kLockWaitSeconds, then fails with 70 and its
// reason), with the stop signals held, written over from its start and
// then cut to the new length, never emptied first, and its old bytes put
// back when anything fails on the way or a stop signal comes.
//
// What is no regular file (a named pipe, a terminal, /dev/null) is written
// directly; a pipe without a reader fails at once instead of waiting. A
// name that reaches a descriptor the program has open (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1, or the file that standard output or standard
// error is) is written through that descriptor from where it stands, never
// opened again. An existing file that this user may not write is not
// replaced (75). A name that reaches one of the files the caller names as
// not to be written over, or a file that the program holds open, fails with
// 55. Each of these checks comes before anything is changed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/text_file.h"
#include "host/descriptor.h"
#include "host/signal_hold.h"
#include "host/walk.h"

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
  /// How long a rewrite in place waits for another run's lock on the file.
  static constexpr int kLockWaitSeconds = 10;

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
  /// Write to a new file beside the target; false where the in-place way
  /// must be taken instead.
  bool startRename();
  /// Write over the old file, under its lock.
  void startInPlace();
  /// Write to what is no regular file, or through the program's own
  /// descriptor `ownFd` (-1 for none).
  void startDirect(int ownFd);
  /// The bytes of the new file, the one of identity `id`, read by its
  /// hidden name (after its own descriptor was let go).
  std::string contentOfHidden(const FileId& id) const;
  /// The identity of the file put in place, `written` having been taken
  /// under its hidden name: an identity by name is that of the name it
  /// has taken.
  FileId identityNamed(const FileId& written) const;
  /// Give up what was started: the writer dropped, the old bytes put back,
  /// a hidden file removed; nothing reported.
  void undo();

  Way way_ = Way::Rename;
  WalkedPath walked_;                    ///< where the name leads
  std::string target_;                   ///< the name written, links followed
  bool exists_ = false;                  ///< a regular file has the name
  FileInfo old_;                         ///< that file, when it exists
  bool unnamed_ = false;                 ///< the new file has no name yet (O_TMPFILE)
  std::string hidden_;                   ///< a hidden file's name in the held directory
  Descriptor keep_;                      ///< the new file, or the old file to put back
  std::optional<std::string> oldBytes_;  ///< the old file's bytes, once read
  FileHold hold_;                        ///< the old file, counted as held while it is replaced
  std::optional<SignalHold> signals_;    ///< held while a stop would leave a part behind
  std::optional<TextWriter> writer_;
  bool committed_ = false;
};

/// Replace (or create) the file at host path `path` with `bytes`; the
/// identity of the file written.
FileId replaceFile(const std::string& path, std::string_view bytes,
                   const ReplaceLimits& limits = {});

}  // namespace vox
