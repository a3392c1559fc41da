#include "console/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "base/failure.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace vox {
namespace {

// Runs `body` on a transcript console fed with `input`; returns the
// transcript and the status of a ProgramStop, or -1 when none came.
struct Transcript {
  std::string out;
  int stop = -1;
  StopReason reason = StopReason::Closed;  // of the stop, when one came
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
      run.reason = stop.reason;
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
    c.write("0123456789ab");  // does not fit: starts a new line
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
  EXPECT_EQ(r.reason, StopReason::InputEnded);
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

/// The peak resident size of this process so far, in kB (VmHWM).
long peakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return -1;
}

TEST(TranscriptConsole, HugeLineIsReadInFlatMemory) {
  // 64 MB of one line arrive through a pipe while the console reads them;
  // the console keeps what a line can hold and drops the rest as it comes.
  const long before = peakResidentKb();
  if (before < 0) GTEST_SKIP() << "no /proc/self/status";
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(fcntl(out[1], F_SETFL, O_NONBLOCK), 0);  // the transcript may be lost
  std::thread feeder([fd = in[1]] {
    static const std::string block(64 * 1024, 'x');
    for (int i = 0; i < 1024; ++i)
      if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
    const std::string rest = "\r\nnext\n";
    if (write(fd, rest.data(), rest.size()) < 0) return;
    close(fd);
  });
  {
    std::unique_ptr<Console> console = openTranscriptConsole(in[0], out[1]);
    EXPECT_EQ(console->readLine(""), std::string(255, 'x'));
    EXPECT_EQ(console->readLine(""), "next");
  }
  feeder.join();
  for (int fd : {in[0], out[0], out[1]}) close(fd);
  EXPECT_LT(peakResidentKb() - before, 8 * 1024) << "kB more at the peak";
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
    EXPECT_EQ(stop.reason, StopReason::InputEnded);
  }
  EXPECT_THROW(c->setColor(32), Failure);
}

// The edited line on the model, as readLine draws it.
void typeInto(LineEditor& e, const std::string& text) {
  for (char c : text) e.apply(Key{KeyCode::Char, static_cast<unsigned char>(c)});
}

TEST(LineView, PromptFillingTheRow) {
  // Enter on an empty line right after a full row moves down one row only.
  Screen s;
  s.put(std::string(80, 'p'));
  {
    LineView v(s);
    LineEditor e;
    v.show(e);
    v.finish(e);
  }
  EXPECT_EQ(s.row(), 2);
  EXPECT_EQ(s.column(), 1);
  // Typed text goes to the next row; Enter then leaves no empty row.
  s.put(std::string(80, 'q'));
  LineView v(s);
  LineEditor e;
  typeInto(e, "ab");
  v.show(e);
  EXPECT_EQ(s.rowText(3).substr(0, 3), "ab ");
  EXPECT_EQ(s.column(), 3);
  v.finish(e);
  EXPECT_EQ(s.row(), 4);
  EXPECT_EQ(s.column(), 1);
}

// A line that ends in column 80: below the last row there is no row for
// the cursor, which waits behind column 80 and moves back into the row on
// Left without a scroll; Enter then scrolls once. Above it, the cursor
// waits at the start of the next row.
TEST(LineView, LineEndingInColumn80) {
  struct Case {
    int row;
    const char* prompt;
    std::size_t length;     // of the typed line
    int endRow, endColumn;  // the cursor after the last character
    int finishRow;          // and after Enter, in column 1
    long finishScrolls;
  };
  const Case cases[] = {
      {5, "> ", 78, 6, 1, 6, 0},
      {24, "> ", 78, 24, 81, 24, 1},
      {24, "", 80, 24, 81, 24, 1},  // a name typed at its own row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << ", " << c.length << " typed");
    Screen s;
    s.moveTo(c.row, 1);
    s.put(c.prompt);
    LineView v(s);
    LineEditor e;
    typeInto(e, std::string(c.length, 'x'));
    v.show(e);
    EXPECT_EQ(s.row(), c.endRow);
    EXPECT_EQ(s.column(), c.endColumn);
    e.apply(Key{KeyCode::Left, 0});
    v.show(e);
    EXPECT_EQ(s.row(), c.row);
    EXPECT_EQ(s.column(), 80);
    EXPECT_EQ(s.scrollCount(), 0);
    v.finish(e);
    EXPECT_EQ(s.scrollCount(), c.finishScrolls);
    EXPECT_EQ(s.row(), c.finishRow);
    EXPECT_EQ(s.column(), 1);
    // The line itself, gone up by the scroll.
    EXPECT_EQ(s.rowText(c.row - static_cast<int>(c.finishScrolls)),
              c.prompt + std::string(c.length, 'x'));
  }
}

TEST(LineView, GrowingLineScrollsAndShrinks) {
  Screen s;
  s.clear();
  s.moveTo(24, 1);
  s.put("> ");
  LineView v(s);
  LineEditor e;
  typeInto(e, std::string(100, 'x'));
  v.show(e);
  EXPECT_EQ(s.scrollCount(), 1);
  EXPECT_EQ(s.rowText(23), "> " + std::string(78, 'x'));
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 23);
  e.apply(Key{KeyCode::Home, 0});
  v.show(e);
  EXPECT_EQ(s.row(), 23);  // the line's start went up with the scroll
  EXPECT_EQ(s.column(), 3);
  e.apply(Key{KeyCode::Esc, 0});
  typeInto(e, "ok");
  v.show(e);
  EXPECT_EQ(s.rowText(23), "> ok" + std::string(76, ' '));
  EXPECT_EQ(s.rowText(24), std::string(80, ' '));
  EXPECT_EQ(s.scrollCount(), 1);
}

TEST(LineView, BreakAtTheCursor) {
  Screen s;
  s.put("> ");
  LineView v(s);
  LineEditor e;
  typeInto(e, "abcdefghijkl");
  e.apply(Key{KeyCode::Home, 0});
  e.apply(Key{KeyCode::Right, 0});
  v.show(e);
  v.breakOff(e, "*Break*");
  EXPECT_EQ(s.rowText(1).substr(0, 16), "> a*Break*ijkl  ");
}

// The interactive console on a pseudo-terminal, its keyboard the master side.
TEST(TerminalConsole, KeysTypedAheadWaitForTheNextLine) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  // Both lines arrive before the first is read, as when typed fast or pasted.
  const std::string typed = "one\rtwo\r";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  // Should "two" be lost, a line comes late so the test ends rather than hangs.
  std::promise<void> done;
  std::thread late([&master, finished = done.get_future()] {
    if (finished.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) {
      EXPECT_EQ(write(master, "lost\r", 5), 5);
    }
  });
  {
    std::unique_ptr<Console> console = openTerminalConsole(slave, slave, false);
    EXPECT_EQ(console->readLine("> "), "one");
    EXPECT_EQ(console->readLine("> "), "two");
  }
  done.set_value();
  late.join();
  close(slave);
  close(master);
}

}  // namespace
}  // namespace vox
