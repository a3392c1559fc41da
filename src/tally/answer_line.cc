#include "tally/answer_line.h"

#include <algorithm>

#include "tally/number_field.h"

namespace vox {

namespace {

/// A line seen by its columns, counted from 1.
struct Columns {
  const char* line;
  /// The character in column `n`.
  char operator[](std::size_t n) const { return line[n - 1]; }
  /// `count` characters from column `n` on.
  std::string_view from(std::size_t n, std::size_t count) const { return {line + n - 1, count}; }
};

/// The question cell of columns 6 to 8 (c[n] is column n) by the number
/// rules: their value when above 0, else that of columns 6 and 7; false for
/// no number or one outside the table.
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

/// The question cell of an answer line of at least 8 characters.
inline bool questionIndex(Columns c, int* q) {
  // The usual "1: " and "12:" first.
  const unsigned d6 = static_cast<unsigned char>(c[6]) - '0';
  const unsigned d7 = static_cast<unsigned char>(c[7]) - '0';
  if (d6 < 10 && c[7] == ':') {
    *q = static_cast<int>(d6);
    return d6 != 0;
  }
  if (d6 < 10 && d7 < 10 && c[8] == ':') {
    *q = static_cast<int>(d6 * 10 + d7);
    return *q != 0;
  }
  return anyQuestionIndex(c, q);
}

/// The answer cell of a numbered answer's columns 12 and 13 by the number
/// rules; false for the value 0 or one outside the table.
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

/// The answer cell of a numbered answer, the usual " 3" and "10" first.
inline bool numberedIndex(Columns c, int* a) {
  const unsigned d13 = static_cast<unsigned char>(c[13]) - '0';
  if (d13 < 10) {
    const unsigned d12 = static_cast<unsigned char>(c[12]) - '0';
    if (c[12] == ' ') {
      *a = static_cast<int>(d13);
      return d13 != 0;
    }
    if (d12 < 10) {
      *a = static_cast<int>(d12 * 10 + d13);
      return *a != 0 && *a < kAnswers;
    }
  }
  return anyNumberedIndex(c, a);
}

/// The value of a line's question field (columns 6 to 8, else 6 and 7),
/// as the question rules read it; 0 for none. The line has at least 8
/// characters.
double questionValue(Columns c) {
  double value = fieldValue(c.from(6, 3));
  if (!(value > 0)) value = fieldValue(c.from(6, 2));
  return value;
}

/// The class of a line of an answer form that counts in no cell: uncounted
/// when it has a question number, else skipped.
[[gnu::noinline]] LineClass notCountedClass(Columns c) {
  return questionValue(c) != 0 ? LineClass{LineClass::Uncounted} : LineClass{};
}

/// The answer text that class `c` gives `line`.
std::string_view answerTextOf(const LineClass& c, std::string_view line) {
  switch (c.kind) {
    case LineClass::CountedYes:
      return "Yes";
    case LineClass::CountedNo:
      return "No";
    default:
      return line.substr(c.textFrom);
  }
}

/// Count the uncounted line `line`, line `number` of the file.
[[gnu::noinline]] void countUncounted(Uncounted& uncounted, std::string_view line,
                                      std::uint64_t number) {
  ++uncounted.lines;
  if (uncounted.firstLine != 0) return;
  uncounted.firstLine = number;
  uncounted.firstReason = uncountedReason(line);
}

}  // namespace

LineClass classifyLine(std::string_view line) {
  const std::size_t size = line.size();
  const Columns c{line.data()};
  if (size < 11) {
    // Too short for any answer form, but it may still be a separator.
    return size != 0 && c[1] == '-' ? LineClass{LineClass::Separator} : LineClass{};
  }
  if (c[1] == '-') return LineClass{LineClass::Separator};

  int a;
  LineClass result{LineClass::CountedText};
  if (size >= 14 && c[14] == ']' && (c[12] == '[' || c[11] == '[')) {
    if (c[12] == '[') {  // letter answer: "[" in column 12, whatever stands in 11
      a = static_cast<unsigned char>(c[13]) - 64;
      if (a <= 0 || a >= kAnswers) return notCountedClass(c);
      result.textFrom = 11;
    } else {  // numbered answer: "[" in column 11
      if (!numberedIndex(c, &a)) return notCountedClass(c);
      result.textFrom = 10;
    }
  } else if (size >= 13 && c[11] == '[' && c[13] == ']') {
    // Bracketed yes/no; neither "Y" nor "N" is no answer of its own.
    if (c[12] == 'Y') {
      a = 1;
    } else if (c[12] == 'N') {
      a = 2;
    } else {
      return notCountedClass(c);
    }
    result.textFrom = 10;
  } else if (size == 11 && c[11] == 'Y') {
    a = 1;
    result.kind = LineClass::CountedYes;
  } else if (size == 11 && c[11] == 'N') {
    a = 2;
    result.kind = LineClass::CountedNo;
  } else {
    return {};
  }

  int q;
  if (!questionIndex(c, &q)) return notCountedClass(c);
  result.question = static_cast<std::uint8_t>(q);
  result.answer = static_cast<std::uint8_t>(a);
  return result;
}

void countLine(TallyTable& table, const LineClass& c, std::string_view line) {
  if (c.kind == LineClass::Skipped) return;
  if (c.kind == LineClass::Separator) {
    ++table.respondentCount;
    return;
  }
  if (c.kind == LineClass::Uncounted) {
    countUncounted(table.uncounted, line, table.linesRead);
    return;
  }
  ++table.answerCount[c.question][c.answer];
  setCellText(table.answerText[c.question][c.answer], answerTextOf(c, line));
}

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
  const Columns c{line.data()};
  int q;
  if (!questionIndex(c, &q)) {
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
