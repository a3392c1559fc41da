#include "files/text_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "tests/support/failure_code.h"
#include "tests/support/line_model.h"
#include "tests/support/scratch_dir.h"

namespace vox {
namespace {

/// The error code that `step` fails with, or 0 when it succeeds.
int codeOf(const std::function<void()>& step) { return voxtest::failureCode(step); }

std::string show(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

class TextFileTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("VOXTALLY_DRIVE_C"); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string put(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }
  std::string contents(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  /// Every line of a file holding `bytes`, then checks that the reader is at
  /// its end and that one more line fails with 62.
  std::vector<std::string> linesOf(const std::string& bytes) {
    TextReader reader = TextReader::openHost(put("in.txt", bytes));
    std::vector<std::string> lines;
    std::string line;
    while (!reader.atEnd() && lines.size() < 100) {
      reader.readLine(line);
      lines.push_back(line);
    }
    EXPECT_EQ(62, codeOf([&] { reader.readLine(line); })) << show(bytes);
    // The view of each line is the same line.
    TextReader again = TextReader::openHost(path("in.txt"));
    std::vector<std::string> viewed;
    while (!again.atEnd() && viewed.size() < 100) viewed.emplace_back(again.readLineView());
    EXPECT_EQ(lines, viewed) << show(bytes);
    EXPECT_EQ(62, codeOf([&] { again.readLineView(); })) << show(bytes);
    // So are the lines read by runs, with the buffer's edges anywhere.
    const std::size_t most = bytes.size() <= 64 ? bytes.size() + 1 : 0;
    for (std::size_t limit = 1; limit <= most; ++limit)
      EXPECT_EQ(lines, runLines(path("in.txt"), limit)) << show(bytes) << ", reads of " << limit;
    EXPECT_EQ(lines, runLines(path("in.txt"), 1 << 20)) << show(bytes);
    // The same bytes in memory read the same, by lines and by runs.
    TextReader inMemory = TextReader::fromBytes(bytes);
    std::vector<std::string> fromMemory;
    while (!inMemory.atEnd() && fromMemory.size() < 100) fromMemory.push_back(inMemory.readLine());
    EXPECT_EQ(lines, fromMemory) << show(bytes);
    EXPECT_EQ(62, codeOf([&] { inMemory.readLine(); })) << show(bytes);
    for (std::size_t limit = 1; limit <= most; ++limit)
      EXPECT_EQ(lines, runLines(TextReader::fromBytes(bytes), limit))
          << show(bytes) << ", reads of " << limit << " from memory";
    EXPECT_EQ(lines, voxtest::modelLines(bytes)) << show(bytes);
    return lines;
  }
  /// Every line of the file at `hostPath`, by runs where the reader has
  /// them and by readLine elsewhere, reading `limit` bytes at a time.
  static std::vector<std::string> runLines(const std::string& hostPath, std::size_t limit,
                                           std::size_t* byRuns = nullptr) {
    return runLines(TextReader::openHost(hostPath), limit, byRuns);
  }
  /// The same from `reader`.
  static std::vector<std::string> runLines(TextReader reader, std::size_t limit,
                                           std::size_t* byRuns = nullptr) {
    reader.limitReads(limit);
    std::vector<std::string> lines;
    while (!reader.atEnd() && lines.size() < 100000) {
      const LineRun run = reader.readLineRun();
      if (run.count == 0) {
        lines.push_back(reader.readLine());
        continue;
      }
      std::uint32_t from = run.start;
      for (std::size_t i = 0; i < run.count; ++i) {
        lines.emplace_back(run.line(from, run.starts[i]));
        from = run.starts[i];
      }
      if (byRuns) *byRuns += run.count;
    }
    EXPECT_EQ(62, codeOf([&] { reader.readLine(); }));
    EXPECT_EQ(0u, reader.readLineRun().count);
    return lines;
  }
  voxtest::TempDir scratch_;
  const std::string dir_ = scratch_.path();
};

using Lines = std::vector<std::string>;

TEST_F(TextFileTest, LineEnds) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      // The first line ends at CR: so does every line.
      {"A\r\nB", {"A", "B"}},
      {"A\rB\r\n", {"A", "B"}},
      {"X\r\nA\nB\n", {"X", "A\nB\n"}},          // LF alone does not end a line
      {"X\rA\n\rB\r\nD", {"X", "A\n\rB", "D"}},  // nor does a CR right after such a LF
      {"X\r\nA\nB\rC", {"X", "A\nB", "C"}},
      {"A\r\r\nB\r\n", {"A", "", "B"}},
      {"\r\n\r\n", {"", ""}},
      {"", {}},
      {"A\x00"
       "B\r\n"s,
       {"AB"}},
      {"\x00"s, {""}},
      {"A\r\x00\nB"s, {"A", "\nB"}},  // the NUL keeps the LF from following the CR
      {"A\r\n\x1a"
       "B\r\n",
       {"A"}},
      {"A\x1a\r\nB", {"A"}},
      {"\x1a"
       "A",
       {}},
      // The first line ends at LF: so does every line, with a CR right
      // before the LF going with it; any other CR stays in the line.
      {"A\nB\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},
      {"\n\n", {"", ""}},
      {"A\nB\r\nC\rD\n", {"A", "B", "C\rD"}},
      {"A\n\rB\r\nD", {"A", "\rB", "D"}},
      {"A\n\r\r\n\r", {"A", "\r", "\r"}},
      {"A\nB\r\x00\nC"s, {"A", "B\r", "C"}},  // the NUL keeps the CR from the LF
      {"A\n\x00\r\nB"s, {"A", "", "B"}},
      {"\x00\nA"s, {"", "A"}},
      {"A\nB\x1a\r\n", {"A", "B"}},
      {"AB\x1a\nC\r\n", {"AB"}},  // a LF after the 1A decides nothing
      {"AB\x1a\rC\nD\n", {"AB"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, linesOf(c.bytes)) << show(c.bytes);
}

TEST_F(TextFileTest, LinesAcrossReadBlocks) {
  // The reader fills its buffer a block at a time; NULs fill the first
  // block without adding to the line, so the line ends fall on its edge.
  const std::size_t block = TextReader::kReadBlock;
  std::string crLf = "A" + std::string(block - 2, '\0') + "\r\nB";  // CR last, LF first
  EXPECT_EQ((Lines{"A", "B"}), linesOf(crLf));
  std::string lfCr = "\r" + std::string(block - 2, '\0') + "\n\rB\r\n";  // LF last, CR first
  EXPECT_EQ((Lines{"", "\n\rB"}), linesOf(lfCr));
  std::string eof = "A\r\n" + std::string(block, '\0') + "\x1a" + "B";
  EXPECT_EQ((Lines{"A", ""}), linesOf(eof));
  // LF line ends: a CR LF across the edge, a CR last in the block that
  // stays in its line, a CR right before the end mark.
  const std::string nuls(block - 4, '\0');
  EXPECT_EQ((Lines{"A", "B", "C"}), linesOf("A\n" + nuls + "B\r\nC"));
  EXPECT_EQ((Lines{"A", "B\rC"}), linesOf("A\n" + nuls + "B\rC\n"));
  EXPECT_EQ((Lines{"A", "B\r"}), linesOf("A\n" + nuls + "B\r\x1a\n"));
  // The first line end only in the second block.
  EXPECT_EQ((Lines{"A", "B"}), linesOf("A" + std::string(block, '\0') + "\nB\r\n"));
  EXPECT_EQ((Lines{"A", "B\nC"}), linesOf("A" + std::string(block, '\0') + "\r\nB\nC"));
}

TEST_F(TextFileTest, LfAloneInAFileOfCrLineEnds) {
  // The kind of line ends, and the line of the first LF alone when the
  // file's lines end at CR, with the buffer's edges anywhere.
  struct Case {
    const char* name;
    std::string bytes;
    bool lfEnds;
    std::uint64_t lfAloneLine;
  };
  const Case cases[] = {
      {"CR LF lines", "A\r\nB\r\n", false, 0},
      {"LF lines", "A\nB\n", true, 0},
      {"LF lines then CR LF", "A\nB\r\n", true, 0},
      {"a block of LF lines appended", "A\r\nB\r\nC\nD\n", false, 3},
      {"an empty LF line", "A\r\n\nB", false, 2},
      {"CR alone, then LF alone", "A\rB\r\nC\n", false, 3},
      {"a NUL between CR and LF", std::string("A\r\0\nB", 5), false, 2},
      {"a LF after the end mark", "A\r\nB\x1a\nC", false, 0},
      {"no line end", "AB", false, 0},
      {"empty", "", false, 0},
  };
  for (const Case& c : cases) {
    for (std::size_t limit = 1; limit <= c.bytes.size() + 1; ++limit) {
      TextReader reader = TextReader::fromBytes(c.bytes);
      reader.limitReads(limit);
      while (!reader.atEnd()) reader.readLine();
      EXPECT_EQ(reader.lfLineEnds(), c.lfEnds) << c.name << ", reads of " << limit;
      EXPECT_EQ(reader.lfAloneLine(), c.lfAloneLine) << c.name << ", reads of " << limit;
    }
  }
  // Only what has been read counts: the LF alone in line 3 is told once
  // line 3 has been read, whatever the buffer already holds.
  TextReader reader = TextReader::openHost(put("le.txt", "A\r\nB\r\nC\nD\n"));
  reader.readLine();
  reader.readLine();
  EXPECT_EQ(reader.lfAloneLine(), 0u);
  reader.readLine();
  EXPECT_EQ(reader.lfAloneLine(), 3u);
  // Line numbers count the CRs of every block before.
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "     1:    [A] - an answer\r\n";
  TextReader bigReader = TextReader::openHost(put("big.txt", big + "Linux\nmade\n"));
  while (!bigReader.atEnd())
    if (bigReader.readLineRun().count == 0) bigReader.readLine();
  EXPECT_EQ(bigReader.lfAloneLine(), 5001u);
}

TEST_F(TextFileTest, EndMarkAndWhatFollowsIt) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<EndMark> mark;
  };
  const std::string tail(200000, 'x');
  const Case cases[] = {
      {"no end mark", "A\r\n", std::nullopt},
      {"an end mark last", "A\r\n\x1a", EndMark{3, 0, false}},
      {"line ends, NULs and end marks after it", std::string("A\r\n\x1a\r\n\0\x1a\n", 9),
       EndMark{3, 5, false}},
      {"a letter after it", "A\r\n\x1a\r\nB", EndMark{3, 3, true}},
      {"only an end mark", "\x1a", EndMark{0, 0, false}},
      {"a long text after it", "A\nB\x1a" + tail, EndMark{3, tail.size(), true}},
  };
  auto same = [](const std::optional<EndMark>& a, const std::optional<EndMark>& b) {
    if (!a || !b) return !a && !b;
    return a->offset == b->offset && a->after == b->after && a->text == b->text;
  };
  for (const Case& c : cases) {
    TextReader fromFile = TextReader::openHost(put("mark.txt", c.bytes));
    while (!fromFile.atEnd()) fromFile.readLine();
    EXPECT_TRUE(same(fromFile.endMark(), c.mark)) << c.name;
    EXPECT_TRUE(same(fromFile.endMark(), c.mark)) << c.name << ", asked again";
    for (std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      TextReader inMemory = TextReader::fromBytes(c.bytes);
      inMemory.limitReads(limit);
      while (!inMemory.atEnd()) inMemory.readLine();
      EXPECT_TRUE(same(inMemory.endMark(), c.mark)) << c.name << ", reads of " << limit;
    }
  }
}

TEST_F(TextFileTest, ViewsAgreeWithCopiedLines) {
  // Random mixes of the bytes that matter, over several read blocks.
  const char alphabet[] = {'A', 'B', '\r', '\n', '\0', ' '};
  unsigned seed = 12345;
  for (int round = 0; round < 40; ++round) {
    // Half the files start with a line ended by CR, half with one by LF.
    std::string bytes = round % 2 ? "A\n" : "A\r\n";
    std::size_t size = (round % 4 == 0) ? 200000 : 300;
    for (std::size_t i = 0; i < size; ++i) {
      seed = seed * 1103515245 + 12345;
      bytes += alphabet[(seed >> 16) % sizeof alphabet];
    }
    if (round % 5 == 0) bytes += '\x1a';
    const std::string name = put("mix.txt", bytes);
    Lines exact;
    TextReader copied = TextReader::openHost(put("mix.txt", bytes));
    TextReader viewed = TextReader::openHost(path("mix.txt"));
    std::string line;
    while (!copied.atEnd()) {
      ASSERT_FALSE(viewed.atEnd());
      copied.readLine(line);
      ASSERT_EQ(line, viewed.readLineView()) << round;
      exact.push_back(line);
    }
    EXPECT_TRUE(viewed.atEnd());
    ASSERT_EQ(exact, voxtest::modelLines(bytes)) << round;
    for (std::size_t limit :
         {std::size_t{1} << 20, std::size_t{7}, std::size_t{100}, std::size_t{4099}})
      ASSERT_EQ(exact, runLines(name, limit)) << round << ", reads of " << limit;
  }
}

TEST_F(TextFileTest, LineRunsHandOutTheOrdinaryLines) {
  // Only the line with the NUL, the one with a LF before its CR and the
  // last one (no CR) need readLine; with short reads, the lines across the
  // buffer's edges need it too.
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "     1:    [A] - ordinary\r\n";
  bytes += std::string("NUL\0\r\nLF\n\r\r\nlast", 16);
  std::size_t byRuns = 0;
  Lines lines = runLines(put("runs.txt", bytes), 1 << 20, &byRuns);
  ASSERT_EQ(1003u, lines.size());
  EXPECT_EQ(1000u, byRuns);
  EXPECT_EQ("LF\n\r", lines[1001]);
  byRuns = 0;
  EXPECT_EQ(lines, runLines(path("runs.txt"), 512, &byRuns));
  EXPECT_GT(byRuns, 900u);
  // Reads from memory are cut as short: no line lies whole in 16 bytes.
  byRuns = 0;
  EXPECT_EQ(lines, runLines(TextReader::fromBytes(bytes), 16, &byRuns));
  EXPECT_EQ(0u, byRuns);
  // With LF line ends the same, a CR that stays in its line taking the
  // place of the LF before a CR.
  std::string lf;
  for (int i = 0; i < 1000; ++i)
    lf += i % 2 ? "     1:    [A] - dos\r\n" : "     1:    [A] - ordinary\n";
  lf += std::string("NUL\0\nCR\rX\nlast", 15);
  byRuns = 0;
  lines = runLines(put("runs.txt", lf), 1 << 20, &byRuns);
  ASSERT_EQ(1003u, lines.size());
  EXPECT_EQ(1000u, byRuns);
  EXPECT_EQ("     1:    [A] - dos", lines[1]);
  EXPECT_EQ("CR\rX", lines[1001]);
  byRuns = 0;
  EXPECT_EQ(lines, runLines(path("runs.txt"), 512, &byRuns));
  EXPECT_GT(byRuns, 900u);
}

TEST_F(TextFileTest, LongLinesAreCut) {
  std::string longLine(100000, 'x');
  Lines lines = linesOf(longLine + "\r\nNEXT\r\n" + longLine);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(std::string(kMaxText, 'x'), lines[0]);
  EXPECT_EQ("NEXT", lines[1]);
  EXPECT_EQ(kMaxText, lines[2].size());
}

TEST_F(TextFileTest, ReadNumber) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    std::vector<float> numbers;
    const char* rest;  // the line after the numbers, or null for the end
  } cases[] = {
      {" 14 \r\nNEXT\r\n", {14}, "NEXT"},
      {"abc\r\nNEXT", {0}, "NEXT"},
      {"\r\nNEXT", {0}, "NEXT"},
      {" 14 x\r\n", {14}, "x"},
      {"1,2\r\n", {1, 2}, nullptr},
      {"3 , -4.5 7", {3, -4.5f, 7}, nullptr},
      {"2.5%\r\nN", {0}, "N"},
      {"&H10\rN", {16}, "N"},
      {"\r\n1\n2\r\nN", {0, 12}, "N"},    // the LF stays in the field and is ignored there
      {"\r\n1\n\r2\r\nN", {0, 12}, "N"},  // a CR after it is passed over
      {"\x00"
       "1\x00"
       "5\r\nN"s,
       {15},
       "N"},
      {"7\x1a"
       "8",
       {7},
       nullptr},
      // LF line ends (the first line is empty): a LF or a CR LF ends the
      // field and is taken; a CR elsewhere stays in the field, where the
      // number rules ignore it, or after the field stays for the next read.
      {"\n 14 \nNEXT\n", {0, 14}, "NEXT"},
      {"\n 14 \r\nNEXT\r\n", {0, 14}, "NEXT"},
      {"\n1\r2\nN", {0, 12}, "N"},
      {"\n7 \rX\n", {0, 7}, "\rX"},
      {"\n7,8\r\n", {0, 7, 8}, nullptr},
      {"\n7\r", {0, 7}, nullptr},
      {"\n\r\nN", {0, 0}, "N"},
  };
  for (const Case& c : cases) {
    // With the buffer's edges anywhere.
    for (std::size_t limit = 1; limit <= c.bytes.size() + 1; ++limit) {
      TextReader reader = TextReader::fromBytes(c.bytes);
      reader.limitReads(limit);
      for (float want : c.numbers)
        EXPECT_EQ(want, reader.readNumber()) << show(c.bytes) << ", reads of " << limit;
      if (c.rest)
        EXPECT_EQ(c.rest, reader.readLine()) << show(c.bytes) << ", reads of " << limit;
      else
        EXPECT_TRUE(reader.atEnd()) << show(c.bytes) << ", reads of " << limit;
    }
  }
}

