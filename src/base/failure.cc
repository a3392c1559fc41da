/*
 * Turns a failure into text and throws it. The fixed message comes from the code alone, while the
 * detail is built on demand from what the constructor stored, so a catcher can show either without
 * knowing which side refused.
 */
#include "base/failure.h"

#include <cstring>

#include "base/cp437.h"

namespace vox {

// Returns only string literals, so nothing is allocated and the pointer outlives the exception.
const char* Failure::what() const noexcept {
  switch (error_) {
    case ErrorCode::IllegalFunctionCall:
      return "Illegal function call";
    case ErrorCode::Overflow:
      return "Overflow";
    case ErrorCode::DivisionByZero:
      return "Division by zero";
    case ErrorCode::TypeMismatch:
      return "Type mismatch";
    case ErrorCode::BadFileNameOrNumber:
      return "Bad file name or number";
    case ErrorCode::FileNotFound:
      return "File not found";
    case ErrorCode::BadFileMode:
      return "Bad file mode";
    case ErrorCode::FileAlreadyOpen:
      return "File already open";
    case ErrorCode::DeviceIoError:
      return "Device I/O error";
    case ErrorCode::DiskFull:
      return "Disk full";
    case ErrorCode::InputPastEnd:
      return "Input past end of file";
    case ErrorCode::BadFileName:
      return "Bad file name";
    case ErrorCode::TooManyFiles:
      return "Too many files";
    case ErrorCode::DeviceUnavailable:
      return "Device unavailable";
    case ErrorCode::PermissionDenied:
      return "Permission denied";
    case ErrorCode::DiskNotReady:
      return "Disk not ready";
    case ErrorCode::DiskMediaError:
      return "Disk-media error";
    case ErrorCode::PathFileAccessError:
      return "Path/File access error";
    case ErrorCode::PathNotFound:
      return "Path not found";
  }
  // Reached only by a number cast to ErrorCode that matches no case, such as 1.
  return "Unknown error";
}

std::string Failure::detail() const {
  if (!reason_.empty()) return reason_;
  // With number 0, a stored host path or text is ignored.
  if (hostErrno_ == 0) return {};
  // The host's text, in the C locale's English like the rest of the line.
  std::string text = hostText_.empty() ? std::string(std::strerror(hostErrno_)) : hostText_;
  if (hostPath_.empty()) return text;
  // Only the path is converted from UTF-8; characters the code page lacks become '?'.
  return fromUtf8(hostPath_) + ": " + text;
}

void fail(ErrorCode error) { throw Failure(error); }

// Copies `reason`, since the view's buffer may be gone once the stack unwinds.
void refuse(ErrorCode error, std::string_view reason) {
  throw Failure(error, 0, {}, std::string(reason));
}

}  // namespace vox
