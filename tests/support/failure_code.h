// The error code a step fails with, for tests that expect a failure.
#pragma once

#include "base/failure.h"

namespace voxtest {

/// The code of the Failure that `step` throws, or 0 when it returns.
template <typename Step>
int failureCode(Step&& step) {
  try {
    step();
  } catch (const vox::Failure& failure) {
    return failure.code();
  }
  return 0;
}

}  // namespace voxtest
