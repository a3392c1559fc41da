// The program's DOS-style file names on this host.
//
// Names use "\" between directories and "X:" for a drive. The environment
// variable VOXTALLY_DRIVE_X maps drive X to a host directory. Names are
// normalised by the short-name rules (a "." inserted after the eighth
// character, the extension cut to three, capitals) and each component is
// found in its host directory ignoring ASCII case. Names are code page 437
// and host names UTF-8: a component is looked up and made as its UTF-8
// form, and host entries are compared after decoding. Failures throw
// vox::Failure: 52 for an empty name, 64 for a bad name (with the rule it
// breaks as its reason, one line), 68 for an unmapped
// drive with no "\" after it, 76 for a missing directory or an unmapped
// drive otherwise. A missing directory carries its host path, an unmapped
// drive the reason that names its variable.
//
// "/" is the host's separator, so it is a bad-name character here (64): a
// component can never reach outside the directory it is looked up in.
// ".." above the root of a drive or of "\" is a missing directory (76);
// only a name relative to the current directory may climb above it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vox {

/// The longest full DOS path (drive, directories and name) accepted.
constexpr std::size_t kMaxDosPath = 129;

/// The characters that no DOS name holds, besides the control characters.
inline constexpr std::string_view kBadNameCharacters = "\"+,;<=>[]|*?/";

/// The rule that the byte `c`, one no DOS name holds, breaks: "DOS names do
/// not take the character +".
std::string badCharacterRule(unsigned char c);

/// The host directory that drive `letter` is mapped to (VOXTALLY_DRIVE_X,
/// or its lower-case form), or null when no variable maps it.
const char* driveMapping(char letter);

/// The DOS name in its short-name form: every component normalised
/// ("report.text" -> "REPORT.TEX", "ABCDEFGHIJ" -> "ABCDEFGH.IJ"), the drive
/// letter in capitals. Fails with 52 for an empty name and 64 for a bad one.
/// Touches no file.
std::string normalizeDosName(std::string_view dosName);

/// The host path that `dosName` names, for reading and writing alike. Every
/// directory on the way must exist (else 76). The last component is an
/// existing entry when one matches, else its capital form: opening that for
/// reading fails as a missing file, creating it makes a capital name.
std::string hostPath(std::string_view dosName);

}  // namespace vox
