#include "files/block_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vox {
namespace {

using namespace std::string_literals;

/// A scan's findings as plain lists.
struct Found {
  std::size_t size = 0;
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> unusual;
  bool full = false;
  std::size_t firstNul = kNoPosition;
  std::size_t firstEof = kNoPosition;
  std::size_t firstLoneLf = kNoPosition;
  bool operator==(const Found&) const = default;
};

/// What a scan for `lineEnds` must find, byte by byte from the rules.
Found expected(const std::string& bytes, std::size_t room, LineEnds lineEnds, bool afterCr) {
  Found f;
  std::size_t end = bytes.find('\x1a');
  if (end != std::string::npos) f.firstEof = end;
  f.size = end == std::string::npos ? bytes.size() : end;
  // Whether byte i - 1 is a CR, the byte before the block counting too.
  auto crBefore = [&](std::size_t i) { return i == 0 ? afterCr : bytes[i - 1] == '\r'; };
  for (std::size_t i = 0; i < f.size; ++i) {
    const char c = bytes[i];
    bool odd = c == '\0';
    if (c == '\0' && f.firstNul == kNoPosition) f.firstNul = i;
    if (lineEnds == LineEnds::Cr) {
      if (c == '\r') {
        // The next line starts after the CR, or after a LF right after it.
        const bool lfNext = i + 1 < f.size && bytes[i + 1] == '\n';
        f.starts.push_back(static_cast<std::uint32_t>(i + 1 + lfNext));
        odd = i >= 1 && bytes[i - 1] == '\n' && !crBefore(i - 1);
      }
      if (c == '\n' && !crBefore(i) && f.firstLoneLf == kNoPosition) f.firstLoneLf = i;
    } else {
      if (c == '\n') f.starts.push_back(static_cast<std::uint32_t>(i + 1));
      if (c == '\r') odd = !(i + 1 < f.size && bytes[i + 1] == '\n');
    }
    if (!odd || f.full) continue;
    if (f.unusual.size() == room)
      f.full = true;
    else
      f.unusual.push_back(static_cast<std::uint32_t>(i));
  }
  return f;
}

Found scanned(ScanKind kind, const std::string& bytes, std::size_t room, LineEnds lineEnds,
              bool afterCr) {
  std::vector<std::uint32_t> starts(bytes.size() + 16), unusual(room);
  BlockScan s = scanBlockWith(kind, bytes.data(), bytes.size(), starts.data(), unusual.data(), room,
                              lineEnds, afterCr);
  Found f;
  f.size = s.size;
  // Cut to what the scan wrote (a resize, not a copy of a range: GCC 14 cannot
  // see that the counts stay inside the vectors and warns on the copy).
  starts.resize(s.startCount);
  unusual.resize(s.unusualCount);
  f.starts = std::move(starts);
  f.unusual = std::move(unusual);
  f.full = s.unusualFull;
  f.firstNul = s.firstNul;
  f.firstEof = s.firstEof;
  f.firstLoneLf = s.firstLoneLf;
  return f;
}

/// Every kind of scan finds in `bytes` what the rules say, for both kinds
/// of line ends and either byte before the block.
void expectEveryKind(const std::string& bytes, std::size_t room) {
  for (LineEnds lineEnds : {LineEnds::Cr, LineEnds::Lf})
    for (bool afterCr : {false, true}) {
      if (lineEnds == LineEnds::Lf && afterCr) continue;  // no byte before counts
      const Found want = expected(bytes, room, lineEnds, afterCr);
      for (ScanKind kind : availableScans()) {
        ASSERT_EQ(scanned(kind, bytes, room, lineEnds, afterCr), want)
            << "kind " << static_cast<int>(kind) << ", " << bytes.size() << " bytes, room " << room
            << (lineEnds == LineEnds::Lf ? ", LF ends" : ", CR ends")
            << (afterCr ? ", after a CR" : "");
      }
    }
}

TEST(BlockScan, EdgeCases) {
  const std::string pad(61, 'x');  // puts the next bytes across a 64-byte chunk boundary
  const std::string cases[] = {
      ""s,
      "\r"s,
      "a\r\nb\r\n"s,
      "\n\r"s,        // a CR at 1 after a LF: unusual unless a CR came before the block
      "\nx"s,         // a LF alone at 0, unless a CR came before the block
      "x\n\r"s,       // an in-line LF keeps the CR
      "\r\n\r"s,      // the LF after a line end: an empty line follows
      "a\rb\n"s,      // LF ends: an in-line CR
      "a\0b\r"s,      // NUL
      "ab\x1a\r\0"s,  // nothing at or after a 1A
      "ab\r\x1a\n"s,  // LF ends: the 1A keeps the LF from the CR
      "\x1a"s,
      pad + "x\n\r"s,  // LF and CR on both sides of a chunk boundary
      pad + "\r\n\r"s,
      pad + "xx\n\r"s,
      pad + "xx\r\n"s,     // CR last in a chunk, LF first in the next
      pad + "xx\rx"s,      // CR last in a chunk, no LF after it
      pad + "xx\r"s,       // CR last in the block
      pad + "x\r\n"s,      // CR LF last in a whole chunk: the next line starts at the end
      pad + "xx\n"s,       // LF ends: the same with a LF
      pad + "x\r\n\x1a"s,  // and before a 1A that starts a chunk
      pad + "xx\r\x1a"s,   // CR last before a 1A that starts a chunk
      pad + "\x1a\r"s,
      std::string(200, '\r'),  // more line ends in a chunk than the branch-free part writes
      std::string(200, '\n'),
      std::string(130, '\0'),  // more unusual bytes than room
  };
  for (const std::string& c : cases) {
    expectEveryKind(c, 64);
    expectEveryKind(c, 1);
  }
}

TEST(BlockScan, RandomBlocksAgreeWithTheRules) {
  std::mt19937 rng(14);
  const char alphabet[] = {'\r', '\n', '\0', '\x1a', 'a', ' ', '-', '\xff'};
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = rng() % 300;
    // Mostly ordinary text; some blocks rich in the bytes that matter.
    const unsigned rare = rng() % 3 == 0 ? 2 : 60;
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
      const unsigned pick = rng() % rare;
      bytes += pick < 8 ? alphabet[pick] : static_cast<char>('A' + rng() % 26);
    }
    expectEveryKind(bytes, 1 + rng() % 8);
  }
}

