// The command tail: any raw bytes brought into working form and split
// into the run's job files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/command_tail.h"
#include "fuzz_support.h"

using voxfuzz::check;

namespace {

/// True when `value` is the text after the first `key` in `tail`, up to
/// the next space.
bool valueOfFirst(std::string_view tail, std::string_view key, std::string_view value) {
  std::size_t at = tail.find(key);
  // A missing key gives false even for an empty value, so a report kind whose key is not in the
  // tail fails its check.
  if (at == std::string_view::npos) return false;
  std::string_view rest = tail.substr(at + key.size());
  // Without a space, find gives npos and substr takes all that is left; "A=X.ANS Q=L" with key
  // "A=" gives "X.ANS".
  return rest.substr(0, rest.find(' ')) == value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  std::string tail = vox::normalizeTail(raw);
  check(tail.empty() || tail[0] != ' ', "no leading space");
  for (char c : tail) check(!(c >= 'a' && c <= 'z'), "no lower-case letter");
  check(vox::normalizeTail(tail) == tail, "the working form is its own working form");

  vox::JobFiles jobs = vox::parseCommandTail(tail);
  for (const std::string* name : {&jobs.answerFile, &jobs.listFile, &jobs.outputFile})
    check(name->find(' ') == std::string::npos, "no name holds a space");
  // These tails must leave before the checks below: "S+=R" holds "+=" yet must have kind None,
  // which the None case would reject.
  if (!tail.empty() && tail[0] == 'S') {
    check(jobs.answerFile.empty() && jobs.listFile.empty() && jobs.outputFile.empty() &&
              jobs.outputKind == vox::OutputKind::None,
          "a tail beginning with S takes nothing");
    return 0;
  }
  // An empty name passes unchecked, since it can mean no "A=" at all or one with nothing before
  // the next space.
  check(jobs.answerFile.empty() || valueOfFirst(tail, "A=", jobs.answerFile), "A= value");
  check(jobs.listFile.empty() || valueOfFirst(tail, "Q=", jobs.listFile), "Q= value");
  switch (jobs.outputKind) {
    case vox::OutputKind::None:
      check(jobs.outputFile.empty() && tail.find("+=") == std::string::npos &&
                tail.find("-=") == std::string::npos,
            "no report kind only without += and -=");
      break;
    case vox::OutputKind::Ansi:
      // "-=" may stand in the tail too: "-=X +=Y" must give Ansi with "Y", because the other two
      // cases refuse a tail with "+=".
      check(valueOfFirst(tail, "+=", jobs.outputFile), "+= value");
      break;
    case vox::OutputKind::Ascii:
      check(tail.find("+=") == std::string::npos && valueOfFirst(tail, "-=", jobs.outputFile),
            "-= value, only without +=");
      break;
  }
  return 0;
}
