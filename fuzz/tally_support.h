// A helper shared by the fuzz targets that fill a tally table.
#pragma once

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "tally/answer_file.h"

namespace voxfuzz {

/// `table` emptied in place, so that a target reuses one table instead of
/// making 2,700 new strings for every input.
VOXFUZZ_NO_COVERAGE inline void emptyTally(vox::TallyTable& table) {
  std::memset(table.answerCount, 0, sizeof table.answerCount);
  for (auto& row : table.answerText)
    for (std::string& text : row)
      if (!text.empty()) text.clear();
  table.respondentCount = 0;
}

}  // namespace voxfuzz
