// Writing a text file through a buffer.
//
// Bytes go into a 512-byte buffer (larger where the writer is told so, for
// an output written in big blocks) that is written out when full and at
// close(), and a write of a buffer or more that finds the buffer empty goes
// to the file at once, in one call; writeLine adds CR LF. Made by name, a
// writer writes the file itself, which is emptied at the first flush; the
// program's own files are replaced through files/replace_file.h instead,
// which hands its writer a descriptor (adopt). Every failure throws
// vox::Failure with its code (57, 61, 67, 70, 75, 76, ...), and where the
// host refused with its error number and the host path, never returning to
// the caller. Using a closed writer fails with 52; creating a writer on a
// file that a reader or writer of the program holds open fails with 55,
// before anything of it is changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_hold.h"
#include "host/descriptor.h"
#include "host/file_info.h"

namespace vox {

/// Creates or replaces a text file and writes it through a 512-byte buffer;
/// a block of 512 bytes or more that finds the buffer empty goes straight
/// to the file.
class TextWriter {
 public:
  /// The size of the write buffer; a full buffer is written at once.
  static constexpr std::size_t kBufferSize = 512;

  /// Create or replace the file that the DOS name `dosName` names.
  explicit TextWriter(std::string_view dosName);
  /// Create or replace a host path directly, without name mapping.
  static TextWriter createHost(const std::string& hostPath);
  /// Write to the file open for writing at `fd` from where it stands; the
  /// writer owns it. With `cutAtClose`, close() cuts the file to the bytes
  /// written, so that an old file written over from its start is never
  /// emptied first. A file held by the program is counted as held. `path`
  /// is the host path its failures name.
  static TextWriter adopt(Descriptor fd, bool cutAtClose = false, std::string path = {});
  /// A moved-from writer is closed. Assigning over a writer is refused:
  /// writing out the old buffer could fail where nobody sees it.
  TextWriter(TextWriter&&) noexcept = default;
  TextWriter& operator=(TextWriter&&) = delete;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  /// Writes out the buffer (ignoring failures) and closes the file.
  ~TextWriter();

  /// From now on write the file in blocks of `size` bytes (never fewer
  /// than kBufferSize): for an output large enough to want few calls.
  void setBufferSize(std::size_t size);
  /// Bytes as they are, no line end.
  void write(std::string_view text);
  /// Bytes, then CR LF.
  void writeLine(std::string_view text);
  /// Write out the buffer and close; closing a closed writer does nothing.
  void close();
  /// Drop the buffer and close without writing anything more or reporting
  /// anything: for a file that is given up.
  void discard() { release(); }
  /// The bytes that have reached the file (not those still in the buffer).
  std::uint64_t bytesWritten() const { return written_; }
  /// The identity of the file created (it stays known after close()).
  FileId fileId() const { return id_; }

 private:
  TextWriter() = default;
  /// Create or replace `hostPath` into this writer.
  void open(const std::string& hostPath);
  /// Write the buffer to the file.
  void flush();
  /// Write `bytes` to the file (emptying a replaced file first).
  void put(std::string_view bytes);
  /// Close the descriptor and forget the file, reporting nothing.
  void release();
  Descriptor fd_;
  FileHold hold_;  ///< a regular file, counted among the program's open files
  FileId id_;
  std::string path_;  ///< the host path, for the failures of writing it
  bool truncatePending_ = false;
  bool cutAtClose_ = false;
  std::uint64_t written_ = 0;
  std::size_t bufferSize_ = kBufferSize;  ///< the bytes a full buffer holds
  std::string buffer_;
};

}  // namespace vox
