// Lines joined as files and transcripts hold them.
#pragma once

#include <string>
#include <vector>

namespace voxtest {

/// Lines joined with CR LF after each, as text files hold them.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

/// Lines joined with "\n" after each, as the transcript shows them.
inline std::string nl(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

}  // namespace voxtest
