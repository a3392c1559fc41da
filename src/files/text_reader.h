// Reading a text file line by line, by the program's line rules.
//
// TextReader: the first line end of a file decides how its lines end. When
// the file's first CR or LF byte is a CR, a line ends at CR (a LF right
// after it is consumed too) and a LF alone stays in the line, and so does a
// CR right after such a LF. When it is a LF, a line ends at LF (a CR right
// before it goes with it) and any other CR stays in the line. In both, NUL
// bytes are dropped and a byte 1A ends the file. A line longer than 32767
// bytes is cut to 32767; the rest is dropped. Dropped NULs still count as
// bytes for the CR/LF rules: in CR NUL LF the LF does not follow the CR
// directly.
// readLineRun hands out, without copying, the whole lines of the buffer
// that need none of these rules; the lines it cannot hand out are left to
// readLine, and both together read exactly what readLine alone reads.
// A reader made by fromBytes reads bytes in memory by the same rules. The
// run's inputs are opened by openInput and openRegular, which reach them by
// the walk of host/walk.h and refuse what a run must not read (a device,
// another user's link or pipe in a shared directory, a silent pipe).
// For warnings, a reader tells where a file of CR line ends holds its first
// LF alone (lfAloneLine), and where a 1A ended a file before its physical
// end and whether text stood after it (endMark, which reads the rest).
// Every failure throws vox::Failure with its code (53, 57, 62, 75, 76, ...),
// and where the host refused with its error number and the host path. Using
// a closed reader fails with 52.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/block_scan.h"
#include "files/file_hold.h"
#include "host/descriptor.h"
#include "host/file_info.h"

namespace vox {

/// The longest text the program holds, in bytes.
constexpr std::size_t kMaxText = 32767;

/// Whole lines lying in a reader's buffer, with no NUL in them. In a file
/// of CR line ends: no LF right before their CR, and their CR and the byte
/// after it in the buffer. In a file of LF line ends: no CR in them, and
/// their LF in the buffer (with the CR before it, if any). Valid until the
/// next call on the reader.
struct LineRun {
  /// Bytes of the buffer past any line end of the run that may be read
  /// (their values are of no meaning).
  static constexpr std::size_t kSlack = 16;
  const char* data = nullptr;  ///< the reader's buffer
  /// Where the line after each line of the run starts in `data`: just past
  /// its CR, its CR LF or its LF.
  const std::uint32_t* starts = nullptr;
  std::size_t count = 0;    ///< lines in the run
  std::uint32_t start = 0;  ///< where the first line starts in `data`
  bool lfEnds = false;      ///< the file has LF line ends

  /// The line from `from` to `next` (the start of the line after it),
  /// without its line end, cut to kMaxText.
  std::string_view line(std::uint32_t from, std::uint32_t next) const {
    // Just before `next`: a CR, a CR LF or a LF (with a CR before it, or not).
    std::uint32_t end = next - 1;
    if (data[end] == '\n' && end != from && data[end - 1] == '\r') --end;
    const std::size_t n = end - from;
    return {data + from, n < kMaxText ? n : kMaxText};
  }
};

/// Where a byte 1A ended a file before its physical end, and what stood
/// after it.
struct EndMark {
  std::uint64_t offset = 0;  ///< the 1A's byte offset in the file (the bytes before it)
  std::uint64_t after = 0;   ///< the bytes after it, none of them read
  /// Among them a byte other than CR, LF, NUL and 1A: text was cut off.
  bool text = false;
};

/// Reads a text file line by line and by numeric fields.
class TextReader {
 public:
  /// The most that one read brings into the buffer. Nothing that a reader
  /// delivers depends on it. The host's copy costs a little less per byte
  /// in larger reads, and the tally by runs settles its texts once per
  /// buffer; a buffer this size still stays in a processor's second-level
  /// cache between its scan and its lines' tally.
  static constexpr std::size_t kReadBlock = 512 * 1024;

