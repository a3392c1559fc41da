// The bar-chart bulletin: an ANSI screen for callers.
//
// The report's header and credit line and an empty line, then per question
// with counted answers its text and one line per answer: its label, its
// text, a bar of lower half blocks (byte DC) for its share of the
// question's answers, its count and the report's percentage field; an
// empty line stands between one question's answers and the next question.
// The half blocks leave the upper half of each line's cells empty, so that
// the bars of neighbouring lines read apart.
// Every piece stands behind its element's colour code; the bars take the
// PercentColumn colour. Question and answer texts keep nothing of any
// escape sequence (clean_text.h) and show a TAB as a space, so that they
// cannot move the columns. No line passes column 79:
// the header shortens the answer file's name from the left, question texts are cut, and answer
// texts are cut to a column of at most 30. An answer text that is just the
// label ("Yes") leaves the text column blank, and one that begins with the
// answer's own key in brackets and " - " ("[A] - A friend", "[10] - Every
// day") shows without that prefix: the label column names the key once.
// Counts are plain digits (never the report's overflow form from 100 on),
// right-aligned in a column as wide as the chart's largest count.
//
// All answer lines of a chart end in column 79. The bar of a whole
// question's answers fills the columns the line leaves (the same for every
// line of the chart); a share's length in cells is the nearest whole
// number to share times that width, a half rounded up, and never less
// than one cell for an answer counted at all. Lines
// are formatted one at a time (formatChart) and written as they come.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/text_file.h"
#include "report/sink.h"
#include "settings/color_scheme.h"
#include "tally/answer_file.h"
#include "tally/question_list.h"

namespace vox {

/// The default extension of a chart file's name.
constexpr std::string_view kChartExtension = ".BUL";

/// The last column a chart line may reach.
constexpr int kChartWidth = 79;
/// The widest the answer text column gets; longer texts are cut.
constexpr int kChartTextColumn = 30;

/// The bar's length in cells for `count` of `sum` (0 < count <= sum) in a
/// bar of `cells` cells: count * cells / sum to the nearest whole number, a
/// half rounded up, at least 1. Exact for every count, for bars of up to
/// 65535 cells.
int barCells(std::uint64_t count, std::uint64_t sum, int cells);

/// The text of `answer` (1 to 26) as the chart's text column takes it:
/// `text` without a leading "[KEY] - " whose KEY is the answer's own (its
/// letter, Y or N for answers 1 and 2, or its number, as in "[ 3]" and
/// "[10]"); any other text as it is.
std::string_view chartAnswerText(int answer, std::string_view text);

/// The chart's lines, in order and one at a time, into `out`. `date` is
/// the header's MM-DD-YYYY text.
void formatChart(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                 std::string_view answerFile, std::string_view date, const OutputSink& out);

/// The chart's lines, in order, without line ends (formatChart's lines).
std::vector<std::string> chartLines(const TallyTable& tally, const QuestionList& list,
                                    const ColorScheme& colors, std::string_view answerFile,
                                    std::string_view date);

/// The chart as one byte string, lines ended by CR LF.
std::string chartText(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                      std::string_view answerFile, std::string_view date);

/// Create or replace the chart file `chartFile`, whole or not at all
/// (files/replace_file.h), with the chart of today's date, each line as it
/// is formatted; a file that is one of `kept` (the files the run has read
/// or written) fails with 55 and its reason, untouched. The identity of the
/// file written.
FileId writeChart(std::string_view chartFile, std::string_view answerFile, const TallyTable& tally,
                  const QuestionList& list, const ColorScheme& colors, KeptFiles kept);

}  // namespace vox
