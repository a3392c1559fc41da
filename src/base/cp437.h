// Code page 437, the character set of every text the program holds: what
// it shows, what is typed, the command tail and the DOS file names. The
// host's side (terminal, arguments, file names) is UTF-8.
//
// Each of the 256 bytes has one glyph, shown on the host as UTF-8: the
// control bytes 1 to 31 and 127 as their code page 437 pictures (☺ ... ⌂)
// and byte 0 as a space, so a text can never drive the host terminal.
// The reverse lookup maps characters typed or piped in as UTF-8 back to
// their bytes; ASCII (0 to 127) maps to itself.
#pragma once

#include <string>
#include <string_view>

namespace vox {

/// The Unicode character that code page 437 byte `byte` shows.
char32_t cp437Char(unsigned char byte);

/// The UTF-8 form of the glyph of `byte`.
std::string_view cp437Utf8(unsigned char byte);

/// The UTF-8 form of the code page 437 text `text`.
std::string toUtf8(std::string_view text);

/// The code page 437 byte for Unicode character `c`, or -1 when the code
/// page lacks it.
int cp437FromChar(char32_t c);

/// The code page 437 form of the UTF-8 text `utf8`: every character the
/// code page lacks, and every byte that is not part of a well-formed UTF-8
/// character, becomes `replacement`.
std::string fromUtf8(std::string_view utf8, char replacement = '?');

/// Append the UTF-8 encoding of `c` to `out`.
void appendCodePoint(std::string& out, char32_t c);

}  // namespace vox
