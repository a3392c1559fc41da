// The error code a step fails with, for tests that expect a failure.
#pragma once

#include <string>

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

/// What the Failure that `step` throws tells beyond its code
/// (Failure::detail), or "<no failure>" when it returns.
template <typename Step>
std::string failureDetail(Step&& step) {
  try {
    step();
  } catch (const vox::Failure& failure) {
    return failure.detail();
  }
  return "<no failure>";
}

}  // namespace voxtest
