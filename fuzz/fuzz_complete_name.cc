// File name completion: an arbitrary candidate, default extension and
// default directory (separated by NUL bytes in the input).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/file_entry.h"
#include "fuzz_support.h"

using voxfuzz::check;

// Splits the input at its first two NULs into candidate, extension and directory, completes the
// name and checks the result against a scan of the candidate. A part whose NUL is absent gets its
// default, while one that is present but empty stays empty: "A", NUL, ".X" gives extension ".X"
// and directory "C:\WC\".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  voxfuzz::Split first = voxfuzz::splitAt(input, '\0');
  voxfuzz::Split second = voxfuzz::splitAt(first.tail, '\0');
  std::string_view candidate = first.head;
  std::string_view ext = first.found ? second.head : std::string_view(".ANS");
  std::string_view dir = second.found ? second.tail : std::string_view("C:\\WC\\");
  if (candidate.empty()) return 0;  // an empty answer stops the program before this

  vox::CompletedName done = vox::completeName(candidate, ext, dir);
  check(done.name.find(candidate) != std::string::npos, "the result holds the candidate");
  check(done.name.size() <= candidate.size() + ext.size() + dir.size(),
        "only the extension and the directory are added");
  std::size_t dots = 0;
  for (char c : candidate) dots += c == '.';
  if (!done.rejected) {
    check(dots <= 1, "an accepted name has at most one dot");
    std::size_t run = 0;
    for (char c : candidate) {
      // A dot, backslash or colon restarts the count, so "C:\WC\SURVEY.ANS" peaks at 6, while
      // "ABCDEFGHI" reaches 9 and must have been rejected.
      run = (c == '.' || c == '\\' || c == ':') ? 0 : run + 1;
      check(run <= 8, "an accepted name has no run over eight");
    }
  } else if (dots <= 1) {
    // With two or more dots, a rejected name gets only the general checks above.
    check(done.name == candidate, "a name rejected for a long run is shown unchanged");
  }
  return 0;
}
