// The lines of a text file by the reader's rules, worked out byte by byte
// in the plainest way, for the tests and fuzz targets to hold TextReader's
// buffered paths against.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/text_file.h"

namespace voxtest {

/// The lines of a file holding `bytes`, without their line ends. Nothing
/// from the first 1A on counts. The first CR or LF decides: after a CR
/// first, a CR ends a line (with a LF right after it), a LF stays in the
/// line and so does a CR right after such a LF; after a LF first, a LF
/// ends a line, a CR right before it goes with it and any other CR stays.
/// NULs are dropped but still stand between the bytes around them; a line
/// keeps its first kMaxText bytes; a last line without a line end counts.
/// Each line is handed to `take` as a std::string_view, valid during the
/// call; `line` is the storage it is built in.
template <class Take>
void forEachModelLine(std::string_view bytes, std::string& line, Take&& take) {
  const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  const std::size_t first = text.find_first_of("\r\n");
  const bool lfEnds = first != std::string_view::npos && text[first] == '\n';
  line.clear();
  bool open = false;      // bytes have come since the last line end
  bool lfInLine = false;  // CR ends: the byte before is a LF that stays in the line
  auto endLine = [&] {
    take(std::string_view(line));
    line.clear();
    open = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool lfNext = i + 1 < text.size() && text[i + 1] == '\n';
    if (lfEnds) {
      if (c == '\n') {
        endLine();
        continue;
      }
      open = true;
      if (c == '\r' && lfNext) continue;  // it goes with the LF
    } else {
      if (c == '\r' && !lfInLine) {
        endLine();
        i += lfNext;
        continue;
      }
      open = true;
      lfInLine = c == '\n';
    }
    if (c != '\0' && line.size() < vox::kMaxText) line += c;
  }
  if (open) endLine();
}

/// The lines of a file holding `bytes`, as forEachModelLine gives them.
inline std::vector<std::string> modelLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  forEachModelLine(bytes, line, [&](std::string_view l) { lines.emplace_back(l); });
  return lines;
}

}  // namespace voxtest
