// A helper shared by the fuzz targets that fill a tally table.
#pragma once

#include <string>

#include "fuzz_support.h"
#include "tally/answer_file.h"

namespace voxfuzz {

/// `table` emptied in place, so that a target reuses one table instead of
/// making 2,700 new strings for every input.
VOXFUZZ_NO_COVERAGE inline void emptyTally(vox::TallyTable& table) {
  for (int q = 0; q < vox::kQuestions; ++q)
    for (int a = 0; a < vox::kAnswers; ++a) {
      table.answerCount[q][a] = 0;
      std::string& text = table.answerText[q][a];
      if (!text.empty()) text.clear();
    }
  table.respondentCount = 0;
}

}  // namespace voxfuzz
