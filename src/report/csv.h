// The counts as comma-separated values, for spreadsheets.
//
// RFC 4180: a header row, then one row per answer of every question with
// counted answers, in the report's order; CR LF line ends; a field holding
// a comma, a quote or a line end is quoted, its quotes doubled. The fields:
// question number, question text, answer label (as answerLabel gives it),
// answer text, exact count, percentage cut to tenths as the report cuts it,
// the question's answer lines and the file's respondents. Texts are cleaned
// as for an ASCII report (clean_text.h) and turned from code page 437 into
// UTF-8. Rows are formatted one at a time (formatCsv) and written as they
// come.
#pragma once

#include <string>
#include <string_view>

#include "files/text_file.h"
#include "report/sink.h"
#include "tally/answer_file.h"
#include "tally/question_list.h"

namespace vox {

/// The default extension of a CSV file's name.
constexpr std::string_view kCsvExtension = ".CSV";

/// The first row of every file.
constexpr std::string_view kCsvHeader =
    "question,question_text,answer,answer_text,count,percent,answers,respondents";

/// The UTF-8 form of a code page 437 text for a spreadsheet cell: tab, LF
/// and CR stay what they are; every other byte becomes the character its
/// glyph shows (the control bytes their pictures, byte 0 a space).
std::string spreadsheetText(std::string_view cp437);

/// `field` as one RFC 4180 field: quoted, with its quotes doubled, when it
/// holds a comma, a quote, a CR or a LF; else unchanged.
std::string csvField(std::string_view field);

/// The header row and the answer rows, in order and one at a time, into
/// `out` (each row without its line end).
void formatCsv(const TallyTable& tally, const QuestionList& list, const OutputSink& out);

/// The whole file: the header row and the answer rows, each ended by CR LF.
std::string csvText(const TallyTable& tally, const QuestionList& list);

/// Create or replace `csvFile`, whole or not at all (files/replace_file.h),
/// with the counts, each row as it is formatted; a file that is one of
/// `kept` (the files the run has read or written) fails with 55 and its
/// reason, untouched. The identity of the file.
FileId writeCsv(std::string_view csvFile, const TallyTable& tally, const QuestionList& list,
                KeptFiles kept);

}  // namespace vox
