#include "driver/diagnostics.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/streams.h"

namespace vox {
namespace {

/// What has arrived at the read end of a pipe so far.
std::string drain(int fd) {
  std::string got;
  char buf[256];
  // The read end is non-blocking, so an emptied pipe makes read return -1 and ends the loop; a
  // blocking read would wait, since the write end is still open.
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
  // Five calls leave four lines, as only the repeated warning is dropped.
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

/// A new pseudo-terminal: its master, and its terminal side opened twice.
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    for (int& fd : side) fd = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    for (int fd : {master, side[0], side[1]})
      if (fd >= 0) ::close(fd);
  }
  bool open() const { return side[0] >= 0 && side[1] >= 0; }
  int master = -1;
  int side[2] = {-1, -1};
};

TEST_F(DiagnosticsTest, TheSameTerminalIsRecognisedAndNothingElse) {
  Pty one, other;
  if (!one.open() || !other.open()) GTEST_SKIP() << "no pseudo-terminals here";
  struct Case {
    const char* what;
    int out, err;
    bool same;
  };
  const Case cases[] = {
      {"one terminal by two descriptors", one.side[0], one.side[1], true},
      {"one descriptor", one.side[0], one.side[0], true},
      {"two terminals", one.side[0], other.side[0], false},
      {"a pipe as standard error", one.side[0], fds_[1], false},
      {"a pipe as the screen", fds_[1], one.side[0], false},
      {"a pipe", fds_[1], fds_[1], false},
  };
  for (const Case& c : cases) EXPECT_EQ(sameTerminal(c.out, c.err), c.same) << c.what;
}

}  // namespace
}  // namespace vox
