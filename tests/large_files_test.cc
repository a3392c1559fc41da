// Answer files with holes: sparse files, whose holes read as NUL bytes,
// tallied whole, on 32-bit machines too, past 4 GB and without reading the
// holes' zeros.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/program_harness.h"

namespace {

using voxtest::RunResult;

/// The bytes of a file of the source tree.
std::string source(const std::string& path) {
  std::ifstream in(VOXTALLY_SOURCE_DIR "/" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A board with the example's question list and settings.
struct Example : voxtest::Board {
  Example() {
    cwd.put("SURVEY.LST", source("examples/SURVEY.LST"));
    cwd.put("VOXTALLY.CFG", source("examples/VOXTALLY.CFG"));
  }
};

/// Pieces of a file: bytes, or a run of that many NULs.
struct Piece {
  std::string bytes;
  std::uint64_t nuls = 0;
};

/// Writes `pieces` into `path`: the NUL runs as holes (a sparse file) or,
/// with `dense`, as NUL bytes. With 64-bit offsets (pwrite64) however this
/// test is built, so that it tests the program's.
void writePieces(const std::string& path, const std::vector<Piece>& pieces, bool dense) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_LARGEFILE, 0644);
  ASSERT_GE(fd, 0) << path;
  off64_t at = 0;
  for (const Piece& p : pieces) {
    std::string bytes = dense ? std::string(p.nuls, '\0') : "";
    bytes += p.bytes;
    if (!dense) at += static_cast<off64_t>(p.nuls);
    ASSERT_EQ(::pwrite64(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    at += static_cast<off64_t>(bytes.size());
  }
  // A file that ends in a hole has its size all the same.
  ASSERT_EQ(::ftruncate64(fd, at), 0);
  ::close(fd);
}

/// The warnings and the ASCII report of the answer file `pieces`, the
/// report's lines after its header (which names the date).
std::string reportOf(const std::vector<Piece>& pieces, bool dense) {
  Example ex;
  writePieces(ex.cwd.file("HOLES.ANS"), pieces, dense);
  RunResult r = ex.run({"A=HOLES", "Q=SURVEY", "-=HOLES"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string report = ex.cwd.get("HOLES.TXT");
  return r.err + report.substr(report.find('\n') + 1);
}

TEST(LargeFiles, HolesReadAsTheirNulBytes) {
  // Holes at the start, between lines (where a NUL run parts a CR before
  // it from a LF after it), before and after a 1A, and at the end: each
  // reads as its NULs would, warnings and all.
  constexpr std::uint64_t kHole = 1 << 20;
  const std::string sep = "-\r\n";
  const std::vector<std::vector<Piece>> cases = {
      {{"", kHole}, {sep + "     1:    [A] - First\r\n"}},
      {{sep + "     1:    [A] - First\r"}, {"\n     2:   Y\r\n", kHole}},
      {{"-\n     1:    [A] - LF ends\r"}, {"\n     2:   Y\n", kHole}},
      {{sep + "     1:    [B] - Before a mark\r\n"}, {"\x1a     1:    [C] - After\r\n", kHole}},
      {{sep + "     1:    [B] - Before a mark\r\n\x1a"}, {"     1:    [C] - After\r\n", kHole}},
      {{sep + "     1:    [A] - CR LF ends\r\n"}, {"     1:    [B] - A LF alone\n" + sep, kHole}},
      {{sep + "     1:    [A] - Before the end\r\n"}, {"", kHole}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(reportOf(cases[i], false), reportOf(cases[i], true)) << "case " << i;
}

TEST(LargeFiles, AnswersPastFourGigabytes) {
  // Answers at the start and past 4 GB, NULs (a hole) between: both
  // counted, on 32-bit machines as on 64-bit ones. The hole is passed
  // over, not read: a millisecond where reading its zeros took seconds.
  constexpr std::uint64_t kFourGb = std::uint64_t{1} << 32;
  Example ex;
  writePieces(ex.cwd.file("BIG.ANS"),
              {{"-\r\n     1:    [A] - At the start\r\n"},
               {"\r\n-\r\n     1:    [B] - At the end\r\n", kFourGb + 4096}},
              false);
  RunResult r = ex.run({"A=BIG", "Q=SURVEY", "-=BIG"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string report = ex.cwd.get("BIG.TXT");
  EXPECT_NE(report.find("Answered by:  2 "), std::string::npos) << report;
  EXPECT_NE(report.find("     1  50.0% [A] - At the start\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("     1  50.0% [B] - At the end\r\n"), std::string::npos) << report;
}

}  // namespace
