// The answer file reader: one pass over a questionnaire answer file into
// the tally table.
//
// Every line is classified and counted by the line rules (answer_line.h,
// whose tallyLine counts one line). tallyAnswers takes the ordinary lines by runs (see text_file.h
// and run_tally.h) and gives exactly what tallyLine on every line would, the uncounted lines too.
//
// A respondent's block is a separator line and the lines after it up to
// the next separator; the lines before the first separator are a block of
// their own. A respondent answered question q when their block holds at
// least one counted line of q. Asked for these counts per question
// (RespondentCounts::PerQuestion), the tally reads line by line instead of
// by runs: the runs add up lines per cell and keep no order.
#pragma once

#include <string_view>

#include "tally/answer_line.h"
#include "tally/tally_table.h"

namespace vox {

class TextReader;

/// How far a tally follows the respondents.
enum class RespondentCounts {
  Total,        ///< the separator lines alone (respondentCount), by runs
  PerQuestion,  ///< who answered each question too (questionRespondents), line by line
};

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
