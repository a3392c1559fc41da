// The process's current directory, as the host (or the file system in
// memory) knows it, and host paths made whole from it for messages.
//
// A relative host path names a file from the current directory; a message
// that names a file names it whole, so that a log line says which file was
// meant (a cron job's directory is easily not the one meant). Each host
// answers from its own current directory, in UTF-8, and the file system in
// memory from its own, so nothing here goes through a code page.
#pragma once

#include <string>
#include <string_view>

namespace vox {

/// The current directory as a whole host path in UTF-8; empty when the
/// host cannot tell (it was removed meanwhile).
std::string currentDirectory();

/// `hostPath` as a failure names it: a relative one made whole from the
/// current directory (POSIX: joined to it; Windows: as the host makes a
/// full path name), a whole one as it stands. An empty path stays empty,
/// and so does any path when the current directory cannot be told.
std::string absolutePath(std::string_view hostPath);

}  // namespace vox
