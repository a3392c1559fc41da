// A helper shared by the fuzz targets that fill a tally table.
#pragma once

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "tally/answer_file.h"

namespace voxfuzz {

/// `table` emptied in place, so that a target reuses one table instead of
/// making 2,700 new strings for every input. Only the counted cells' texts
/// are touched: call it on a table that the target has checked to hold a
/// text in a cell exactly when the cell was counted.
VOXFUZZ_NO_COVERAGE inline void emptyCounted(vox::TallyTable& table) {
  for (int q = 0; q < vox::kQuestions; ++q)
    for (int a = 0; a < vox::kAnswers; ++a)
      if (table.answerCount[q][a] != 0) table.answerText[q][a].clear();
  std::memset(table.answerCount, 0, sizeof table.answerCount);
  table.respondentCount = 0;
}

}  // namespace voxfuzz
