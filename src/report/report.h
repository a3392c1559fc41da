// The report writer.
//
// The header line, the credit line, an empty line, then per question with
// counted answers its text and one line per answer: count ("    ## "),
// percentage cut to tenths ("###.#% ") and answer text, each piece behind
// its element's colour code (empty codes for an ASCII report). The lines
// are formatted one at a time (formatReport) and written as they come, so
// that writing a report holds no more than the line at hand besides the
// table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/text_file.h"
#include "report/clean_text.h"
#include "report/output_kind.h"
#include "report/sink.h"
#include "settings/color_scheme.h"
#include "tally/answer_file.h"
#include "tally/question_list.h"

namespace vox {

/// The colour code of `e` as a report, chart or page takes it: without CR
/// and LF bytes, which would end the line early (a VOXTALLY.CFG with mixed
/// line ends leaves a LF in a code it loads), and of the rest its colour
/// sequences alone (colorSequences), so that a code can set colours and
/// nothing else on a caller's terminal. The code of the colours menu is
/// one colour sequence and stays as it is.
std::string lineCode(const ColorScheme& colors, ReportElement e);

/// The header line: labels and values behind their colour codes.
std::string headerLine(const ColorScheme& colors, std::string_view answerFile,
                       std::uint64_t respondents, std::string_view date);

/// The credit line behind the ProgramLine colour code.
std::string creditLine(const ColorScheme& colors);

/// The sum of the counts of answers 1 to 26 of question `q`: the base of
/// its percentages. A question is reported when it is not 0.
std::uint64_t questionSum(const TallyTable& tally, int q);

/// The share of `count` in `sum` (not 0) in percent, cut to tenths and
/// stored as a real: 2 of 3 gives 66.6.
float cutPercent(std::uint64_t count, std::uint64_t sum);

/// The percentage of `count` in `sum` (not 0) as a number text: the
/// report's cut tenths without padding, "30.4", "0.0", "100.0".
std::string percentText(std::uint64_t count, std::uint64_t sum);

/// The count field, "    ## " filled with `count` (overflow forms from 100).
std::string countField(std::uint64_t count);

/// The percentage field, "###.#% " filled with `percent`.
std::string percentField(float percent);

/// The short label of answer `answer` (1 to 26) whose text is `text`, as
/// the text shows it: "A" to "Z" for a letter answer ("[A]..."), "Yes" or
/// "No" for a yes/no answer ("Yes", "[Y]"), else the answer's number.
std::string answerLabel(int answer, std::string_view text);

/// The report's lines, in order and one at a time, into `out`. `date` is
/// the MM-DD-YYYY text of the header. The question and answer texts are
/// cleaned by `texts` (clean_text.h); nothing else is.
void formatReport(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                  std::string_view answerFile, std::string_view date, EscapeRule texts,
                  const OutputSink& out);

/// The report's lines, in order, without line ends (formatReport's lines).
std::vector<std::string> reportLines(const TallyTable& tally, const QuestionList& list,
                                     const ColorScheme& colors, std::string_view answerFile,
                                     std::string_view date, EscapeRule texts);

/// The number of questions the report lists; 0 when no answer line of the
/// answer file fitted an answer form.
int reportedQuestions(const TallyTable& tally);

/// The report as one byte string, lines ended by CR LF.
std::string reportText(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                       std::string_view answerFile, std::string_view date, EscapeRule texts);

/// Write the report file `outputFile`, whole or not at all
/// (files/replace_file.h), each line as it is formatted; for an Ascii
/// report the colours are blanked first (and stay blanked). Today's date goes into the header. The
/// input texts keep their colour sequences in an Ansi report and nothing of
/// any escape sequence in an Ascii one. A report file that is one of
/// `kept` fails with 55 and its reason before anything of it is changed. The
/// identity of the file written.
FileId writeReport(std::string_view outputFile, OutputKind kind, std::string_view answerFile,
                   const TallyTable& tally, const QuestionList& list, ColorScheme& colors,
                   KeptFiles kept);

}  // namespace vox
