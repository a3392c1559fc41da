// The host's errors in the program's terms.
//
// A host error is the host's error number (errno on POSIX, where the
// names of <cerrno> are the host's own; a Windows host maps its errors to
// those names). One map turns it, with the step at which it came, into one
// of the program's error codes; failFor throws the failure that carries
// both and the host path, and the failure handler shows the host's text.
#pragma once

#include <string>
#include <string_view>

#include "base/failure.h"

namespace vox {

/// The step of file handling at which the host reported an error.
enum class FileStep {
  OpenRead,   ///< opening an existing file for reading
  OpenWrite,  ///< creating or replacing a file
  Read,       ///< reading a block
  Write,      ///< writing a block, emptying a replaced file, closing a written file
  Replace,    ///< putting a new file in place of an old one: checking, creating, renaming
};

/// The program's error code for host error `hostErrno` at `step`
/// (ENOENT while opening for reading is FileNotFound, ENOSPC while writing
/// DiskFull, ...). The one map from host errors to the program's codes.
ErrorCode errorCodeFor(int hostErrno, FileStep step);

/// Fail with the code of `hostErrno` at `step`, carrying the host's error
/// and `hostPath` (may be empty) to the failure handler.
[[noreturn]] void failFor(int hostErrno, FileStep step, std::string_view hostPath);

/// Throw a failure with `error` that the host reported as `hostErrno`
/// about `hostPath` (a relative one made whole from the current
/// directory: host/current_directory.h).
[[noreturn]] void failHost(ErrorCode error, int hostErrno, std::string_view hostPath);

/// The host's text for the error `hostErrno`, in English, as a failure
/// shows it after the host path: on POSIX the C library's; on Windows the
/// same words for the numbers its errors map to (where the C runtime has
/// other words, or none), so that a message reads the same on every host.
std::string hostErrorText(int hostErrno);

/// True when `hostErrno`, from createUnnamed (host/replace_steps.h), says
/// that the file system has no unnamed files, as against refusing one.
bool isUnsupported(int hostErrno);

}  // namespace vox