TEST(BlockScan, LongRunsOfLinesAgreeWithTheRules) {
  // Blocks of many lines of one kind of line end, so that whole chunks of
  // them run on, with now and then a byte that ends such a run (a lone
  // CR or LF, a CR before a CR, a LF before a CR, a NUL, a 1A) at any
  // place, chunk boundaries among them.
  std::mt19937 rng(23);
  const std::string spoilers[] = {"\n"s, "\r"s, "\r\r"s, "\n\r"s, "\0"s, "\x1a"s};
  for (int round = 0; round < 1500; ++round) {
    const std::string end = rng() % 2 ? "\r\n" : "\n";
    const std::size_t size = 64 + rng() % 1200;
    const unsigned spoil = rng() % 4 == 0 ? 0 : 1 + rng() % 3;
    std::string bytes;
    while (bytes.size() < size) {
      bytes.append(rng() % 70, static_cast<char>('a' + rng() % 26));
      bytes += end;
    }
    for (unsigned k = 0; k < spoil; ++k)
      bytes.insert(rng() % bytes.size(), spoilers[rng() % std::size(spoilers)]);
    expectEveryKind(bytes, 1 + rng() % 8);
  }
}

TEST(BlockScan, ScanBlockUsesTheFastestKind) {
  const std::string bytes = "     1:    [A] x\r\n\n\r\0";
  std::vector<std::uint32_t> starts(bytes.size() + 16), unusual(4);
  BlockScan s = scanBlock(bytes.data(), bytes.size(), starts.data(), unusual.data(), 4);
  Found f = scanned(availableScans().back(), bytes, 4, LineEnds::Cr, false);
  EXPECT_EQ(s.startCount, f.starts.size());
  EXPECT_EQ(s.unusualCount, f.unusual.size());
#if defined(__x86_64__)
  EXPECT_GE(availableScans().size(), 2u);  // SSE2 is always there
#endif
}

}  // namespace
}  // namespace vox
