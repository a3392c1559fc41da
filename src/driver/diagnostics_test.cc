#include "driver/diagnostics.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vox {
namespace {

/// What has arrived at the read end of a pipe so far.
std::string drain(int fd) {
  std::string got;
  char buf[256];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, n);
  return got;
}

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(fds_), 0);
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(DiagnosticsTest, FailuresEveryTimeWarningsOnce) {
  Diagnostics d(fds_[1]);
  d.failure("Error opening C:\\X.ANS.");
  d.warning("drive Q: is not mapped");
  d.warning("drive Q: is not mapped");
  d.warning("another");
  d.failure("Error opening C:\\X.ANS.");
  EXPECT_EQ(drain(fds_[0]),
            "voxtally: Error opening C:\\X.ANS.\n"
            "voxtally: warning: drive Q: is not mapped\n"
            "voxtally: warning: another\n"
            "voxtally: Error opening C:\\X.ANS.\n");
  EXPECT_EQ(d.lines().size(), 4u);
}

// The screen takes each warning once, in order; one it has shown already
// (as the setup menu shows VOXTALLY.BAK's) is not handed to it again.
TEST_F(DiagnosticsTest, TheScreenTakesEachWarningOnce) {
  Diagnostics d(-1);
  d.warning("first");
  d.warning("shown", true);
  d.warning("second");
  d.warning("first");
  EXPECT_EQ(d.takeUnshown(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(d.takeUnshown(), std::vector<std::string>{});
  d.warning("third");
  EXPECT_EQ(d.takeUnshown(), std::vector<std::string>{"third"});
  EXPECT_EQ(d.lines().size(), 4u);  // standard error's lines, each once
}

TEST_F(DiagnosticsTest, NamesComeOutAsUtf8) {
  Diagnostics d(fds_[1]);
  d.failure("Error opening C:\\\x8E.ANS.");  // code page 437 A umlaut
  EXPECT_EQ(drain(fds_[0]), "voxtally: Error opening C:\\\u00C4.ANS.\n");
}

TEST_F(DiagnosticsTest, PipesAreNoTerminal) { EXPECT_FALSE(sameTerminal(fds_[1], fds_[1])); }

}  // namespace
}  // namespace vox
