// The results as a web page, for the board's site.
//
// One self-contained HTML5 file in UTF-8: no script, no external resource,
// its style sheet inline. Its title and first heading name the
// questionnaire by the answer file's name without directory and extension
// (C:\WC\NEWUSER.ANS is "NEWUSER"); the report's header values (the file's
// full name, answered by, the date in a <time> that gives it as YYYY-MM-DD
// too) and credit line follow. Then per question with counted answers (in
// the report's order) a heading with its text, its number of answers (the
// base of its percentages; where the table has the respondents per question
// and they are fewer, "from N respondents" too) and a table of its
// answers: label, text (as the
// chart shows it: without a leading "[KEY] - " of the answer's own key,
// which the label column names), exact count, percentage cut to tenths as
// the report cuts it, and a bar of the answer's share.
//
// Colours: each report element in the PC palette colour that its colour
// code shows on a caller's terminal, on black, made readable there
// (page_colors.h). The print style is black on white.
//
// Callers' texts cannot take over the page: every question and answer text
// (and the answer file's name) is cleaned as for an ASCII report
// (clean_text.h), turned from code page 437 into UTF-8 and escaped (< > &
// " '); it only ever stands as element text. Attribute values and the
// style sheet hold only the program's fixed texts, the question numbers
// and numbers the program formats.
//
// The formatting is pure (formatHtml, htmlText); writeHtml alone touches
// the file, writing the page piece by piece as it is formatted.
#pragma once

#include <string>
#include <string_view>

#include "files/text_file.h"
#include "report/sink.h"
#include "settings/color_scheme.h"
#include "tally/answer_file.h"
#include "tally/question_list.h"

namespace vox {

/// The default extension of a web page's name.
constexpr std::string_view kHtmlExtension = ".HTM";

/// A text of the input as page text: cleaned as for an ASCII report, a TAB
/// as a space, turned from code page 437 into UTF-8 (the control bytes
/// their pictures, byte 0 a space), and < > & " ' as character references.
std::string pageText(std::string_view cp437);

/// The questionnaire's name in `answerFile`: without the directory (up to
/// the last "\\" or ":") and the extension (from the last ".", unless the
/// name begins with it). "C:\\WC\\NEWUSER.ANS" gives "NEWUSER".
std::string_view questionnaireName(std::string_view answerFile);

/// The MM-DD-YYYY text `date` as YYYY-MM-DD; empty when it is not of that
/// form.
std::string isoDate(std::string_view date);

/// The page's bytes, lines ended by CR LF, in order and piece by piece
/// into `out`. `answerFile` is the name the header shows (the title and
/// the first heading its questionnaireName),
/// `date` the header's MM-DD-YYYY text.
void formatHtml(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                std::string_view answerFile, std::string_view date, const OutputSink& out);

/// The whole page (formatHtml's bytes).
std::string htmlText(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                     std::string_view answerFile, std::string_view date);

/// Create or replace the page file `htmlFile`, whole or not at all
/// (files/replace_file.h), with the page of today's date; a file that is
/// one of `kept` (the files the run has read or written) fails with 55
/// and its reason, untouched. The identity of the file.
FileId writeHtml(std::string_view htmlFile, std::string_view answerFile, const TallyTable& tally,
                 const QuestionList& list, const ColorScheme& colors, KeptFiles kept);

}  // namespace vox
