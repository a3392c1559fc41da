#include "files/file_name.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "base/failure.h"
#include "tests/support/failure_code.h"
#include "tests/support/scratch_dir.h"

namespace vox {
namespace {

/// The code hostPath(name) fails with, or 0.
int failureCode(std::string_view name) {
  return voxtest::failureCode([&] { hostPath(name); });
}

TEST(NormalizeDosName, ShortNameForms) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ABCDEFGHIJ", "ABCDEFGH.IJ"},
      {"REPORT.TEXT", "REPORT.TEX"},
      {"c:\\wc\\survey.ans", "C:\\WC\\SURVEY.ANS"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGH.IJK"},
      {"LONGBASENAME.TXT", "LONGBASE.TXT"},
      {"directory\\x", "DIRECTOR.Y\\X"},
      {"readme.", "README"},
      {"..\\.\\a", "..\\.\\A"},
      {"C:", "C:"},
      {"\\", "\\"},
      {"my file", "MY FILE"},
      {"\x82t\xe9.a", "\x82T\xe9.A"},  // only ASCII letters change case
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, normalizeDosName(c.in)) << c.in;
}

TEST(NormalizeDosName, BadNames) {
  const char* bad[] = {
      "A\001B",   "A\x7f",    "A\tB",
      "A\"B",     "A+B",      "A,B",
      "A;B",      "A<B",      "A=B",
      "A>B",      "A[B",      "A]B",
      "A|B",      "A*B",      "A?B",
      "A/B",      "..\\/etc", "AB:C",
      "1:X",      ":X",       "C::X",
      "C:\\A:B",  "A.B.C",    "DIR.X.Y\\F",
      ".PROFILE", "...",      "C:\\WC\\.HIDDEN",
  };
  for (const char* name : bad)
    EXPECT_EQ(64, voxtest::failureCode([&] { normalizeDosName(name); })) << name;
  EXPECT_EQ(52, voxtest::failureCode([] { normalizeDosName(""); })) << "the empty name";
}

TEST(NormalizeDosName, PathLengthLimit) {
  std::string name = "C:";
  for (int i = 0; i < 13; ++i) name += "\\ABCDEFGH";
  name += "\\ABCDEF.HI";
  ASSERT_EQ(kMaxDosPath, name.size());
  EXPECT_EQ(name, normalizeDosName(name));
  EXPECT_THROW(normalizeDosName(name + "\\A"), Failure);
  // Length counts after the short-name rules: a long component shrinks.
  EXPECT_EQ("AAAAAAAA.IJK", normalizeDosName(std::string(200, 'A').replace(8, 3, "IJK")));
}

// A temporary directory tree, mapped as drive C and made the current
// directory for the length of a test.
class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    oldCwd_ = cwd;
    ASSERT_EQ(0, chdir(root_.c_str()));
    setenv("VOXTALLY_DRIVE_C", root_.c_str(), 1);
    unsetenv("VOXTALLY_DRIVE_D");
    unsetenv("VOXTALLY_DRIVE_d");
    unsetenv("VOXTALLY_DRIVE_Q");
    unsetenv("VOXTALLY_DRIVE_q");
    mkdir("wc");
    touch("wc/survey.ans");
  }
  void TearDown() override {
    ASSERT_EQ(0, chdir(oldCwd_.c_str()));
    unsetenv("VOXTALLY_DRIVE_C");
    unsetenv("VOXTALLY_DRIVE_q");
  }
  void mkdir(const std::string& rel) { ASSERT_EQ(0, ::mkdir((root_ + "/" + rel).c_str(), 0755)); }
  void touch(const std::string& rel) { std::ofstream(root_ + "/" + rel) << "x"; }
  std::string at(const std::string& rel) { return root_ + "/" + rel; }

  voxtest::TempDir scratch_;
  const std::string root_ = scratch_.path();
  std::string oldCwd_;
};

TEST_F(HostPathTest, FindsEntriesIgnoringCase) {
  EXPECT_EQ(at("wc/survey.ans"), hostPath("C:\\WC\\SURVEY.ANS"));
  EXPECT_EQ(at("wc/survey.ans"), hostPath("c:\\wc\\Survey.Ans"));
  EXPECT_EQ("wc/survey.ans", hostPath("WC\\SURVEY.ANS"));
  EXPECT_EQ(at("wc/survey.ans"), hostPath("C:\\WC\\..\\WC\\.\\SURVEY.ANS"));
}

TEST_F(HostPathTest, ExactSpellingWinsThenFirstInByteOrder) {
  touch("wc/DATA.TXT");
  touch("wc/data.txt");
  EXPECT_EQ(at("wc/DATA.TXT"), hostPath("C:\\WC\\data.txt"));
  touch("wc/notes.txt");
  touch("wc/Notes.txt");
  EXPECT_EQ(at("wc/Notes.txt"), hostPath("C:\\WC\\NOTES.TXT"));
}

TEST_F(HostPathTest, DirectoryComponentsMustBeDirectories) {
  touch("Out");  // a file spelled like the directory, listed first
  mkdir("out");
  EXPECT_EQ(at("out/NEW.SCR"), hostPath("C:\\OUT\\new.scr"));
  EXPECT_EQ(76, failureCode("C:\\WC\\SURVEY.ANS\\X"));
}

