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
  std::vector<std::uint32_t> crs;
  std::vector<std::uint32_t> unusual;
  bool full = false;
  std::size_t firstNul = kNoPosition;
  std::size_t firstEof = kNoPosition;
  bool operator==(const Found&) const = default;
};

/// What a scan must find, byte by byte from the rules.
Found expected(const std::string& bytes, std::size_t room) {
  Found f;
  std::size_t end = bytes.find('\x1a');
  if (end != std::string::npos) f.firstEof = end;
  f.size = end == std::string::npos ? bytes.size() : end;
  for (std::size_t i = 0; i < f.size; ++i) {
    const char c = bytes[i];
    bool odd = c == '\0';
    if (c == '\0' && f.firstNul == kNoPosition) f.firstNul = i;
    if (c == '\r') {
      f.crs.push_back(static_cast<std::uint32_t>(i));
      odd = i >= 1 && bytes[i - 1] == '\n' && !(i >= 2 && bytes[i - 2] == '\r');
    }
    if (!odd || f.full) continue;
    if (f.unusual.size() == room)
      f.full = true;
    else
      f.unusual.push_back(static_cast<std::uint32_t>(i));
  }
  return f;
}

Found scanned(ScanKind kind, const std::string& bytes, std::size_t room) {
  std::vector<std::uint32_t> crs(bytes.size() + 4), unusual(room);
  BlockScan s = scanBlockWith(kind, bytes.data(), bytes.size(), crs.data(), unusual.data(), room);
  Found f;
  f.size = s.size;
  // Cut to what the scan wrote (a resize, not a copy of a range: GCC 14 cannot
  // see that the counts stay inside the vectors and warns on the copy).
  crs.resize(s.crCount);
  unusual.resize(s.unusualCount);
  f.crs = std::move(crs);
  f.unusual = std::move(unusual);
  f.full = s.unusualFull;
  f.firstNul = s.firstNul;
  f.firstEof = s.firstEof;
  return f;
}

void expectEveryKind(const std::string& bytes, std::size_t room) {
  const Found want = expected(bytes, room);
  for (ScanKind kind : availableScans()) {
    ASSERT_EQ(scanned(kind, bytes, room), want)
        << "kind " << static_cast<int>(kind) << ", " << bytes.size() << " bytes, room " << room;
  }
}

TEST(BlockScan, EdgeCases) {
  const std::string pad(61, 'x');  // puts the next bytes across a 64-byte chunk boundary
  const std::string cases[] = {
      ""s,
      "\r"s,
      "a\r\nb\r\n"s,
      "\n\r"s,        // a CR at 1 after a LF: the byte before the block is unknown
      "x\n\r"s,       // an in-line LF keeps the CR
      "\r\n\r"s,      // the LF after a line end: an empty line follows
      "a\0b\r"s,      // NUL
      "ab\x1a\r\0"s,  // nothing at or after a 1A
      "\x1a"s,
      pad + "x\n\r"s,  // LF and CR on both sides of a chunk boundary
      pad + "\r\n\r"s,
      pad + "xx\n\r"s,
      pad + "\x1a\r"s,
      std::string(200, '\r'),  // more line ends in a chunk than the branch-free part writes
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

TEST(BlockScan, ScanBlockUsesTheFastestKind) {
  const std::string bytes = "     1:    [A] x\r\n\n\r\0";
  std::vector<std::uint32_t> crs(bytes.size() + 4), unusual(4);
  BlockScan s = scanBlock(bytes.data(), bytes.size(), crs.data(), unusual.data(), 4);
  Found f = scanned(availableScans().back(), bytes, 4);
  EXPECT_EQ(s.crCount, f.crs.size());
  EXPECT_EQ(s.unusualCount, f.unusual.size());
#if defined(__x86_64__)
  EXPECT_GE(availableScans().size(), 2u);  // SSE2 is always there
#endif
}

}  // namespace
}  // namespace vox
