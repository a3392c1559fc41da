/*
 * Checks how a location number maps to a failure stage, and how StepScope sets the current
 * location and hands it back. The location is shared state read through location(), so each
 * expectation looks at it right after a step change or call.
 */
#include "base/location.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace vox {
namespace {

TEST(ClassifyLocation, StagesAndTheirEdges) {
  using S = FailureStage;
  // Each stage is probed at its first and last number and just outside them: ConfigRead still
  // holds at 36, while 37 is already Other.
  const struct {
    int location;
    FailureStage stage;
  } cases[] = {
      {-1, S::Other},        {0, S::Other},         {17, S::Other},        {24, S::Other},
      {25, S::ConfigOpen},   {26, S::ConfigRead},   {33, S::ConfigRead},   {36, S::ConfigRead},
      {37, S::Other},        {89, S::Other},        {90, S::AnswerOpen},   {91, S::Other},
      {100, S::Other},       {171, S::Other},       {172, S::ListOpen},    {173, S::Other},
      {180, S::Other},       {189, S::Other},       {190, S::ReportWrite}, {220, S::ReportWrite},
      {250, S::ReportWrite}, {251, S::Other},       {302, S::Other},       {420, S::Other},
      {421, S::ConfigWrite}, {428, S::ConfigWrite}, {432, S::ConfigWrite}, {433, S::Other},
      {502, S::Other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(c.stage), static_cast<int>(classifyLocation(c.location)))
        << c.location;
}

TEST(StepScope, LinesCountOnFromTheirStep) {
  StepScope step(Step::ConfigLines, 6);
  EXPECT_EQ(32, location());
  step.next(Step::SaveLines);
  EXPECT_EQ(422, location());
}

TEST(StepScope, ACallsStepsEndWithItAndAFailureKeepsItsStep) {
  StepScope caller(Step::ChartLine);
  auto helper = [](bool fails) {
    StepScope step(Step::ChartOpen);
    step.next(Step::ChartClose);
    if (fails) fail(ErrorCode::DiskFull);
  };
  helper(false);
  EXPECT_EQ(location(), locationOf(Step::ChartLine));  // what follows the call is the caller's
  // The failing call comes last because an exception leaves the helper's step in place, where a
  // normal return restores the caller's.
  EXPECT_THROW(helper(true), Failure);
  EXPECT_EQ(location(), locationOf(Step::ChartClose));  // for the failure handler
}

}  // namespace
}  // namespace vox
