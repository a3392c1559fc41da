// The line rules of an answer file: what one line is, by a few fixed
// columns, and what it adds to the tally table.
//
// A "-" in column 1 is a respondent separator; otherwise columns 6 to 8
// (or 6 and 7) give the question and one of four column forms gives the
// answer. Lines that fit no form are skipped, and so are lines whose
// question or answer number rounds outside the table and bracketed yes/no
// lines with neither "Y" nor "N"; content never fails. Such a skipped line
// that has an answer's shape (a question number other than 0 and an answer
// form) is uncounted: the table counts it apart, with the line number and
// the reason of the first, for the run's warning.
//
// A line's class depends only on its column 1, its columns 6 to 8 and 11
// to 14, and on whether it is shorter than 11 characters or 11, 12, 13 or
// more long: the tally by runs (run_tally.h) relies on it. classifyLine
// and countLine are inline, with the rules they use below the interface,
// for the tallies that call them line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tally/tally_table.h"

namespace vox {

/// What one line is, and so what it adds to the table.
struct LineClass {
  /// The kinds of line.
  enum Kind : std::uint8_t {
    Skipped,      ///< adds nothing
    Separator,    ///< one more respondent
    Uncounted,    ///< shaped like an answer, but counts in no cell
    CountedText,  ///< counts in cell (question, answer), the line from `textFrom` on its text
    CountedYes,   ///< counts in cell (question, answer), with the text "Yes"
    CountedNo,    ///< counts in cell (question, answer), with the text "No"
  };
  Kind kind = Skipped;        ///< the kind
  std::uint8_t question = 0;  ///< the cell's question, 1 to 99, for a counted line
  std::uint8_t answer = 0;    ///< the cell's answer, 1 to 26, for a counted line
  std::uint8_t textFrom = 0;  ///< where a CountedText line's answer text starts, 0-based

  /// The line counts in a cell.
  bool counts() const { return kind >= CountedText; }
};

/// The class of `line` (without its line end) by the column forms.
inline LineClass classifyLine(std::string_view line);

/// Add `line`, of class `c`, to `table`, whose last line read it is
/// (linesRead is its number).
inline void countLine(TallyTable& table, const LineClass& c, std::string_view line);

/// Count one line (without its line end), the next of the file, into `table`.
void tallyLine(TallyTable& table, std::string_view line);

/// The answer text of `line`, a line that counts in some cell (cut, if at
/// all, past its column 14), as its class gives it, without classifying it.
std::string_view countedText(std::string_view line);

/// Why `line`, shaped like an answer, is not counted; empty when it is
/// counted or has no answer's shape.
std::string uncountedReason(std::string_view line);

// The rules of classifyLine and countLine, inline: the tally's quick paths
// call them line by line. Not for callers.
namespace line_rules {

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
bool anyQuestionIndex(Columns c, int* q);

/// The answer cell of a numbered answer's columns 12 and 13 by the number
/// rules; false for the value 0 or one outside the table.
bool anyNumberedIndex(Columns c, int* a);

/// The class of a line of an answer form that counts in no cell: uncounted
/// when it has a question number, else skipped.
LineClass notCountedClass(Columns c);

/// Count the uncounted line `line`, line `number` of the file.
void countUncounted(Uncounted& uncounted, std::string_view line, std::uint64_t number);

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

/// The answer text that class `c` gives `line`.
inline std::string_view answerTextOf(const LineClass& c, std::string_view line) {
  switch (c.kind) {
    case LineClass::CountedYes:
      return "Yes";
    case LineClass::CountedNo:
      return "No";
    default:
      return line.substr(c.textFrom);
  }
}

}  // namespace line_rules

inline LineClass classifyLine(std::string_view line) {
  const std::size_t size = line.size();
  const line_rules::Columns c{line.data()};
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
      if (a <= 0 || a >= kAnswers) return line_rules::notCountedClass(c);
      result.textFrom = 11;
    } else {  // numbered answer: "[" in column 11
      if (!line_rules::numberedIndex(c, &a)) return line_rules::notCountedClass(c);
      result.textFrom = 10;
    }
  } else if (size >= 13 && c[11] == '[' && c[13] == ']') {
    // Bracketed yes/no; neither "Y" nor "N" is no answer of its own.
    if (c[12] == 'Y') {
      a = 1;
    } else if (c[12] == 'N') {
      a = 2;
    } else {
      return line_rules::notCountedClass(c);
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
  if (!line_rules::questionIndex(c, &q)) return line_rules::notCountedClass(c);
  result.question = static_cast<std::uint8_t>(q);
  result.answer = static_cast<std::uint8_t>(a);
  return result;
}

inline void countLine(TallyTable& table, const LineClass& c, std::string_view line) {
  if (c.kind == LineClass::Skipped) return;
  if (c.kind == LineClass::Separator) {
    ++table.respondentCount;
    return;
  }
  if (c.kind == LineClass::Uncounted) {
    line_rules::countUncounted(table.uncounted, line, table.linesRead);
    return;
  }
  ++table.answerCount[c.question][c.answer];
  setCellText(table.answerText[c.question][c.answer], line_rules::answerTextOf(c, line));
}

}  // namespace vox
