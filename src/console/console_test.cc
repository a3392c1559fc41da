#include "console/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "console/failure.h"
#include "console/screen.h"

namespace vox {
namespace {

// Runs `body` on a transcript console fed with `input`; returns the
// transcript and the status of a ProgramStop, or -1 when none came.
struct Transcript {
  std::string out;
  int stop = -1;
};
Transcript transcript(const std::string& input, const std::function<void(Console&)>& body) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(in[1]);
  Transcript run;
  {
    std::unique_ptr<Console> console = openTranscriptConsole(in[0], out[1]);
    try {
      body(*console);
    } catch (const ProgramStop& stop) {
      run.stop = stop.status;
    }
  }
  close(out[1]);
  close(in[0]);
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) run.out.append(buf, static_cast<size_t>(n));
  close(out[0]);
  return run;
}

TEST(TranscriptConsole, OutputFollowsTheModel) {
  Transcript r = transcript("", [](Console& c) {
    c.clearScreen();
    c.setColor(11);
    c.writeLine("\xC5 VOXTALLY \xC5");
    c.write(std::string(70, 'a'));
    c.write("0123456789ab");     // does not fit: starts a new line
    c.writeZoned("x");
    c.writeLine("y");
    c.writeLine(std::string(80, 'b'));  // a full row: one line end
    c.write("ctl\x01\x1b\x7f");
  });
  EXPECT_EQ(r.stop, -1);
  EXPECT_EQ(r.out, "┼ VOXTALLY ┼\n" + std::string(70, 'a') + "\n0123456789abx " + "y\n" +
                       std::string(80, 'b') + "\nctl☺←⌂\n");
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST(TranscriptConsole, ReadLineEchoesTheLine) {
  Transcript r = transcript("  SURVEY \r\ncaf\xC3\xA9\xE2\x82\xAC\n\nlast", [](Console& c) {
    EXPECT_EQ(c.readLine("Name? "), "  SURVEY ");
    EXPECT_EQ(c.readLine(""), "caf\x82?");
    EXPECT_EQ(c.readLine("Empty: "), "");
    EXPECT_EQ(c.readLine("> "), "last");  // a last line without its "\n"
    c.write("after");
  });
  EXPECT_EQ(r.out, "Name?   SURVEY \ncafé?\nEmpty: \n> last\nafter\n");
}

TEST(TranscriptConsole, EndOfInputStopsWithStatusOne) {
  Transcript r = transcript("one\n", [](Console& c) {
    c.readLine("A: ");
    c.readLine("B: ");
    c.writeLine("never");
  });
  EXPECT_EQ(r.stop, kExitFailure);
  EXPECT_EQ(r.out, "A: one\nB: \n");
}

TEST(TranscriptConsole, LongLineCutTo255) {
  std::string line(300, 'z');
  Transcript r = transcript(line + "\nnext\n", [](Console& c) {
    EXPECT_EQ(c.readLine(""), std::string(255, 'z'));
    EXPECT_EQ(c.readLine(""), "next");
  });
  EXPECT_EQ(r.out, std::string(80, 'z') + "\n" + std::string(80, 'z') + "\n" +
                       std::string(80, 'z') + "\n" + std::string(15, 'z') + "\nnext\n");
}

TEST(ScreenConsole, ScriptedLinesOnTheModel) {
  Screen screen;
  std::unique_ptr<Console> c = openScreenConsole(screen, {"7", " x "});
  c->setColor(15);
  EXPECT_EQ(c->readLine("Your Choice? "), "7");
  c->setColor(14);
  EXPECT_EQ(c->readLine(""), " x ");
  EXPECT_EQ(screen.rowText(1).substr(0, 14), "Your Choice? 7");
  EXPECT_EQ(screen.cell(1, 14).attr, 15);
  EXPECT_EQ(screen.cell(2, 2).attr, 14);
  EXPECT_EQ(screen.row(), 3);
  try {
    c->readLine("again? ");
    ADD_FAILURE() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.status, kExitFailure);
  }
  EXPECT_THROW(c->setColor(32), Failure);
}

}  // namespace
}  // namespace vox
