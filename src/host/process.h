// The process: its environment and how the host treats it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vox {

/// The value of the environment variable `name`, or null when it is not set.
const char* environmentValue(const char* name);

/// The words of the command line (the program's name first) in UTF-8:
/// `argv` itself on POSIX; on Windows the wide command line's, as argv
/// there is in the ANSI code page and loses what that lacks.
std::vector<std::string> commandLineWords(int argc, char** argv);

/// The host's own directory of DOS drive `letter` where the host has
/// drives (C: is "C:\" on Windows, so that a DOS name is the host's name), or
/// null where it has none (POSIX: only VOXTALLY_DRIVE_X maps a drive).
const char* hostDrive(char letter);

/// The character between the directories of a host path: '/', or '\\' on
/// Windows (which takes '/' too, but names its paths with '\\').
char pathSeparator();

/// Set the process up as the program runs on this host, once, first thing
/// in main: a write past a file size limit fails (as a full disk) instead
/// of ending the process, a standard stream whose reader has gone loses the
/// rest of its output instead of ending it, and a host whose C runtime has
/// a text mode puts the standard streams in binary mode (the program's own
/// line rules hold, byte for byte as on every host). On POSIX a standard
/// stream the program was started without keeps its number taken (by
/// /dev/null, which reads or writes nothing there), so that no file it
/// opens is mistaken for that stream.
void prepareProcess();

}  // namespace vox