TEST_F(TextFileTest, ReadNumberFailures) {
  struct Case {
    const char* bytes;
    int code;
  } cases[] = {{"", 62}, {"   ", 62}, {"1E39\r\n", 6}, {"1E400\r\n", 6}};
  for (const Case& c : cases) {
    TextReader reader = TextReader::openHost(put("n.txt", c.bytes));
    EXPECT_EQ(c.code, codeOf([&] { reader.readNumber(); })) << c.bytes;
  }
}

TEST_F(TextFileTest, ClosedReader) {
  TextReader reader = TextReader::openHost(put("a.txt", "A\r\n"));
  reader.close();
  reader.close();
  EXPECT_EQ(52, codeOf([&] { reader.readLine(); }));
  EXPECT_EQ(52, codeOf([&] { reader.atEnd(); }));
  TextReader moved = TextReader::openHost(put("b.txt", "B\r\n"));
  reader = std::move(moved);
  EXPECT_EQ("B", reader.readLine());
  EXPECT_EQ(52, codeOf([&] { moved.readLine(); }));
  // A reader of bytes in memory closes, and is handed over, alike.
  TextReader inMemory = TextReader::fromBytes("C\r\nD\r\n");
  reader = std::move(inMemory);
  EXPECT_EQ(52, codeOf([&] { inMemory.atEnd(); }));
  EXPECT_EQ("C", reader.readLine());
  reader.close();
  EXPECT_EQ(52, codeOf([&] { reader.readLineView(); }));
  EXPECT_EQ(0u, TextReader::fromBytes("E").fileId().index);
}

