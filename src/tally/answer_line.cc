#include "tally/answer_line.h"

#include <algorithm>

#include "tally/number_field.h"

namespace vox {

namespace line_rules {

namespace {

/// The value of a line's question field (columns 6 to 8, else 6 and 7),
/// as the question rules read it; 0 for none. The line has at least 8
/// characters.
double questionValue(Columns c) {
  double value = fieldValue(c.from(6, 3));
  if (!(value > 0)) value = fieldValue(c.from(6, 2));
  return value;
}

}  // namespace

[[gnu::noinline]] bool anyQuestionIndex(Columns c, int* q) {
  std::string_view wide = c.from(6, 3);
  int plain;
  if (plainField(wide, &plain)) {
    // Columns 6 and 7 of a plain field of value 0 are 0 as well.
    *q = plain;
    return plain > 0 && plain < kQuestions;
  }
  double value = fieldValue(wide);
  if (!(value > 0)) value = fieldValue(wide.substr(0, 2));
  return value != 0 && tableIndex(value, kQuestions - 1, q);
}

[[gnu::noinline]] bool anyNumberedIndex(Columns c, int* a) {
  std::string_view digits = c.from(12, 2);
  int plain;
  if (plainField(digits, &plain)) {
    *a = plain;
    return plain > 0 && plain < kAnswers;
  }
  double value = fieldValue(digits);
  return value != 0 && tableIndex(value, kAnswers - 1, a);
}

[[gnu::noinline]] LineClass notCountedClass(Columns c) {
  return questionValue(c) != 0 ? LineClass{LineClass::Uncounted} : LineClass{};
}

[[gnu::noinline]] void countUncounted(Uncounted& uncounted, std::string_view line,
                                      std::uint64_t number) {
  ++uncounted.lines;
  if (uncounted.firstLine != 0) return;
  uncounted.firstLine = number;
  uncounted.firstReason = uncountedReason(line);
}

}  // namespace line_rules

void tallyLine(TallyTable& table, std::string_view line) {
  ++table.linesRead;
  countLine(table, classifyLine(line), line);
}

std::string_view countedText(std::string_view line) {
  // Only the plain form is 11 characters long, and the letter form alone
  // has "[" in column 12 and "]" in column 14 among the others.
  if (line.size() == 11) return line[10] == 'Y' ? "Yes" : "No";
  const bool letter = line.size() >= 14 && line[11] == '[' && line[13] == ']';
  return line.substr(letter ? 11 : 10);
}

std::string uncountedReason(std::string_view line) {
  if (line.size() < 11 || classifyLine(line).kind != LineClass::Uncounted) return {};
  const line_rules::Columns c{line.data()};
  int q;
  if (!line_rules::questionIndex(c, &q)) {
    std::string field(c.from(6, 3));
    field.erase(0, field.find_first_not_of(' '));
    field.erase(std::min(field.find(':'), field.find_last_not_of(' ') + 1));
    return "its question, " + field + ", is outside 1 to 99";
  }
  // The answer form, in the order classifyLine tests them; a plain Y or N
  // always counts when its question does.
  const bool closed14 = line.size() >= 14 && c[14] == ']';
  const bool letter = closed14 && c[12] == '[';
  const std::string shown(letter ? c.from(12, 3) : closed14 ? c.from(11, 4) : c.from(11, 3));
  if (shown.find_first_not_of("[ ]") == std::string::npos) return "its brackets hold no answer";
  if (letter) return "its answer " + shown + " is no letter A to Z";
  if (closed14) return "its answer " + shown + " is no number 1 to 26";
  return "its answer " + shown + " is neither [Y] nor [N]";
}

}  // namespace vox
