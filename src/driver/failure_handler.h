// The one failure handler.
//
// A failure's location number alone decides its stage and message. A
// missing or unreadable VOXTALLY.CFG leads to the default settings and the
// setup menu; every other failure ends the run through the closing routine
// with exit status 1. Every failure also gives one line on standard error
// (driver/diagnostics.h), the screen's message in one line; the generic
// message there names the error code's text too, and every line ends with
// what the failure carries beyond its code: the host path and the host's
// reason, or the program's own reason for a refusal, in brackets; the
// screen shows the same as the last line of its message. A missing or
// damaged VOXTALLY.CFG's message and reason stand at the top of the setup
// menu.
#pragma once

#include <string>
#include <string_view>

namespace vox {

class Failure;
struct Program;
struct JobFiles;

/// Whom the generic message asks the user to call. With the contact it is
/// short enough that the message's first line, "Error  76  in line  502 .
/// Please call ... and ask for ...", fits 80 columns for any code and
/// location of up to three digits.
constexpr std::string_view kSupportCallee = "your sysop";
/// Whom the user asks for on that call.
constexpr std::string_view kSupportContact = "VOXTALLY help";

/// The standard-error line of `failure` at `location`, without
/// "voxtally: ": the screen's message of its stage in one line, and the
/// failure's detail in brackets.
std::string failureSummary(const JobFiles& jobs, int location, const Failure& failure);

/// Report `failure` at `location` and continue in the setup menu or the
/// closing routine. Never returns: it ends in ProgramStop, or throws a new
/// Failure from the setup menu, which the caller hands back here.
[[noreturn]] void handleFailure(Program& program, int location, const Failure& failure);

}  // namespace vox
