#include "files/text_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/value_text.h"
#include "files/block_scan.h"
#include "files/file_name.h"
#include "host/current_directory.h"
#include "host/errors.h"
#include "host/file_system.h"
#include "host/walk.h"

namespace vox {

namespace {

/// An array of `count` Ts left uninitialised, as its first use overwrites
/// it (make_unique_for_overwrite, which not every standard library has).
template <typename T>
std::unique_ptr<T[]> uninitializedArray(std::size_t count) {
  return std::unique_ptr<T[]>(new T[count]);
}

/// Unusual bytes noted per block; past them the block is read by the exact rules.
constexpr std::size_t kUnusualRoom = 64;

/// True when the directory that would hold `path` does not exist.
bool parentMissing(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  FileInfo info;
  const int error = describePath(dir, &info);
  if (error == 0) return !info.isDirectory();
  return error == ENOENT || error == ENOTDIR;
}

/// Append `n` bytes to `line`, keeping it within kMaxText.
inline void appendCapped(std::string& line, const char* p, std::size_t n) {
  if (line.size() + n <= kMaxText)
    line.append(p, n);
  else if (line.size() < kMaxText)
    line.append(p, kMaxText - line.size());
}

/// Append `n` bytes to `line` without their NULs, keeping it within kMaxText.
/// The runs between NULs are found by memchr; a stretch of NULs is passed
/// over a word at a time (32 bytes, then 8).
void appendWithoutNul(std::string& line, const char* p, std::size_t n) {
  const char* const end = p + n;
  while (p != end) {
    const char* nul =
        static_cast<const char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
    if (!nul) {
      appendCapped(line, p, static_cast<std::size_t>(end - p));
      return;
    }
    if (nul != p) appendCapped(line, p, static_cast<std::size_t>(nul - p));
    p = nul + 1;
    for (std::uint64_t w[4]; end - p >= 32; p += 32) {
      std::memcpy(w, p, 32);
      if ((w[0] | w[1] | w[2] | w[3]) != 0) break;
    }
    for (std::uint64_t w; end - p >= 8; p += 8) {
      std::memcpy(&w, p, 8);
      if (w != 0) break;
    }
    while (p != end && *p == 0) ++p;
  }
}

/// True when the `n` bytes at `p` hold more than line ends, NULs and end
/// marks.
bool holdsText(const char* p, std::size_t n) {
  return std::any_of(p, p + n,
                     [](char c) { return c != '\r' && c != '\n' && c != 0 && c != 0x1a; });
}

/// The real that a numeric field of a file gives. A field that is not a
/// number, or that has a suffix the number rules refuse ("2.5%"), gives 0:
/// file content never stops a reader. A number beyond the range does.
float numberFromField(std::string_view field) {
  double value = 0;
  std::optional<ErrorCode> error = scanNumber(field, &value);
  if (error == ErrorCode::Overflow) fail(ErrorCode::Overflow);
  if (error) value = 0;
  return storeReal(value);
}

}  // namespace

TextReader::TextReader(std::string_view dosName) { open(hostPath(dosName)); }

TextReader TextReader::openHost(const std::string& hostPath) {
  TextReader reader;
  reader.open(hostPath);
  return reader;
}

TextReader TextReader::openRegular(std::string_view dosName) {
  TextReader reader;
  reader.open(hostPath(dosName), Opening::RegularOnly);
  return reader;
}

TextReader TextReader::openInput(std::string_view dosName) {
  TextReader reader;
  reader.open(hostPath(dosName), Opening::Input);
  return reader;
}

void TextReader::open(const std::string& hostPath, Opening opening) {
  if (opening != Opening::Plain) return openWalked(hostPath, opening);
  Descriptor opened;
  if (int err = openForReading(hostPath, &opened)) {
    if (err == ENOENT && parentMissing(hostPath)) failHost(ErrorCode::PathNotFound, err, hostPath);
    failFor(err, FileStep::OpenRead, hostPath);
  }
  FileInfo info;
  if (int err = describe(opened.get(), &info))
    failHost(ErrorCode::PathFileAccessError, err, hostPath);
  if (info.isDirectory()) failHost(ErrorCode::PathFileAccessError, EISDIR, hostPath);
  adoptOpened(std::move(opened), info, hostPath);
}

void TextReader::openWalked(const std::string& hostPath, Opening opening) {
  WalkedPath walked = walkPath(hostPath, FileStep::OpenRead);
  const std::string& path = walked.path;
  const std::string shown = fromUtf8(absolutePath(path));
  if (!walked.exists) failHost(ErrorCode::FileNotFound, ENOENT, path);
  const FileInfo& info = walked.info;
  if (info.isDirectory()) failHost(ErrorCode::PathFileAccessError, EISDIR, path);
  if (opening == Opening::RegularOnly && !info.isRegular())
    refuse(ErrorCode::PathFileAccessError, fromUtf8(hostPath) + " is not a regular file");
  if (!info.isRegular() && !info.isPipe())
    refuse(ErrorCode::PathFileAccessError,
           shown + " is a device, not a file: an input is read from a file or a pipe");
  const bool namedPipe = info.isPipe() && walked.ownFd < 0;
  if (isPlantedPipe(walked))
    refuse(ErrorCode::PathFileAccessError,
           shown + " is another user's named pipe in a shared directory: not read");
  // Without a writer, opening a pipe waits; with O_NONBLOCK it does not, and
  // the wait for its first bytes (or its end) is bounded below.
  // Opened by name in the held directory (and checked to be the file
  // walked to), so that one descriptor fewer is open meanwhile.
  if (!walked.throughProc) walked.object.reset();
  Descriptor opened = vox::openWalked(walked, OpenAccess::Read, FileStep::OpenRead);
  if (namedPipe && !waitReadable(opened.get(), kPipeWaitSeconds))
    refuse(ErrorCode::FileNotFound, shown + ": nothing came through the named pipe within " +
                                        std::to_string(kPipeWaitSeconds) + " seconds");
  // A duplicated descriptor of the program's shares its flags: left as they are.
  if (walked.ownFd < 0) blockAgain(opened.get());
  adoptOpened(std::move(opened), info, hostPath);
}

void TextReader::adoptOpened(Descriptor opened, const FileInfo& info, const std::string& hostPath) {
  fd_ = std::move(opened);
  path_ = hostPath;
  id_ = info.id;
  if (info.isRegular()) hold_ = FileHold(id_);
  startReading(kReadBlock);
  mayHole_ = info.isRegular();
}

TextReader TextReader::fromBytes(std::string_view bytes) {
  TextReader reader;
  reader.source_.next = bytes.data();
  reader.source_.left = bytes.size();
  reader.source_.open = true;
  // No read brings more than the bytes there are.
  reader.startReading(std::min(bytes.size(), kReadBlock));
  return reader;
}

void TextReader::startReading(std::size_t room) {
  // The slack past the block lets a line run's reader look a little past a
  // line end, and one byte more holds a CR carried over from the block
  // before (LF line ends). Every read writes the bytes it hands out, and fillBlock()
  // sets the slack after them: nothing needs zeroing first.
  buffer_ = uninitializedArray<char>(1 + room + LineRun::kSlack);
  unusual_.resize(kUnusualRoom);
  readSize_ = kReadBlock;
  pos_ = fill_ = 0;
  end_ = endAfterBuffer_ = false;
  lineEndsKnown_ = lfEnds_ = carryCr_ = lastCr_ = false;
  readBytes_ = bufferAt_ = crsBefore_ = lfAloneAt_ = lfAloneLine_ = 0;
  mark_.reset();
  markLookedPast_ = false;
  mayHole_ = false;
}

void TextReader::close() {
  hold_.reset();
  fd_.reset();
  source_ = Source();
}

void TextReader::requireOpen() const {
  if (!isOpen()) fail(ErrorCode::BadFileNameOrNumber);
}

void TextReader::limitReads(std::size_t bytes) {
  readSize_ = std::clamp<std::size_t>(bytes, 1, kReadBlock);
}

bool TextReader::refill() {
  if (end_) return false;
  pos_ = fill_ = 0;
  startCount_ = startNext_ = unusualCount_ = unusualNext_ = 0;
  unusualFull_ = false;
  if (endAfterBuffer_) {
    end_ = true;
    return false;
  }
  // A block that is only the CR held back from the one before gives no
  // bytes yet; the CR comes with the next.
  do {
    if (!fillBlock(std::exchange(carryCr_, false) ? 1 : 0)) return false;
  } while (fill_ == 0);
  return true;
}

bool TextReader::fillBlock(std::size_t carried) {
  char* const buffer = buffer_.get();
  if (carried != 0) buffer[0] = '\r';
  std::size_t n;
  std::uint64_t skipped = 0;  // the bytes of a hole passed over
  if (source_.open) {
    n = std::min(readSize_, source_.left);
    std::memcpy(buffer + carried, source_.next, n);
    source_.next += n;
    source_.left -= n;
  } else {
    // A hole of a sparse file reads as NULs, which the reader drops: it is
    // passed over. Only at the start or after a read that ended in a NUL,
    // so that no CR and LF on either side of it come together.
    skipped = mayHole_ ? skipHole() : 0;
    if (int error = readSome(fd_.get(), buffer + carried, readSize_, &n))
      failFor(error, FileStep::Read, path_);
    mayHole_ = n > 0 && buffer[carried + n - 1] == '\0';
  }
  const std::size_t size = carried + n;
  bufferAt_ = readBytes_ + skipped - carried;
  readBytes_ += skipped + n;
  // A line run's reader may look into the bytes after the read; they are
  // given values, of no meaning, so that nothing reads unset memory.
  std::memset(buffer + size, 0, LineRun::kSlack);
  if (size == 0) {
    end_ = true;
    return false;
  }
  // One pass finds the line ends, the NULs and a byte 1A, which ends the
  // file: the buffer is cut there and nothing more is read. The room for
  // the line ends grows with the reads, so that a small file costs only a
  // little of it; the scan writes every position it reports, so it is not
  // zeroed.
  if (!starts_ || startRoom_ < size + 16) {
    startRoom_ = size + 16;
    starts_ = uninitializedArray<std::uint32_t>(startRoom_);
  }
  const BlockScan scan = scanBuffer(size);
  fill_ = scan.size;
  if (scan.firstEof != kNoPosition) {
    endAfterBuffer_ = true;
    const std::size_t after = size - scan.firstEof - 1;
    mark_ = EndMark{bufferAt_ + scan.firstEof, after, holdsText(buffer + scan.firstEof + 1, after)};
    if (fill_ == 0) {
      end_ = true;
      return false;
    }
  }
  hasNul_ = scan.firstNul != kNoPosition;
  startCount_ = scan.startCount;
  unusualCount_ = scan.unusualCount;
  unusualFull_ = scan.unusualFull;
  if (lfEnds_) {
    // Whether a CR in the last byte goes with a LF, the next block tells:
    // it waits for it.
    if (n != 0 && !endAfterBuffer_ && buffer[fill_ - 1] == '\r') {
      carryCr_ = true;
      --fill_;
    }
  } else {
    lastCr_ = buffer[fill_ - 1] == '\r';
  }
  return true;
}

BlockScan TextReader::scanBuffer(std::size_t size) {
  const char* const buffer = buffer_.get();
  std::uint32_t* const starts = starts_.get();
  if (lfEnds_)
    return scanBlock(buffer, size, starts, unusual_.data(), unusual_.size(), LineEnds::Lf);
  BlockScan scan =
      scanBlock(buffer, size, starts, unusual_.data(), unusual_.size(), LineEnds::Cr, lastCr_);
  if (!lineEndsKnown_) {
    // Nothing before this block was a CR or a LF: its first decides. The
    // first line end is a CR, or the CR of a CR LF.
    std::size_t firstCr = kNoPosition;
    if (scan.startCount != 0) firstCr = starts[0] - 1 - (buffer[starts[0] - 1] == '\n');
    if (scan.firstLoneLf < firstCr) {
      lineEndsKnown_ = lfEnds_ = true;
      return scanBlock(buffer, size, starts, unusual_.data(), unusual_.size(), LineEnds::Lf);
    }
    lineEndsKnown_ = firstCr != kNoPosition;
  }
  // CR line ends: where the first LF alone stands. Every CR before it ends
  // a line (a CR stays in a line only right after a LF alone), and the
  // starts after them are those up to it.
  if (lfAloneLine_ == 0) {
    if (scan.firstLoneLf != kNoPosition) {
      const auto crs =
          std::upper_bound(starts, starts + scan.startCount, scan.firstLoneLf) - starts;
      lfAloneLine_ = 1 + crsBefore_ + static_cast<std::uint64_t>(crs);
      lfAloneAt_ = bufferAt_ + scan.firstLoneLf;
    } else {
      crsBefore_ += scan.startCount;
    }
  }
  return scan;
}

std::uint64_t TextReader::skipHole() {
  const std::optional<std::uint64_t> hole = vox::skipHole(fd_.get());
  if (!hole) mayHole_ = false;  // a file system that cannot tell: everything is read
  return hole.value_or(0);
}

std::uint64_t TextReader::lfAloneLine() const {
  if (lfAloneLine_ == 0) return 0;
  return end_ || bufferAt_ + pos_ > lfAloneAt_ ? lfAloneLine_ : 0;
}

std::optional<EndMark> TextReader::endMark() {
  if (!mark_ || markLookedPast_ || !isOpen()) return mark_;
  markLookedPast_ = true;
  // The rest of the file, past the block that held the 1A; a failing read
  // ends the look, as the reader has read all it reads.
  if (source_.open) {
    mark_->text = mark_->text || holdsText(source_.next, source_.left);
    mark_->after += source_.left;
    source_.next += source_.left;
    source_.left = 0;
    return mark_;
  }
  std::unique_ptr<char[]> rest = uninitializedArray<char>(kReadBlock);
  for (;;) {
    std::size_t n = 0;
    if (readSome(fd_.get(), rest.get(), kReadBlock, &n) != 0 || n == 0) break;
    mark_->text = mark_->text || holdsText(rest.get(), n);
    mark_->after += n;
  }
  return mark_;
}

int TextReader::peek() {
  if (pos_ == fill_ && !refill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool TextReader::atEnd() {
  requireOpen();
  return peek() < 0;
}

void TextReader::readLine(std::string& line) {
  requireOpen();
  line.clear();
  if (peek() < 0) fail(ErrorCode::InputPastEnd);
  // CR line ends: a CR ends the line unless the byte right before it is a
  // LF that is itself part of the line; such a CR stays in the line.
  bool afterLf = false;
  for (;;) {
    if (pos_ == fill_ && !refill()) return;  // the end of the file ends the line
    const char* p = buffer_.get() + pos_;
    std::size_t n = fill_ - pos_;
    auto append = [&](std::size_t count) {
      if (hasNul_)
        appendWithoutNul(line, p, count);
      else
        appendCapped(line, p, count);
    };
    if (lfEnds_) {
      // A LF ends the line, and a CR right before it goes with it; the two
      // lie in one buffer (see carryCr_).
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
      std::size_t run = lf ? static_cast<std::size_t>(lf - p) : n;
      append(run - (lf && run != 0 && p[run - 1] == '\r'));
      pos_ += run;
      if (!lf) continue;
      ++pos_;
      return;
    }
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', n));
    std::size_t run = cr ? static_cast<std::size_t>(cr - p) : n;
    if (run > 0) {
      append(run);
      afterLf = p[run - 1] == '\n';
    }
    pos_ += run;
    if (!cr) continue;
    ++pos_;
    if (afterLf) {
      appendCapped(line, "\r", 1);
      afterLf = false;
      continue;
    }
    if (peek() == '\n') ++pos_;
    return;
  }
}

std::string TextReader::readLine() {
  std::string line;
  readLine(line);
  return line;
}

std::string_view TextReader::readLineView() {
  // The usual line lies whole in the buffer: no NUL in it, its CR and the
  // byte after the CR in the buffer, and no LF right before the CR.
  if (isOpen() && !hasNul_ && pos_ < fill_) {
    const char* p = buffer_.get() + pos_;
    const char* end = buffer_.get() + fill_;
    if (lfEnds_) {
      // With LF line ends, any line whose LF is in the buffer.
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (lf) {
        const std::size_t n = static_cast<std::size_t>(lf - p) - (lf != p && lf[-1] == '\r');
        if (n <= kMaxText) {
          pos_ = static_cast<std::size_t>(lf - buffer_.get()) + 1;
          return {p, n};
        }
      }
      readLine(line_);
      return line_;
    }
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
    if (cr && cr + 1 < end && (cr == p || cr[-1] != '\n') &&
        static_cast<std::size_t>(cr - p) <= kMaxText) {
      pos_ = static_cast<std::size_t>(cr - buffer_.get()) + 1 + (cr[1] == '\n');
      return {p, static_cast<std::size_t>(cr - p)};
    }
  }
  readLine(line_);
  return line_;
}

LineRun TextReader::readLineRun() {
  requireOpen();
  if (pos_ == fill_ && !refill()) return {};
  while (startNext_ < startCount_ && starts_[startNext_] <= pos_) ++startNext_;
  while (unusualNext_ < unusualCount_ && unusual_[unusualNext_] < pos_) ++unusualNext_;
  // Lines that end before the next unusual byte; with CR line ends, not the
  // one of a CR in the buffer's last byte (the LF after it is unknown).
  std::size_t limit = fill_ - (!lfEnds_ && buffer_[fill_ - 1] == '\r');
  if (unusualNext_ < unusualCount_)
    limit = std::min<std::size_t>(limit, unusual_[unusualNext_]);
  else if (unusualFull_)
    limit = pos_;
  const std::uint32_t* first = starts_.get() + startNext_;
  const std::uint32_t* const end = starts_.get() + startCount_;
  if (first == end || *first > limit) return {};
  const std::uint32_t* last = std::upper_bound(first, end, static_cast<std::uint32_t>(limit));
  LineRun run{buffer_.get(), first, static_cast<std::size_t>(last - first),
              static_cast<std::uint32_t>(pos_), lfEnds_};
  pos_ = last[-1];
  startNext_ += run.count;
  return run;
}

bool TextReader::nextLineInBuffer() {
  if (!isOpen() || pos_ == fill_) return false;
  while (startNext_ < startCount_ && starts_[startNext_] <= pos_) ++startNext_;
  // With LF line ends, any LF in the buffer. With CR line ends, a CR with
  // the byte after it in the buffer that surely ends a line: the first of
  // the line, or one after anything but a LF.
  if (lfEnds_) return startNext_ < startCount_;
  for (std::size_t i = startNext_; i < startCount_; ++i) {
    const std::size_t next = starts_[i];
    const bool crLf = buffer_[next - 1] == '\n';
    if (!crLf && next == fill_) return false;  // the byte after the CR is not there
    const std::size_t cr = next - 1 - crLf;
    if (cr == pos_ || buffer_[cr - 1] != '\n') return true;
  }
  return false;
}

float TextReader::readNumber() {
  requireOpen();
  int c;
  while ((c = peek()) == ' ') ++pos_;
  if (c < 0) fail(ErrorCode::InputPastEnd);

  // The field runs to a space, a comma, the line end or the end of the
  // file. A LF alone (CR line ends) stays in it, and a CR right after such
  // a LF is passed over; a CR not before a LF (LF line ends) stays in it.
  // The number rules ignore both. A CR or LF is only met once the kind of
  // line ends is known.
  field_.clear();
  int prev = -1;
  while ((c = peek()) >= 0 && c != ' ' && c != ',') {
    if (lfEnds_) {
      if (c == '\n' || (c == '\r' && crBeforeLf())) break;
    } else if (c == '\r' && prev != '\n') {
      break;
    }
    ++pos_;
    prev = c;
    if (c == 0 || (c == '\r' && !lfEnds_)) continue;
    if (field_.size() < kMaxText) field_.push_back(static_cast<char>(c));
  }

  // Then spaces, and one comma or one line end.
  while ((c = peek()) == ' ') ++pos_;
  if (c == ',') {
    ++pos_;
  } else if (lfEnds_) {
    if (c == '\n')
      ++pos_;
    else if (c == '\r' && crBeforeLf())
      pos_ += 2;
  } else if (c == '\r') {
    ++pos_;
    if (peek() == '\n') ++pos_;
  }
  return numberFromField(field_);
}

}  // namespace vox
