// The size of the tally table and the question list: the question and
// answer numbers that have a place in them.
#pragma once

namespace vox {

/// Questions 0 to 99 have cells.
constexpr int kQuestions = 100;
/// Answers 0 to 26 ("A" to "Z" are 1 to 26).
constexpr int kAnswers = 27;

}  // namespace vox