TEST_F(TextFileTest, OpenFailures) {
  put("file.txt", "x");
  mkdir(path("sub").c_str(), 0755);
  setenv("VOXTALLY_DRIVE_C", dir_.c_str(), 1);
  unsetenv("VOXTALLY_DRIVE_Q");
  unsetenv("VOXTALLY_DRIVE_q");
  const std::string kNoEntry = ": No such file or directory";
  struct Case {
    const char* what;
    std::function<void()> step;
    int code;
    std::string detail;  // the host path and the host's text, or the program's reason
  } cases[] = {
      {"missing file", [&] { TextReader::openHost(path("none.txt")); }, 53,
       path("none.txt") + kNoEntry},
      {"missing directory", [&] { TextReader::openHost(path("none/x.txt")); }, 76,
       path("none/x.txt") + kNoEntry},
      {"missing DOS directory", [&] { TextReader r("C:\\NONE\\X.TXT"); }, 76,
       path("NONE") + kNoEntry},
      {"file as directory", [&] { TextReader::openHost(path("file.txt/x")); }, 76,
       path("file.txt/x") + ": Not a directory"},
      {"directory", [&] { TextReader::openHost(path("sub")); }, 75,
       path("sub") + ": Is a directory"},
      {"empty name", [&] { TextReader r(""); }, 52, ""},
      {"bad name", [&] { TextReader r("A+B.TXT"); }, 64, "DOS names do not take the character +"},
      {"write, missing directory", [&] { TextWriter::createHost(path("none/x.txt")); }, 76,
       path("none/x.txt") + kNoEntry},
      {"write, missing DOS directory", [&] { TextWriter w("C:\\NONE\\X.TXT"); }, 76,
       path("NONE") + kNoEntry},
      {"write, directory", [&] { TextWriter::createHost(path("sub")); }, 75,
       path("sub") + ": Is a directory"},
      {"write, unmapped drive", [&] { TextWriter w("Q:X.TXT"); }, 68,
       "Drive Q: is not mapped: VOXTALLY_DRIVE_Q is not set"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.code, codeOf(c.step)) << c.what;
    EXPECT_EQ(c.detail, voxtest::failureDetail(c.step)) << c.what;
  }
}

