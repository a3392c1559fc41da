// The program's failure convention.
//
// An operation that fails does not return: it throws Failure with its error
// code. The driver catches it, pairs it with the current location number and
// hands both to the one failure handler. Stopping the program is a second
// exception, ProgramStop, caught in main, so that open files close themselves
// through their destructors on the way out.
#pragma once

#include <exception>
#include <string_view>

namespace vox {

/// An operation failed with one of the program's error codes (5, 6, 53, ...).
class Failure : public std::exception {
 public:
  /// Make a failure carrying `code`.
  explicit Failure(int code) : code_(code) {}
  /// The error code.
  int code() const { return code_; }
  /// The code's text, e.g. "File not found".
  const char* what() const noexcept override;

 private:
  int code_;
};

/// Throw Failure(code).
[[noreturn]] void fail(int code);

/// The text of an error code ("Disk full" for 61), or "Unknown error".
std::string_view errorText(int code);

/// The program stops with `status`; caught in main.
struct ProgramStop {
  /// Exit status of the process.
  int status;
};

/// Exit statuses of the program.
enum ExitStatus : int {
  kExitOk = 0,       ///< a finished run, saved or aborted settings, Ctrl-C, an empty name
  kExitFailure = 1,  ///< a reported failure, or the end of input at a prompt
};

/// The current location number: the step being carried out, read by the
/// failure handler. One value for the whole program.
int location();
/// Set the current location number as a step begins.
void setLocation(int number);

}  // namespace vox
