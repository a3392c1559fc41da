/*
 * Checks completeName against fixed candidates: the completed name, the rejection flag and how the
 * default directory is joined on.
 */
#include "driver/file_entry.h"

#include <gtest/gtest.h>

namespace vox {
namespace {

// The run limit is eight: SURVEYS1 passes, while QUESTIONS stops the scan at its ninth character
// and comes back as typed. A second dot also rejects but does not stop completion, so
// OLD.SURVEY.ANS still gets the directory.
TEST(CompleteName, WorkedCases) {
  struct Case {
    const char* candidate;
    const char* result;
    bool rejected;
  };
  const Case cases[] = {
      {"SURVEY", "C:\\WC\\SURVEY.ANS", false},
      {"SURVEY.OLD", "C:\\WC\\SURVEY.OLD", false},
      {"D:SURVEY", "D:SURVEY.ANS", false},
      {"\\DATA\\SURVEY", "\\DATA\\SURVEY.ANS", false},
      {"SURVEY.", "C:\\WC\\SURVEY.", false},
      {".\\SURVEY", ".\\SURVEY", false},
      {"SURVEY.ANSWERS", "C:\\WC\\SURVEY.ANSWERS", false},
      {"SURVEYS1", "C:\\WC\\SURVEYS1.ANS", false},
      {"QUESTIONS", "QUESTIONS", true},
      {"C:\\QUESTIONS\\A", "C:\\QUESTIONS\\A", true},
      {"OLD.SURVEY.ANS", "C:\\WC\\OLD.SURVEY.ANS", true},
      {"..\\SURVEY.ANS", "..\\SURVEY.ANS", true},
      {"survey", "C:\\WC\\survey.ANS", false},
      {"A B*?", "C:\\WC\\A B*?.ANS", false},
      {"SURVEY.ANSWERSXY", "SURVEY.ANSWERSXY", true},
  };
  for (const Case& c : cases) {
    CompletedName done = completeName(c.candidate, ".ANS", "C:\\WC\\");
    EXPECT_EQ(done.name, c.result) << c.candidate;
    EXPECT_EQ(done.rejected, c.rejected) << c.candidate;
  }
}

// No separator is added, so a default directory needs its own closing backslash.
TEST(CompleteName, DirectoryPutInFrontUnchanged) {
  EXPECT_EQ(completeName("SURVEY", ".ANS", "").name, "SURVEY.ANS");
  EXPECT_EQ(completeName("SURVEY", ".ANS", "C:\\WC").name, "C:\\WCSURVEY.ANS");
}

}  // namespace
}  // namespace vox
