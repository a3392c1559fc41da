/*
 * Turns the program's arguments into the file names of a run. The words are joined, the result is
 * normalised, and parseCommandTail then searches that one string for each key. Normalising has to
 * come first, because the keys and the leading S are matched as capitals only.
 */
#include "driver/command_tail.h"

namespace vox {

namespace {

/// The value of the first `key` in `tail`, or nullopt-like false when absent.
bool findKey(std::string_view tail, std::string_view key, std::string* value) {
  // A key needs no space before it: in "Q=XA=Y" the search for "A=" hits inside the list name and
  // yields "Y".
  std::size_t at = tail.find(key);
  if (at == std::string_view::npos) return false;
  std::string_view rest = tail.substr(at + key.size());
  *value = std::string(rest.substr(0, rest.find(' ')));
  return true;
}

}  // namespace

std::string joinArguments(std::span<const std::string> words) {
  std::string tail;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += words[i];
  }
  return tail;
}

std::string normalizeTail(std::string_view raw) {
  std::size_t start = raw.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string tail(raw.substr(start));
  for (char& c : tail)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return tail;
}

JobFiles parseCommandTail(std::string_view tail) {
  JobFiles jobs;
  if (!tail.empty() && tail[0] == 'S') return jobs;
  findKey(tail, "A=", &jobs.answerFile);
  findKey(tail, "Q=", &jobs.listFile);
  // The first test wins whatever the order in the tail: "-=Y +=X" gives X as Ansi, and "-=" is not
  // looked for.
  if (findKey(tail, "+=", &jobs.outputFile))
    jobs.outputKind = OutputKind::Ansi;
  else if (findKey(tail, "-=", &jobs.outputFile))
    jobs.outputKind = OutputKind::Ascii;
  return jobs;
}

std::span<const std::string_view> usageLines() {
  static constexpr std::string_view kUsage[] = {
      "A=: Answer Filename (Uses default path unless path is included)",
      "Q=: Question List from Asksmith (Uses default path unless path is included)",
      "+=: Outputs Questionnaire Results to specified ANSI file",
      "-=: Outputs Questionnaire Results to specified ASCII file",
      " S: Program Setup",
      "Any files not supplied on the command line will be requested, but will",
      "require their complete path unless in the current directory.",
      "Enter on a blank line will exit the program when entering filenames.",
  };
  return kUsage;
}

}  // namespace vox
