// The answer file reader and the tally table.
//
// Each line of a questionnaire answer file is classified by a few fixed
// columns: a "-" in column 1 is a respondent separator; otherwise columns
// 6 to 8 (or 6 and 7) give the question and one of four column forms gives
// the answer. Lines that fit no form are skipped, and so are lines whose
// question or answer number rounds outside the table and bracketed yes/no
// lines with neither "Y" nor "N"; content never fails. Such a skipped line
// that has an answer's shape (a question number other than 0 and an answer
// form) is counted as uncounted, with the line number and the reason of the
// first, for the run's warning. Counts are exact 64-bit whole numbers.
// tallyAnswers takes the ordinary lines by runs (see text_file.h) and gives
// exactly what tallyLine on every line would, the uncounted lines too.
//
// A respondent's block is a separator line and the lines after it up to
// the next separator; the lines before the first separator are a block of
// their own. A respondent answered question q when their block holds at
// least one counted line of q. Asked for these counts per question
// (RespondentCounts::PerQuestion), the tally reads line by line instead of
// by runs: the runs add up lines per cell and keep no order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tally/table_size.h"

namespace vox {

class TextReader;

/// The lines shaped like answers that no cell counts.
struct Uncounted {
  std::uint64_t lines = 0;      ///< how many
  std::uint64_t firstLine = 0;  ///< the first one's line number, from 1; 0 while none
  /// Why the first is not counted: "its answer [96] is no number 1 to 26".
  std::string firstReason;
};

/// Counts and answer texts per question and answer, and the respondents.
struct TallyTable {
  /// Answer lines counted per cell.
  std::uint64_t answerCount[kQuestions][kAnswers] = {};
  /// The answer text of the last line counted in the cell.
  std::string answerText[kQuestions][kAnswers];
  /// Respondent separator lines read.
  std::uint64_t respondentCount = 0;
  /// Per question, the respondents who answered it; only when the tally
  /// was asked for them (RespondentCounts::PerQuestion). Never more than
  /// the question's counted lines, and 0 only where it has none.
  std::optional<std::array<std::uint64_t, kQuestions>> questionRespondents;
  /// Lines read, whatever they held.
  std::uint64_t linesRead = 0;
  /// The lines shaped like answers that were not counted.
  Uncounted uncounted;
};

/// How far a tally follows the respondents.
enum class RespondentCounts {
  Total,        ///< the separator lines alone (respondentCount), by runs
  PerQuestion,  ///< who answered each question too (questionRespondents), line by line
};

/// Why `line`, shaped like an answer, is not counted; empty when it is
/// counted or has no answer's shape.
std::string uncountedReason(std::string_view line);

/// Count one line (without its line end), the next of the file, into `table`.
void tallyLine(TallyTable& table, std::string_view line);

/// Read every line of `reader` into `table`, under the caller's step
/// (readAnswerFile's AnswerRead). The reader is left open.
void tallyAnswers(TallyTable& table, TextReader& reader,
                  RespondentCounts respondents = RespondentCounts::Total);

/// Open the answer file `answerFile` (step AnswerOpen) and read it to its end
/// into `table`. The reader is returned, still open, so that the run can
/// close it after the question list has been read; the caller asks it what
/// it found (fileId, lfAloneLine, endMark), as of readQuestionList's.
TextReader readAnswerFile(std::string_view answerFile, TallyTable& table,
                          RespondentCounts respondents = RespondentCounts::Total);

}  // namespace vox