TEST_F(HostPathTest, MissingFileGetsCapitalName) {
  EXPECT_EQ(at("wc/REPORT.SCR"), hostPath("c:\\wc\\report.screen"));
  EXPECT_EQ(at("wc/ABCDEFGH.IJ"), hostPath("C:\\WC\\abcdefghij"));
  EXPECT_EQ("VOXTALLY.CFG", hostPath("voxtally.cfg"));
}

TEST_F(HostPathTest, NamesAreFoundAndMadeInUtf8) {
  mkdir("d\xc3\xa9j\xc3\xa0");  // déjà
  touch("d\xc3\xa9j\xc3\xa0/\xc3\xa9X.ANS");
  // Code page 437: 0x82 é, 0x85 à, 0x81 ü, 0x90 É.
  EXPECT_EQ(at("d\xc3\xa9j\xc3\xa0/\xc3\xa9X.ANS"), hostPath("C:\\D\x82J\x85\\\x82x.ans"));
  EXPECT_EQ(at("d\xc3\xa9j\xc3\xa0/\xc3\xbcR.TXT"), hostPath("C:\\d\x82j\x85\\\x81r.txt"));
  // Only a to z are matched ignoring case: É is not é.
  EXPECT_EQ(at("d\xc3\xa9j\xc3\xa0/\xc3\x89X.ANS"), hostPath("C:\\D\x82J\x85\\\x90X.ANS"));
  // An entry that is not UTF-8 matches no name.
  touch("wc/\x81R.TXT");
  EXPECT_EQ(at("wc/\xc3\xbcR.TXT"), hostPath("C:\\WC\\\x81R.TXT"));
}

TEST_F(HostPathTest, DirectoriesAndRoots) {
  EXPECT_EQ(at("wc"), hostPath("C:\\WC\\"));
  EXPECT_EQ(root_, hostPath("C:\\"));
  EXPECT_EQ(root_ + "/wc",
            hostPath("C:WC"));  // drive without "\" starts at its root
  EXPECT_EQ("/", hostPath("\\"));
  EXPECT_EQ("..", hostPath(".."));
}

TEST_F(HostPathTest, Failures) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"C:\\NOSUCH\\SURVEY.ANS", 76},
      {"NOSUCH\\X", 76},
      {"C:\\WC\\\\SURVEY.ANS", 76},
      {"C:\\..\\X", 76},  // no climbing out of a drive
      {"C:\\WC\\..\\..\\X", 76},
      {"\\..\\X", 76},
      {"D:X", 68},
      {"D:", 68},
      {"D:\\X", 76},
      {"C:\\A/B", 64},
      {"", 52},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, failureCode(c.name)) << c.name;
}

TEST_F(HostPathTest, DriveMappings) {
  setenv("VOXTALLY_DRIVE_q", at("wc").c_str(), 1);
  EXPECT_EQ(at("wc/survey.ans"), hostPath("Q:\\SURVEY.ANS"));
  // The first and last letters, in either case on either side.
  setenv("VOXTALLY_DRIVE_Z", at("wc").c_str(), 1);
  setenv("VOXTALLY_DRIVE_a", at("wc").c_str(), 1);
  EXPECT_EQ(at("wc/survey.ans"), hostPath("z:\\SURVEY.ANS"));
  EXPECT_EQ(at("wc/survey.ans"), hostPath("A:\\SURVEY.ANS"));
  unsetenv("VOXTALLY_DRIVE_Z");
  unsetenv("VOXTALLY_DRIVE_a");
  setenv("VOXTALLY_DRIVE_D", "", 1);  // an empty mapping maps nothing
  EXPECT_EQ(68, failureCode("D:X"));
  setenv("VOXTALLY_DRIVE_D", at("gone").c_str(), 1);
  EXPECT_EQ(76, failureCode("D:\\X"));
  EXPECT_EQ(76, failureCode("D:X"));
  unsetenv("VOXTALLY_DRIVE_D");
}

TEST_F(HostPathTest, FailuresSayWhatIsMissing) {
  auto detail = [](const char* name) { return voxtest::failureDetail([&] { hostPath(name); }); };
  // The directory that is not there, by its host path; a drive without a
  // variable, by the variable to set.
  EXPECT_EQ(detail("C:\\WC\\NOSUCH\\SURVEY.ANS"), at("wc/NOSUCH") + ": No such file or directory");
  EXPECT_EQ(detail("C:\\WC\\SURVEY.ANS\\X"), at("wc/survey.ans") + ": Not a directory");
  EXPECT_EQ(detail("d:\\WC\\X.ANS"), "Drive D: is not mapped: VOXTALLY_DRIVE_D is not set");
  EXPECT_EQ(detail("Z:X"), "Drive Z: is not mapped: VOXTALLY_DRIVE_Z is not set");
  setenv("VOXTALLY_DRIVE_D", "", 1);  // set to nothing, as from an unset shell variable
  EXPECT_EQ(detail("D:\\X"), "Drive D: is not mapped: VOXTALLY_DRIVE_D is empty");
  setenv("VOXTALLY_DRIVE_D", at("gone").c_str(), 1);
  EXPECT_EQ(detail("D:\\X"), at("gone") + ": No such file or directory");
  setenv("VOXTALLY_DRIVE_D", at("wc/survey.ans").c_str(), 1);
  EXPECT_EQ(detail("D:\\X"), at("wc/survey.ans") + ": Not a directory");
  unsetenv("VOXTALLY_DRIVE_D");
}

}  // namespace
}  // namespace vox
