// The standard streams and what stands behind them: a terminal (on
// Windows, a console), a file, a pipe. They are open descriptors of the
// host layer (host/descriptor.h), written with writeAll
// (host/file_system.h).
#pragma once

namespace vox {

/// The program's standard input: the keyboard, or the lines of a script.
constexpr int kStandardInput = 0;
/// The program's standard output: the screen, or the transcript.
constexpr int kStandardOutput = 1;
/// The program's standard error: the failures and warnings.
constexpr int kStandardError = 2;

/// True when `fd` is a terminal (on Windows, a console).
bool isTerminal(int fd);

/// True when `outFd` and `errFd` are terminals and the same terminal.
bool sameTerminal(int outFd, int errFd);

/// True when lines typed at `inFd` are shown by the terminal itself as they
/// are typed (its cooked, echoing mode), and `inFd` and `outFd` are both
/// terminals.
bool terminalEchoesTyping(int inFd, int outFd);

/// The kind of terminal the screen is, as the host names it: TERM on
/// POSIX (null when unset); on Windows, whose consoles have no TERM, TERM
/// where it is set, else "windows-console" (a console of Windows 10 and
/// later draws the sequences of a VT terminal).
const char* terminalType();

}  // namespace vox