/// The code that `step` fails with when run without root's privileges: as
/// is when not root, else in a child process that has become "nobody".
int unprivilegedCodeOf(const std::function<void()>& step) {
  if (geteuid() != 0) return codeOf(step);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    _exit(codeOf(step));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TextFileTest, PermissionFailures) {
  chmod(dir_.c_str(), 0755);
  put("locked.txt", "secret");
  chmod(path("locked.txt").c_str(), 0);
  EXPECT_EQ(75, unprivilegedCodeOf([&] { TextReader::openHost(path("locked.txt")); }));
  put("ro.txt", "keep");
  chmod(path("ro.txt").c_str(), 0444);
  EXPECT_EQ(75, unprivilegedCodeOf([&] { TextWriter::createHost(path("ro.txt")); }));
  EXPECT_EQ("keep", contents("ro.txt"));
}

TEST_F(TextFileTest, NoFileHandlesLeft) {
#if defined(VOXTALLY_SANITIZED)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  // In a child whose descriptor limit leaves no handle free: creating a
  // file fails with 67, opening one for reading with 53.
  put("in.txt", "x");
  auto codeWithoutHandles = [&](const std::function<void()>& step) {
    pid_t pid = fork();
    if (pid == 0) {
      rlimit none{3, 3};  // stdin, stdout and stderr only
      if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(255);
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      _exit(codeOf(step));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(67, codeWithoutHandles([&] { TextWriter::createHost(path("out.txt")); }));
  EXPECT_EQ(53, codeWithoutHandles([&] { TextReader::openHost(path("in.txt")); }));
}

TEST_F(TextFileTest, DosNames) {
  mkdir(path("wc").c_str(), 0755);
  put("wc/survey.ans", "Q\r\n");
  setenv("VOXTALLY_DRIVE_C", dir_.c_str(), 1);
  EXPECT_EQ("Q", TextReader("C:\\WC\\SURVEY.ANS").readLine());
  TextWriter writer("c:\\wc\\report.text");
  writer.writeLine("R");
  writer.close();
  EXPECT_EQ("R\r\n", contents("wc/REPORT.TEX"));
}

TEST_F(TextFileTest, ReplacedFileEmptiesAtFirstFlush) {
  put("out.txt", std::string(1000, 'o'));
  TextWriter::createHost(path("out.txt")).close();
  EXPECT_EQ("", contents("out.txt"));

  put("out.txt", std::string(1000, 'o'));
  TextWriter writer = TextWriter::createHost(path("out.txt"));
  writer.write(std::string(511, 'a'));
  EXPECT_EQ(1000u, contents("out.txt").size()) << "nothing written before the buffer fills";
  writer.write("bc");
  EXPECT_EQ(std::string(511, 'a') + "b", contents("out.txt"));
  writer.writeLine("");
  writer.close();
  EXPECT_EQ(std::string(511, 'a') + "bc\r\n", contents("out.txt"));
  writer.close();
  EXPECT_EQ(52, codeOf([&] { writer.write("x"); }));
}

TEST_F(TextFileTest, LongLineWrittenWhole) {
  std::string text(300, 'L');
  {
    TextWriter writer = TextWriter::createHost(path("long.txt"));
    writer.writeLine(text);
  }  // the destructor writes out the buffer
  EXPECT_EQ(text + "\r\n", contents("long.txt"));
  EXPECT_EQ((Lines{text}), linesOf(contents("long.txt")));
}

// A block of a buffer or more goes to the file whole, in order with the
// bytes before it.
TEST_F(TextFileTest, BlocksGoStraightToTheFile) {
  TextWriter writer = TextWriter::createHost(path("blocks.txt"));
  const std::string block(5000, 'B');
  writer.write(block);
  EXPECT_EQ(block, contents("blocks.txt")) << "an empty buffer: the block at once";
  writer.write("ab");
  writer.write(block);
  EXPECT_EQ(block + "ab" + block, contents("blocks.txt")) << "the buffer filled, then the rest";
  writer.close();
}

TEST_F(TextFileTest, FullDisk) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TextWriter writer = TextWriter::createHost("/dev/full");
  writer.write(std::string(511, 'x'));
  try {
    writer.write("yz");
    ADD_FAILURE() << "the write that fills the buffer fails";
  } catch (const Failure& failure) {
    EXPECT_EQ(61, failure.code());
    EXPECT_EQ("/dev/full: No space left on device", failure.detail());  // the host's reason
  }
  EXPECT_EQ(52, codeOf([&] { writer.write("x"); })) << "and the file is closed";

  TextWriter atClose = TextWriter::createHost("/dev/full");
  atClose.writeLine("short");
  EXPECT_EQ(61, codeOf([&] { atClose.close(); }));
  {
    TextWriter quiet = TextWriter::createHost("/dev/full");
    quiet.write("lost");
  }  // the destructor swallows the failure
}

TEST_F(TextFileTest, FileOpenInTheProgram) {
  put("held.txt", "keep\r\n");
  TextReader reader = TextReader::openHost(path("held.txt"));
  EXPECT_EQ(55, codeOf([&] { TextWriter::createHost(path("held.txt")); }));
  EXPECT_EQ(path("held.txt") + " is open in the program already",
            voxtest::failureDetail([&] { TextWriter::createHost(path("held.txt")); }));
  EXPECT_EQ("keep", reader.readLine());
  TextReader again = TextReader::openHost(path("held.txt"));  // reading twice is fine
  reader.close();
  again.close();
  TextWriter writer = TextWriter::createHost(path("held.txt"));
  EXPECT_EQ(55, codeOf([&] { TextWriter::createHost(path("held.txt")); }));
  writer.close();
  TextWriter::createHost(path("held.txt")).close();
}

TEST_F(TextFileTest, MovesHandTheFileOver) {
  put("held.txt", "A\r\nB\r\n");
  TextReader first = TextReader::openHost(path("held.txt"));
  TextReader second = std::move(first);
  first.close();  // the moved-from reader no longer holds the file
  EXPECT_EQ(55, codeOf([&] { TextWriter::createHost(path("held.txt")); }));
  EXPECT_EQ("A", second.readLine());
  TextReader third = TextReader::openHost(put("other.txt", "C\r\n"));
  third = std::move(second);  // the file third had is let go, the held one taken over
  EXPECT_EQ("B", third.readLine());
  TextWriter::createHost(path("other.txt")).close();
  third.close();

  TextWriter writer = TextWriter::createHost(path("held.txt"));
  writer.write("half ");
  TextWriter moved = std::move(writer);
  writer.close();  // nothing left to write or to let go
  EXPECT_EQ(55, codeOf([&] { TextWriter::createHost(path("held.txt")); }));
  moved.writeLine("whole");
  moved.close();
  std::ifstream in(path("held.txt"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ("half whole\r\n", bytes.str());
}

TEST(ErrorCodeFor, HostErrors) {
  using S = FileStep;
  // What the host says of the medium or the name: one code at every step.
  const std::pair<int, int> everywhere[] = {
      {EACCES, 75}, {EPERM, 75},   {EISDIR, 75},       {ENOTDIR, 76},
      {EROFS, 70},  {ETXTBSY, 70}, {ENAMETOOLONG, 64}, {EIO, 57},
  };
  for (const auto& [err, code] : everywhere)
    for (FileStep step : {S::OpenRead, S::OpenWrite, S::Read, S::Write, S::Replace})
      EXPECT_EQ(code, static_cast<int>(errorCodeFor(err, step)))
          << "errno " << err << " step " << static_cast<int>(step);
  // The rest by the step.
  struct Case {
    int err;
    FileStep step;
    int code;
  } cases[] = {
      {ENOENT, S::OpenRead, 53},  {ENOENT, S::OpenWrite, 76}, {ENOENT, S::Replace, 75},
      {EMFILE, S::OpenRead, 53},  {ENFILE, S::OpenRead, 53},  {EMFILE, S::OpenWrite, 67},
      {ENFILE, S::OpenWrite, 67}, {EMFILE, S::Replace, 67},   {ENFILE, S::Replace, 67},
      {ENOSPC, S::OpenWrite, 67}, {ENOSPC, S::Write, 61},     {ENOSPC, S::Replace, 61},
      {EDQUOT, S::Write, 61},     {EDQUOT, S::Replace, 61},   {EFBIG, S::Write, 61},
      {EEXIST, S::Replace, 75},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.code, static_cast<int>(errorCodeFor(c.err, c.step)))
        << "errno " << c.err << " step " << static_cast<int>(c.step);
}

}  // namespace
}  // namespace vox
