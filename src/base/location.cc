/*
 * Keeps the location number in one global that nested scopes save, overwrite and restore, and
 * sorts numbers into stages.
 */
#include "base/location.h"

#include <exception>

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

StepScope::StepScope(Step step, int line)
    : outer_(gLocation), exceptions_(std::uncaught_exceptions()) {
  next(step, line);
}

StepScope::~StepScope() {
  // Comparing counts lets a scope begun during unwinding still restore on normal exit.
  if (std::uncaught_exceptions() == exceptions_) gLocation = outer_;
}

void StepScope::next(Step step, int line) { gLocation = locationOf(step) + line; }

}  // namespace vox
