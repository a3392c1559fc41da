// The question list reader.
//
// A list line is "N. text" (one or two digits and a dot in column 2 or 3)
// or a number of up to three characters in columns 1 to 3 with the text
// from column 6. Lines without a question number 1 to 99 are skipped.
#pragma once

#include <string>
#include <string_view>

#include "files/text_file.h"
#include "tally/table_size.h"

namespace vox {

/// The question texts by question number 0 to 99.
struct QuestionList {
  /// The text the last list line with that number gave; empty when none.
  std::string questionText[kQuestions];
};

/// Read one list line (without its line end) into `list`.
void listLine(QuestionList& list, std::string_view line);

/// Open `listFile` (step ListOpen), read it into `list` and close it. The
/// reader is returned, closed, as readAnswerFile returns its own: the
/// caller asks it what it found (fileId, lfAloneLine, endMark).
TextReader readQuestionList(std::string_view listFile, QuestionList& list);

}  // namespace vox
