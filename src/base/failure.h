// The program's failure convention.
//
// An operation that fails does not return: it throws Failure with its error
// code and what it knows of the cause: the host's error number and the host
// path where the host refused (failHost), or a reason of its own where the
// program refused (refuse: one line, so a new refusal is one call). The
// driver catches it, pairs it with the current location number and hands
// both to the one failure handler. Stopping the program is a second
// exception, ProgramStop, caught in main with its reason, so that open files
// close themselves through their destructors on the way out.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace vox {

/// Every error code that an operation of the program fails with. The number
/// is what the failure handler shows; each code also has a text, what().
enum class ErrorCode : int {
  IllegalFunctionCall = 5,  ///< a colour outside 0 to 31; a picture without a usable field
  Overflow = 6,             ///< a number beyond its range; 0 divided by 0
  DivisionByZero =
      11,             ///< a nonzero number divided by 0 (no step divides by a count that can be 0)
  TypeMismatch = 13,  ///< a "%" or "&" suffix after a number that does not fit it
  BadFileNameOrNumber = 52,  ///< an empty file name; a reader or writer that is not open
  FileNotFound = 53,         ///< opening for reading failed (above all: no such file)
  BadFileMode = 54,          ///< a file used against its mode
  FileAlreadyOpen = 55,      ///< creating a file that the program holds open
  DeviceIoError = 57,        ///< a read or write failure of the medium
  DiskFull = 61,             ///< a write that the disk cannot take in full
  InputPastEnd = 62,         ///< reading with nothing left to read
  BadFileName = 64,          ///< a name that breaks the short-name rules
  TooManyFiles = 67,         ///< creating a file failed (no handles left, directory full)
  DeviceUnavailable = 68,    ///< a drive letter that names no drive
  PermissionDenied = 70,     ///< a lock or sharing violation; a write-protected medium
  DiskNotReady = 71,         ///< the drive is not ready
  DiskMediaError = 72,       ///< the medium is of an unknown kind
  PathFileAccessError = 75,  ///< opening or a transfer refused otherwise
  PathNotFound = 76,         ///< a directory on the path does not exist
};

/// An operation failed with one of the program's error codes. Besides the
/// code it carries what the failure handler tells on standard error: the
/// host's error number and the host path it was about, where the host
/// refused, or the program's own reason, where the program refused.
class Failure : public std::exception {
 public:
  /// Make a failure carrying `error` alone.
  explicit Failure(ErrorCode error) : error_(error) {}
  /// Make a failure carrying `error`, the host's `hostErrno` (0 for none),
  /// the host path it was about (may be empty) and the program's `reason`
  /// (code page 437, one line; empty for none).
  /// `hostText`, where given, is the host's own text for `hostErrno`
  /// (otherwise the C library's is shown).
  Failure(ErrorCode error, int hostErrno, std::string hostPath, std::string reason = {},
          std::string hostText = {})
      : error_(error),
        hostErrno_(hostErrno),
        hostPath_(std::move(hostPath)),
        reason_(std::move(reason)),
        hostText_(std::move(hostText)) {}
  /// The error code.
  ErrorCode error() const { return error_; }
  /// The error code's number, as the failure handler shows it (53 for FileNotFound).
  int code() const { return static_cast<int>(error_); }
  /// The code's text, e.g. "File not found".
  const char* what() const noexcept override;
  /// The host's error number where the host refused, else 0.
  int hostErrno() const { return hostErrno_; }
  /// The host path that the host's error was about (UTF-8), or empty.
  const std::string& hostPath() const { return hostPath_; }
  /// Why the program itself refused (code page 437), or empty.
  const std::string& reason() const { return reason_; }
  /// What the failure tells beyond its code, in code page 437 and one
  /// line: the reason; else the host path and the host's text for the
  /// error ("/srv/bbs/OUT/D.TXT: Is a directory"); else nothing.
  std::string detail() const;

 private:
  ErrorCode error_;
  int hostErrno_ = 0;
  std::string hostPath_;
  std::string reason_;
  std::string hostText_;
};

/// Throw Failure(error).
[[noreturn]] void fail(ErrorCode error);

/// Throw a failure with `error` for the program's own `reason` (code page
/// 437, one line, such as "SURVEY.ANS is the run's answer file: an output
/// never replaces an input"); the screen shows it under the message.
[[noreturn]] void refuse(ErrorCode error, std::string_view reason);

/// Why the program stops.
enum class StopReason {
  Closed,          ///< the closing routine: after a run, a reported failure or a save
  EmptyName,       ///< an empty answer at a file name prompt
  ChangesDropped,  ///< the save question answered no
  Break,           ///< Ctrl-C at a prompt
  InputEnded,      ///< standard input ended at a prompt
};

/// The program stops with `status`; caught in main.
struct ProgramStop {
  /// Exit status of the process.
  int status;
  /// Why it stops.
  StopReason reason;
};

/// Exit statuses of the program.
enum ExitStatus : int {
  kExitOk = 0,  ///< a finished run, saved or aborted settings, Ctrl-C at a prompt, an empty name
  kExitFailure = 1,  ///< a reported failure, or the end of input at a prompt
  kExitUsage = 2,    ///< a command line with an unknown or incomplete long option
};

}  // namespace vox
