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
// more long: the tally by runs (run_tally.h) relies on it.
#pragma once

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
LineClass classifyLine(std::string_view line);

/// Add `line`, of class `c`, to `table`, whose last line read it is
/// (linesRead is its number).
void countLine(TallyTable& table, const LineClass& c, std::string_view line);

/// Count one line (without its line end), the next of the file, into `table`.
void tallyLine(TallyTable& table, std::string_view line);

/// The answer text of `line`, a line that counts in some cell (cut, if at
/// all, past its column 14), as its class gives it, without classifying it.
std::string_view countedText(std::string_view line);

/// Why `line`, shaped like an answer, is not counted; empty when it is
/// counted or has no answer's shape.
std::string uncountedReason(std::string_view line);

}  // namespace vox
