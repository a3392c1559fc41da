// Line-oriented text files with the program's error codes.
//
// TextReader: a line ends at CR (a LF right after it is consumed too), a
// lone LF stays in the line, NUL bytes are dropped, a byte 1A ends the file.
// A line longer than 32767 bytes is cut to 32767; the rest is dropped.
// TextWriter: bytes go into a 512-byte buffer that is written out when full
// and at close(); writeLine adds CR LF; a replaced file is emptied at the
// first flush. Every failure throws vox::Failure with its code (53, 57, 61,
// 62, 67, 70, 75, 76, ...), never returning to the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vox {

/// The longest text the program holds, in bytes.
constexpr std::size_t kMaxText = 32767;

/// Reads a text file line by line and by numeric fields.
class TextReader {
 public:
  /// Open the file that the DOS name `dosName` names (see file_name.h).
  explicit TextReader(std::string_view dosName);
  /// Open a host path directly, without name mapping.
  static TextReader openHost(const std::string& hostPath);
  TextReader(TextReader&& other) noexcept;
  TextReader& operator=(TextReader&& other) noexcept;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  /// Closes the file if it is still open.
  ~TextReader();

  /// The next line without its line end, into `line` (its storage is reused).
  /// Fails with 62 at the end of the file.
  void readLine(std::string& line);
  /// The next line, returned by value.
  std::string readLine();
  /// The next numeric field (up to a space, a comma or the line end), by the
  /// rules of parseNumber; text that is not a number reads as 0.
  /// Fails with 62 at the end of the file, 6 for a number beyond the range.
  float readNumber();
  /// True when nothing is left to read.
  bool atEnd();
  /// Close the file; closing a closed reader does nothing.
  void close();

 private:
  TextReader() = default;
  /// Fill the buffer; sets the end flag when nothing more comes.
  bool refill();
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t fill_ = 0;
  bool end_ = false;
};

/// Creates or replaces a text file and writes it through a 512-byte buffer.
class TextWriter {
 public:
  /// Create or replace the file that the DOS name `dosName` names.
  explicit TextWriter(std::string_view dosName);
  /// Create or replace a host path directly, without name mapping.
  static TextWriter createHost(const std::string& hostPath);
  TextWriter(TextWriter&& other) noexcept;
  TextWriter& operator=(TextWriter&& other) noexcept;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  /// Writes out the buffer (ignoring failures) and closes the file.
  ~TextWriter();

  /// Bytes as they are, no line end.
  void write(std::string_view text);
  /// Bytes, then CR LF.
  void writeLine(std::string_view text);
  /// Write out the buffer and close; closing a closed writer does nothing.
  void close();

 private:
  TextWriter() = default;
  /// Write the buffer to the file.
  void flush();
  int fd_ = -1;
  bool truncatePending_ = false;
  std::string buffer_;
};

}  // namespace vox
