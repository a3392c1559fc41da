// The tally table: counts and answer texts per question and answer, the
// respondents, and the lines that no cell counts.
//
// Counts are exact 64-bit whole numbers. A cell's text is that of the last
// line counted in it, as the line rules give it (answer_line.h). The table
// is filled by one pass over one answer file (answer_file.h) and only read
// after it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tally/table_size.h"

namespace vox {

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

/// Set a cell's text to `text`.
inline void setCellText(std::string& cell, std::string_view text) {
  // An answer mostly comes with the text it came with before: overwrite it
  // in place when the length is the same.
  if (cell.size() == text.size()) {
    std::memcpy(cell.data(), text.data(), text.size());
  } else {
    cell.assign(text);
  }
}

}  // namespace vox
