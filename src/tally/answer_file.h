// The answer file reader and the tally table.
//
// Each line of a questionnaire answer file is classified by a few fixed
// columns: a "-" in column 1 is a respondent separator; otherwise columns
// 6 to 8 (or 6 and 7) give the question and one of four column forms gives
// the answer. Lines that fit no form are skipped, and so are lines whose
// question or answer number rounds outside the table and bracketed yes/no
// lines with neither "Y" nor "N"; content never fails. Counts are exact
// 64-bit whole numbers. tallyAnswers takes the ordinary lines by runs (see
// text_file.h) and gives exactly what tallyLine on every line would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tally/table_size.h"

namespace vox {

class TextReader;

/// Counts and answer texts per question and answer, and the respondents.
struct TallyTable {
  /// Answer lines counted per cell.
  std::uint64_t answerCount[kQuestions][kAnswers] = {};
  /// The answer text of the last line counted in the cell.
  std::string answerText[kQuestions][kAnswers];
  /// Respondent separator lines read.
  std::uint64_t respondentCount = 0;
};

/// Count one line (without its line end) into `table`.
void tallyLine(TallyTable& table, std::string_view line);

/// Read every line of `reader` into `table`, under the caller's step
/// (readAnswerFile's AnswerRead). The reader is left open.
void tallyAnswers(TallyTable& table, TextReader& reader);

/// Open the answer file `answerFile` (step AnswerOpen) and read it to its end
/// into `table`. The reader is returned, still open, so that the run can
/// close it after the question list has been read; the caller asks it what
/// it found (fileId, lfAloneLine, endMark), as of readQuestionList's.
TextReader readAnswerFile(std::string_view answerFile, TallyTable& table);

}  // namespace vox
