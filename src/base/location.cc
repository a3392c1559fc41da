#include "base/location.h"

namespace vox {

namespace {

int gLocation = 0;

}  // namespace

FailureStage classifyLocation(int location) {
  for (FailureStage stage : kClassifiedStages) {
    StageSpan span = stageSpan(stage);
    if (location >= span.first && location <= span.last) return stage;
  }
  return FailureStage::Other;
}

int location() { return gLocation; }
void setLocation(Step step, int line) { gLocation = locationOf(step) + line; }

}  // namespace vox
