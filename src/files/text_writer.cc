#include "files/text_writer.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "base/cp437.h"
#include "base/failure.h"
#include "files/file_name.h"
#include "host/errors.h"
#include "host/file_system.h"
#include "host/signal_hold.h"

namespace vox {

TextWriter::TextWriter(std::string_view dosName) { open(hostPath(dosName)); }

TextWriter TextWriter::createHost(const std::string& hostPath) {
  TextWriter writer;
  writer.open(hostPath);
  return writer;
}

TextWriter TextWriter::adopt(Descriptor fd, bool cutAtClose, std::string path) {
  TextWriter writer;
  FileInfo info;
  if (int error = describe(fd.get(), &info)) failFor(error, FileStep::OpenWrite, path);
  writer.id_ = info.id;
  if (info.isRegular()) writer.hold_ = FileHold(writer.id_);
  writer.cutAtClose_ = cutAtClose;
  writer.path_ = std::move(path);
  writer.fd_ = std::move(fd);
  writer.buffer_.reserve(kBufferSize);
  return writer;
}

void TextWriter::open(const std::string& hostPath) {
  // No O_TRUNC: the old content goes at the first flush, and a file that
  // turns out to be open in the program already is left as it was.
  Descriptor opened;
  if (int error = openForWriting(hostPath, &opened)) failFor(error, FileStep::OpenWrite, hostPath);
  FileInfo info;
  if (int error = describe(opened.get(), &info)) failFor(error, FileStep::OpenWrite, hostPath);
  id_ = info.id;
  if (info.isRegular()) {
    if (FileHold::isHeld(id_))
      refuse(ErrorCode::FileAlreadyOpen, fromUtf8(hostPath) + " is open in the program already");
    hold_ = FileHold(id_);
  }
  fd_ = std::move(opened);
  path_ = hostPath;
  truncatePending_ = true;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
}

TextWriter::~TextWriter() {
  try {
    close();
  } catch (...) {
    release();
  }
}

void TextWriter::release() {
  if (!fd_.isOpen()) return;
  hold_.reset();
  fd_.reset();
  buffer_.clear();
  truncatePending_ = false;
}

void TextWriter::setBufferSize(std::size_t size) {
  bufferSize_ = std::max(size, std::max(bufferSize_, buffer_.size()));
  buffer_.reserve(bufferSize_);
}

void TextWriter::write(std::string_view text) {
  if (!fd_.isOpen()) fail(ErrorCode::BadFileNameOrNumber);
  while (!text.empty()) {
    // A block of a buffer or more goes to the file in one call, not copied.
    if (buffer_.empty() && text.size() >= bufferSize_) {
      put(text);
      return;
    }
    std::size_t take = std::min(bufferSize_ - buffer_.size(), text.size());
    buffer_.append(text.data(), take);
    text.remove_prefix(take);
    if (buffer_.size() == bufferSize_) flush();
  }
}

void TextWriter::writeLine(std::string_view text) {
  write(text);
  write("\r\n");
}

void TextWriter::flush() {
  put(buffer_);
  buffer_.clear();
}

void TextWriter::put(std::string_view bytes) {
  // A stop signal held back while a file is being put in place is acted
  // on here, between two blocks.
  if (SignalHold::active()) SignalHold::stopIfAsked();
  auto failWith = [this](int err) {
    ErrorCode error = errorCodeFor(err, FileStep::Write);
    buffer_.clear();
    const std::string path = path_;
    if (error == ErrorCode::DiskFull) release();  // a full disk closes the file
    failHost(error, err, path);
  };
  if (truncatePending_) {
    truncatePending_ = false;
    // Devices and pipes cannot be truncated (EINVAL); there is nothing to empty.
    const int error = cutTo(fd_.get(), 0);
    if (error != 0 && error != EINVAL) failWith(error);
  }
  std::size_t done = 0;
  const int error = writeAll(fd_.get(), bytes, &done);
  written_ += done;
  if (error != 0) failWith(error);
}

void TextWriter::close() {
  if (!fd_.isOpen()) return;
  try {
    flush();
    if (cutAtClose_)
      if (int error = cutTo(fd_.get(), written_)) failFor(error, FileStep::Write, path_);
  } catch (...) {
    release();
    throw;
  }
  hold_.reset();
  if (int error = closeChecked(fd_)) failFor(error, FileStep::Write, path_);
}

}  // namespace vox