  /// Open the file that the DOS name `dosName` names (see file_name.h).
  explicit TextReader(std::string_view dosName);
  /// Open a host path directly, without name mapping.
  static TextReader openHost(const std::string& hostPath);
  /// Open `dosName` only when it is a regular file: a pipe, a device or
  /// anything else fails with 75 at once, without waiting for a writer. It
  /// is reached by the walk of host/walk.h.
  static TextReader openRegular(std::string_view dosName);
  /// How long a named pipe read as an input may keep its first bytes (or
  /// its end) back before the open fails.
  static constexpr int kPipeWaitSeconds = 10;
  /// Open an input of a run (the answer file, the question list): reached
  /// by the walk of host/walk.h; a regular file or a pipe, which is read as
  /// it comes. A device fails with 75, a named pipe of another user in a
  /// shared directory too, and one through which nothing comes within
  /// kPipeWaitSeconds with 53, each with its reason. /dev/stdin is the
  /// program's own standard input, read from where it stands.
  static TextReader openInput(std::string_view dosName);
  /// Read `bytes` as a file's content, by the same rules and buffer: tests
  /// and fuzzing read without the host's file calls. The bytes must outlive
  /// the reader; it holds no file (fileId() is all zero).
  static TextReader fromBytes(std::string_view bytes);
  /// A moved-from reader is closed; assigning over a reader closes its file.
  TextReader(TextReader&&) noexcept = default;
  TextReader& operator=(TextReader&&) noexcept = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  /// Closes the file if it is still open.
  ~TextReader() = default;

  /// The next line without its line end, into `line` (its storage is reused).
  /// Fails with 62 at the end of the file.
  void readLine(std::string& line);
  /// The next line, returned by value.
  std::string readLine();
  /// The next line as a view, valid until the next call on this reader; the
  /// usual line is not copied. Fails like readLine.
  std::string_view readLineView();
  /// The next lines of the buffer that need no exact rule, as a run; a run
  /// of no lines when the next line must come from readLine (or at the end).
  LineRun readLineRun();
  /// True when the next line lies whole in the buffer, so that reading it
  /// (by readLineRun, readLine or readLineView) leaves the buffer's bytes
  /// where they are; false at the end of the buffer or of the file.
  bool nextLineInBuffer();
  /// The next numeric field (up to a space, a comma or the line end), by the
  /// rules of parseNumber; text that is not a number reads as 0. Spaces
  /// after the field and then one comma or one line end are consumed.
  /// Fails with 62 at the end of the file, 6 for a number beyond the range.
  float readNumber();
  /// True when nothing is left to read.
  bool atEnd();
  /// Close the file; closing a closed reader does nothing.
  void close();
  /// The identity of the file opened (it stays known after close()).
  FileId fileId() const { return id_; }
  /// True when the file's first line end is a LF: its lines end at LF.
  /// False while no line end has been read.
  bool lfLineEnds() const { return lfEnds_; }
  /// In a file whose lines end at CR, the line (from 1) that holds its first
  /// LF alone, when the reader has read that far; 0 otherwise.
  std::uint64_t lfAloneLine() const;
  /// Once the reader is at its end: the byte 1A that ended the file before
  /// its physical end, if one did. The first call while the reader is open
  /// reads the rest of the file to look at what follows the 1A (a failing
  /// read ends the look).
  std::optional<EndMark> endMark();
  /// Read at most `bytes` (at least 1) per system call from now on: tests
  /// put the buffer's boundaries where they want them.
  void limitReads(std::size_t bytes);

