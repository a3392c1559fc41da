#include "tally/answer_file.h"

#include <cstring>

#include "base/failure.h"
#include "base/location.h"
#include "base/value_text.h"
#include "files/text_file.h"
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

}  // namespace

void tallyLine(TallyTable& table, std::string_view line) {
  const std::size_t size = line.size();
  const Columns c{line.data()};
  if (size < 11) {
    // Too short for any answer form, but it may still be a separator.
    if (size != 0 && c[1] == '-') ++table.respondentCount;
    return;
  }
  if (c[1] == '-') {
    ++table.respondentCount;
    return;
  }

  int a;
  std::string_view text;
  if (size >= 14 && c[14] == ']' && (c[12] == '[' || c[11] == '[')) {
    if (c[12] == '[') {  // letter answer: "[" in column 12, whatever stands in 11
      a = static_cast<unsigned char>(c[13]) - 64;
      if (a <= 0 || a >= kAnswers) return;
      text = line.substr(11);
    } else {  // numbered answer: "[" in column 11
      if (!numberedIndex(c, &a)) return;
      text = line.substr(10);
    }
  } else if (size >= 13 && c[11] == '[' && c[13] == ']') {
    // Bracketed yes/no; neither "Y" nor "N" is no answer of its own.
    if (c[12] == 'Y') {
      a = 1;
    } else if (c[12] == 'N') {
      a = 2;
    } else {
      return;
    }
    text = line.substr(10);
  } else if (size == 11 && c[11] == 'Y') {
    a = 1;
    text = "Yes";
  } else if (size == 11 && c[11] == 'N') {
    a = 2;
    text = "No";
  } else {
    return;
  }

  int q;
  if (!questionIndex(c, &q)) return;
  ++table.answerCount[q][a];
  std::string& cell = table.answerText[q][a];
  // An answer mostly comes with the text it came with before: overwrite it
  // in place when the length is the same.
  if (cell.size() == text.size()) {
    std::memcpy(cell.data(), text.data(), text.size());
  } else {
    cell.assign(text.data(), text.size());
  }
}

void tallyAnswers(TallyTable& table, TextReader& reader) {
  while (!reader.atEnd()) tallyLine(table, reader.readLineView());
}

TextReader readAnswerFile(std::string_view answerFile, TallyTable& table) {
  setLocation(Step::AnswerOpen);
  TextReader reader(answerFile);
  setLocation(Step::AnswerRead);
  tallyAnswers(table, reader);
  return reader;
}

}  // namespace vox
