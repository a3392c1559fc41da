// The program's DOS-style file names on this host.
//
// Names use "\" between directories and "X:" for a drive. The environment
// variable VOXTALLY_DRIVE_X maps drive X to a host directory. Names are
// normalised by the short-name rules (a "." inserted after the eighth
// character, the extension cut to three, capitals) and each component is
// found in its host directory ignoring ASCII case. Failures throw
// vox::Failure: 64 for a bad name, 68 for an unmapped drive with no "\"
// after it, 76 for a missing directory or an unmapped drive otherwise.
#pragma once

#include <string>
#include <string_view>

namespace vox {

/// What the caller is about to do with the file; it decides how the last
/// component is matched.
enum class NameUse {
  Read,   ///< open an existing file: the last component is looked up too
  Write,  ///< create or replace: an existing entry is reused, else the name in capitals
};

/// The host path that `dosName` names. Every directory on the way must
/// exist (else 76). For Read a missing last component is returned as its
/// capital form, so that opening it fails as a missing file.
std::string hostPath(std::string_view dosName, NameUse use);

}  // namespace vox