 private:
  TextReader() = default;
  /// How a reader reaches its file.
  enum class Opening {
    Plain,        ///< as the host opens the path
    Input,        ///< walked, by openInput's rules
    RegularOnly,  ///< walked, a regular file only
  };
  /// Open `hostPath` into this reader.
  void open(const std::string& hostPath, Opening opening = Opening::Plain);
  /// Open `hostPath` walked, by the rules of `opening`.
  void openWalked(const std::string& hostPath, Opening opening);
  /// Read from `opened`, the file `info` of `hostPath`.
  void adoptOpened(Descriptor opened, const FileInfo& info, const std::string& hostPath);
  /// Fill the buffer; sets the end flag when nothing more comes.
  bool refill();
  /// Read one block into the buffer after `carried` bytes kept at its start,
  /// and scan it; false when the file has ended.
  bool fillBlock(std::size_t carried);
  /// Moves the file's offset past a hole that starts there; the hole's
  /// length, 0 when there is none (or the host cannot tell).
  std::uint64_t skipHole();
  /// Scan the `size` bytes of the buffer for the file's kind of line ends.
  BlockScan scanBuffer(std::size_t size);
  /// In a file of LF line ends: the CR at pos_ goes with a LF right after it.
  bool crBeforeLf() const { return pos_ + 1 < fill_ && buffer_[pos_ + 1] == '\n'; }
  /// The next byte without taking it, or -1 at the end of the file.
  int peek();
  /// True while a file or a source in memory is open.
  bool isOpen() const { return fd_.isOpen() || source_.open; }
  /// Fail with 52 unless open.
  void requireOpen() const;
  /// The bytes a reader made by fromBytes has still to read; a move leaves
  /// the source closed, as it leaves a descriptor.
  struct Source {
    const char* next = nullptr;
    std::size_t left = 0;
    bool open = false;
    Source() = default;
    Source(Source&& other) noexcept { *this = std::move(other); }
    Source& operator=(Source&& other) noexcept {
      next = other.next;
      left = other.left;
      open = std::exchange(other.open, false);
      return *this;
    }
  };
  /// Set up the buffer, with room for reads of up to `room` bytes, and the
  /// reading state for a newly opened source.
  void startReading(std::size_t room);
  Descriptor fd_;
  Source source_;
  FileHold hold_;  ///< a regular file, counted among the program's open files
  FileId id_;
  std::string path_;                ///< the host path, for the failures of reading it
  std::unique_ptr<char[]> buffer_;  ///< a carried CR, kReadBlock bytes and LineRun::kSlack
  std::size_t pos_ = 0;
  std::size_t fill_ = 0;
  bool end_ = false;
  bool endAfterBuffer_ = false;  ///< a byte 1A cut the buffer: nothing follows it
  bool hasNul_ = false;          ///< the buffer holds a NUL byte somewhere
  bool lineEndsKnown_ = false;   ///< a CR or LF has been scanned: lfEnds_ holds
  bool lfEnds_ = false;          ///< the file's first line end is a LF
  /// LF line ends: the CR that the last block ended in is held back, so
  /// that a CR and the byte after it always lie in one buffer.
  bool carryCr_ = false;
  bool lastCr_ = false;          ///< CR line ends: the buffer's last byte is a CR
  std::string field_;            ///< readNumber's field, kept for its storage
  std::string line_;             ///< readLineView's storage for lines it must copy
  std::size_t readSize_ = 0;     ///< bytes asked for per read
  std::uint64_t readBytes_ = 0;  ///< bytes read from the file so far (holes passed over too)
  /// A regular file whose next read may start in a hole (at its start, and
  /// after a read that ended in a NUL): the host is asked where data is.
  bool mayHole_ = false;
  std::uint64_t bufferAt_ = 0;  ///< the file offset of the buffer's first byte
  /// CR line ends: the CRs of the blocks before this one, while no LF alone
  /// has been found.
  std::uint64_t crsBefore_ = 0;
  std::uint64_t lfAloneAt_ = 0;    ///< the file offset of the first LF alone
  std::uint64_t lfAloneLine_ = 0;  ///< its line; 0 while none was found
  std::optional<EndMark> mark_;    ///< the 1A that ended the file, once met
  bool markLookedPast_ = false;    ///< what follows the 1A has been read
  // Where the buffer's lines start and its unusual bytes stand (see
  // block_scan.h), and the next of each after (or at) pos_.
  std::unique_ptr<std::uint32_t[]> starts_;
  std::size_t startRoom_ = 0;  ///< entries starts_ has room for
  std::vector<std::uint32_t> unusual_;
  std::size_t startCount_ = 0;
  std::size_t startNext_ = 0;
  std::size_t unusualCount_ = 0;
  std::size_t unusualNext_ = 0;
  bool unusualFull_ = false;  ///< the last unusual position stands for all after it
};

}  // namespace vox
