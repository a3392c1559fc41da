/*
 * Turns the program's arguments into job file names and explains each word that had no effect. The
 * steps build on each other: joinArguments makes the raw tail, normalizeTail the capitalised one,
 * parseCommandTail reads the keys from that, and ignoredWords needs all three results to quote
 * words as typed. The key lookups in parseCommandTail and ignoredWords must follow the same
 * precedence, or the warnings would contradict what was taken.
 */
#include "driver/command_tail.h"

#include <algorithm>

namespace vox {

namespace {

/// The value of the first `key` in `tail`, or nullopt-like false when absent.
bool findKey(std::string_view tail, std::string_view key, std::string* value) {
  // The key may start inside a word: "DATA=X" holds "A=" at 3 and gives "X". An absent key leaves
  // `value` untouched, and a key followed by a space gives an empty one.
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
    // Word borders are lost here: the single argument "A=MY FILE" reads the same as two, so its
    // value ends at "MY".
    if (i > 0) tail += ' ';
    tail += words[i];
  }
  return tail;
}

std::string normalizeTail(std::string_view raw) {
  std::size_t start = raw.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string tail(raw.substr(start));
  // Only the bytes a to z change, one for one, so the length stays the same; ignoredWords relies
  // on this to find the typed text.
  for (char& c : tail)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return tail;
}

JobFiles parseCommandTail(std::string_view tail) {
  JobFiles jobs;
  if (!tail.empty() && tail[0] == 'S') return jobs;
  findKey(tail, "A=", &jobs.answerFile);
  findKey(tail, "Q=", &jobs.listFile);
  // "+=" wins wherever it stands; "-=" is looked up only when there is no "+=".
  if (findKey(tail, "+=", &jobs.outputFile))
    jobs.outputKind = OutputKind::Ansi;
  else if (findKey(tail, "-=", &jobs.outputFile))
    jobs.outputKind = OutputKind::Ascii;
  return jobs;
}

std::vector<std::string> ignoredWords(std::string_view raw, std::string_view tail,
                                      const JobFiles& jobs,
                                      std::span<const std::string_view> aloneOptions) {
  std::vector<std::string> warnings;
  // An empty tail also returns here, which makes reading tail[0] below valid.
  if (tail.empty() || tail == "S") return warnings;
  // The tail is the raw text without its leading spaces, byte for byte.
  const std::size_t shift = raw.size() - tail.size();
  const bool takesNothing = tail[0] == 'S';
  struct Key {
    std::string_view key;
    std::size_t at;  // where it is taken; npos when it is not
    std::string_view value;
  };
  const std::size_t plus = tail.find("+=");
  // Repeats the choice made in parseCommandTail: with "+=" present, "-=" counts as not taken.
  const Key keys[] = {
      {"A=", tail.find("A="), jobs.answerFile},
      {"Q=", tail.find("Q="), jobs.listFile},
      {"+=", plus, jobs.outputFile},
      {"-=", plus == std::string_view::npos ? tail.find("-=") : std::string_view::npos,
       jobs.outputFile},
  };
  for (std::size_t begin = 0; begin < tail.size();) {
    std::size_t end = tail.find(' ', begin);
    if (end == std::string_view::npos) end = tail.size();
    const std::string_view word = tail.substr(begin, end - begin);
    const std::string typed(raw.substr(begin + shift, end - begin));
    const std::size_t from = begin;
    // Moved on before the checks, so every `continue` below still advances; after the last word it
    // passes the end and stops the loop.
    begin = end + 1;
    if (word.empty()) continue;
    bool used = false;
    // A value ends at the next space, so the word where a key was taken holds its whole value too.
    // An absent key's npos is never below `end`.
    for (const Key& k : keys) used = used || (!takesNothing && k.at >= from && k.at < end);
    if (used) continue;
    std::string why;
    if (takesNothing) {
      why = "a command tail that begins with S takes nothing (S alone opens the setup menu)";
    } else if (std::find(aloneOptions.begin(), aloneOptions.end(), typed) != aloneOptions.end()) {
      why = "it counts only as the whole command line (voxtally " + typed + ")";
    } else if (word == "S") {
      why = "S opens the setup menu only alone";
    } else {
      // In "A=ONE A=TWO" the key was taken at 0, so the word at 6 is told that only the first A=
      // counts (A=ONE).
      for (const Key& k : keys) {
        if (k.at == std::string_view::npos || word.find(k.key) == std::string_view::npos) continue;
        why = "only the first " + std::string(k.key) + " counts (" + std::string(k.key) +
              std::string(k.value) + ")";
        break;
      }
      // The loop above skips "-=" in this case because its position is npos, so the reason is
      // given here.
      if (why.empty() && plus != std::string_view::npos &&
          word.find("-=") != std::string_view::npos)
        why = "the ANSI report +=" + jobs.outputFile + " is written, and a run writes one report";
      if (why.empty() && word.size() > 1 && word[0] == '-' && word[1] != '-' && word[1] != '=')
        why = "options begin with two dashes (-" + typed + ")";
      // The fallback, so that no warning goes out without a reason.
      if (why.empty()) why = "it holds none of the keys A=, Q=, += and -=";
    }
    warnings.push_back("the command-line word " + typed + " was ignored: " + why);
  }
  return warnings;
}

std::span<const std::string_view> usageLines() {
  // Static storage keeps the returned span valid after the call.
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
