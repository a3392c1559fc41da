#include "files/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "host/current_directory.h"
#include "host/file_info.h"
#include "host/file_system.h"
#include "host/replace_steps.h"
#include "host/signal_hold.h"
#include "host/streams.h"
#include "host/walk.h"

namespace vox {

namespace {

/// Letters and digits of the hidden files' last six characters.
constexpr std::string_view kNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

/// A name ".NAME.XXXXXX" for a hidden file beside `name`.
std::string hiddenNameFor(const std::string& name) {
  static std::mt19937_64 random(std::random_device{}() ^ runSeed());
  std::string hidden = "." + name + ".";
  for (int i = 0; i < 6; ++i) hidden += kNameChars[random() % kNameChars.size()];
  return hidden;
}

/// The whole content of the file open at `fd`, read from its start
/// without moving its offset; `path` names it in a failure.
std::string contentOf(int fd, const std::string& path) {
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    std::size_t n = 0;
    if (int error = readAt(fd, chunk, sizeof chunk, bytes.size(), &n))
      failFor(error, FileStep::Read, path);
    if (n == 0) return bytes;
    bytes.append(chunk, n);
  }
}

/// Write `bytes` over the start of the file open at `fd` and cut it to
/// their length, as far as the host lets; nothing is reported.
void putBack(int fd, const std::string& bytes) {
  writeAt(fd, bytes, 0);  // what was not written over needs no putting back
  cutTo(fd, bytes.size());
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path, const ReplaceLimits& limits)
    : walked_(walkPath(path, FileStep::OpenWrite)) {
  target_ = walked_.path;
  const std::string shown = fromUtf8(absolutePath(target_));
  if (walked_.exists) {
    const FileInfo& st = walked_.info;
    const FileId id = st.id;
    for (const KeptFile& file : limits.kept)
      if (file.id == id) refuse(ErrorCode::FileAlreadyOpen, file.reason);
    if (st.isRegular() && FileHold::isHeld(id))
      refuse(ErrorCode::FileAlreadyOpen, shown + " is open in the program already");
    int ownFd = walked_.ownFd;
    // The file that standard output or standard error is, by another name.
    for (int fd : {kStandardOutput, kStandardError}) {
      FileInfo stream;
      if (ownFd < 0 && st.isRegular() && describe(fd, &stream) == 0 && stream.isRegular() &&
          stream.id == id)
        ownFd = fd;
    }
    if (!st.isRegular() || ownFd >= 0) {
      if (limits.regularOnly) refuse(ErrorCode::PathFileAccessError, shown + " is no regular file");
      // What another user planted in a shared directory reads what is
      // written to it: such a pipe is not written, as it is not read.
      if (isPlantedPipe(walked_))
        refuse(ErrorCode::PathFileAccessError,
               shown + " is another user's named pipe in a shared directory: not written");
      startDirect(ownFd);
      return;
    }
    // A file that this user may not write is not replaced either.
    if (int error = checkWritable(walked_)) failFor(error, FileStep::OpenWrite, target_);
    exists_ = true;
    old_ = st;
    hold_ = FileHold(id);
  }
  // The open file behind a link of /proc has no directory to write beside.
  if (walked_.throughProc || !startRename()) startInPlace();
}

bool FileReplacement::startRename() {
  // A new file is made as any file is; one that is to replace another is
  // closed to others until it has the old one's owner, mode and ACLs.
  const unsigned mode = exists_ ? 0600 : 0666;
  Descriptor made;
  int error = createUnnamed(walked_, mode, &made);
  unnamed_ = error == 0;
  if (error != 0 && isUnsupported(error)) {
    // No unnamed files here: a named one, which a stop removes.
    signals_.emplace([this] { undo(); });
    for (int tries = 0; tries < 100; ++tries) {
      const std::string name = hiddenNameFor(walked_.name);
      error = createExclusive(walked_, name, mode, &made);
      if (error == 0) {
        hidden_ = name;
        break;
      }
      if (error != EEXIST) break;
    }
  }
  if (error != 0) {
    signals_.reset();
    if (exists_ && (error == EACCES || error == EPERM)) return false;
    failFor(error, FileStep::OpenWrite, target_);
  }
  if (exists_ && !takeOwnerAndAttributes(made.get(), walked_)) {
    undo();
    signals_.reset();
    return false;
  }
  keep_ = made.duplicate();
  if (!keep_.isOpen()) failFor(EMFILE, FileStep::OpenWrite, target_);
  writer_.emplace(TextWriter::adopt(std::move(made), false, target_));
  way_ = Way::Rename;
  return true;
}

void FileReplacement::startInPlace() {
  Descriptor opened = openWalked(walked_, OpenAccess::ReadWrite, FileStep::OpenWrite);
  const int fd = opened.get();
  FileInfo st;
  if (int error = describe(fd, &st)) failFor(error, FileStep::OpenWrite, target_);
  // Still the regular file that was looked at.
  if (!st.isRegular() || (exists_ && st.id != old_.id)) fail(ErrorCode::PathFileAccessError);
  blockAgain(fd);
  // One rewrite at a time: a second run waits for the first to finish.
  if (!lockExclusive(fd, kLockWaitSeconds))
    refuse(ErrorCode::PermissionDenied,
           fromUtf8(absolutePath(target_)) + " is being written by another run: not written");
  signals_.emplace([this] { undo(); });
  oldBytes_ = contentOf(fd, target_);
  keep_ = opened.duplicate();
  if (!keep_.isOpen()) failFor(EMFILE, FileStep::OpenWrite, target_);
  writer_.emplace(TextWriter::adopt(std::move(opened), true, target_));
  way_ = Way::InPlace;
}

void FileReplacement::startDirect(int ownFd) {
  // Without a reader, opening a pipe would wait; with O_NONBLOCK it fails
  // at once (ENXIO, the drive not ready). The program's own descriptor is
  // used as it is, at its own offset.
  walked_.ownFd = ownFd;
  Descriptor opened = openWalked(walked_, OpenAccess::Write, FileStep::OpenWrite);
  if (ownFd < 0) blockAgain(opened.get());
  writer_.emplace(TextWriter::adopt(std::move(opened), false, target_));
  way_ = Way::Direct;
}

void FileReplacement::undo() {
  if (writer_) {
    writer_->discard();
    if (way_ == Way::InPlace && writer_->bytesWritten() > 0 && oldBytes_)
      putBack(keep_.get(), *oldBytes_);
  }
  if (!hidden_.empty()) removeName(walked_, hidden_);
  hidden_.clear();
}

FileReplacement::~FileReplacement() {
  if (!committed_) undo();
  signals_.reset();  // a stop signal that came meanwhile takes its course now
}

std::optional<FileId> FileReplacement::oldId() const {
  if (!exists_) return std::nullopt;
  return old_.id;
}

std::optional<std::string> FileReplacement::oldBytes() {
  if (!exists_) return std::nullopt;
  if (!oldBytes_) {
    Descriptor opened = openWalked(walked_, OpenAccess::Read, FileStep::OpenRead);
    oldBytes_ = contentOf(opened.get(), target_);
  }
  return oldBytes_;
}

FileId FileReplacement::commit() {
  if (committed_ || !writer_) fail(ErrorCode::BadFileNameOrNumber);
  FileId written = writer_->fileId();
  // A device that the host numbers not (a DOS device) is known by the name
  // it was reached by, which its open handle does not tell.
  if (way_ == Way::Direct && !walked_.info.id.name.empty()) written = walked_.info.id;
  writer_->close();
  if (way_ != Way::Rename) {
    committed_ = true;
    return written;
  }
  // On the disk before it takes the name: after a crash the name holds
  // the old file or the whole new one.
  if (int error = syncToDisk(keep_.get())) failFor(error, FileStep::Write, target_);
  std::string bytes;  // the new file's, where they go over the old one
  {
    // From its link to its rename the new file has a hidden name: no stop
    // comes in between.
    SignalHold linking([this] { undo(); });
    SignalHold::stopIfAsked();
    if (unnamed_) {
      if (!exists_ && linkIn(walked_, keep_.get(), walked_.name) == 0) {
        committed_ = true;
        return written;
      }
      for (int tries = 0; tries < 100 && hidden_.empty(); ++tries) {
        const std::string name = hiddenNameFor(walked_.name);
        const int error = linkIn(walked_, keep_.get(), name);
        if (error == 0)
          hidden_ = name;
        else if (error != EEXIST)
          failFor(error, FileStep::Replace, target_);
      }
      if (hidden_.empty()) failFor(EEXIST, FileStep::Replace, target_);
    }
    // Let go of before it takes the name: a host may put one file in place
    // of another only while nobody holds it open (Windows' ReplaceFileW).
    keep_.reset();
    const int error = renameOver(walked_, hidden_, walked_.name);
    if (error == 0) {
      hidden_.clear();
      committed_ = true;
      return identityNamed(written);
    }
    // Refused to replace the old file by name (a sticky directory lets only
    // its owner do that): its bytes are written over it instead, read back
    // from the new file by its hidden name first.
    const bool inPlace = exists_ && (error == EPERM || error == EACCES);
    if (inPlace) bytes = contentOfHidden(written);
    undo();
    if (!inPlace) failFor(error, FileStep::Replace, target_);
  }
  signals_.reset();
  writer_.reset();
  startInPlace();
  writer_->write(bytes);
  writer_->close();
  committed_ = true;
  return old_.id;
}

FileId FileReplacement::identityNamed(const FileId& written) const {
  // An identity by name (a host that numbers no files) was the hidden
  // name's: the file's is the name it has taken.
  FileInfo now;
  if (written.name.empty() || describePath(target_, &now) != 0 || !now.isRegular()) return written;
  return now.id;
}

std::string FileReplacement::contentOfHidden(const FileId& id) const {
  WalkedPath hidden;
  hidden.dir = walked_.dir.duplicate();
  hidden.name = hidden_;
  // Its whole path, for a host that opens by it, and for messages.
  const std::string& path = walked_.path;
  const std::string& name = walked_.name;
  hidden.path = path.size() >= name.size() && path.ends_with(name)
                    ? path.substr(0, path.size() - name.size()) + hidden_
                    : hidden_;
  hidden.exists = true;
  hidden.info.kind = FileKind::Regular;
  hidden.info.id = id;  // still the file written, or it is not read
  Descriptor opened = vox::openWalked(hidden, OpenAccess::Read, FileStep::Replace);
  return contentOf(opened.get(), target_);
}

FileId replaceFile(const std::string& path, std::string_view bytes, const ReplaceLimits& limits) {
  FileReplacement file(path, limits);
  file.writer().write(bytes);
  return file.commit();
}

}  // namespace vox
