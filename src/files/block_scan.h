// One pass over a block of a text file: where its lines start, and
// which bytes need the exact line reader.
//
// The scan stops at the first byte 1A (which ends a text file): nothing at
// or after it is reported. Below it, for every byte that ends a line, the
// position just past its line end (where the next line starts) goes to
// `starts` in order, and every unusual byte's position to `unusual`. A
// file's line ends are one of two kinds:
// - CR ends (LineEnds::Cr): every CR counts as a line end, and takes a LF
//   right after it when that LF is in the block: the start is past the LF.
//   (A CR LF split by the block's end gives the start right after the CR,
//   and the LF at the next block's start gives none.) Unusual are a NUL and
//   a CR right after a LF alone (one that does not itself follow a CR): an
//   in-line LF keeps the CR in the line. Of the byte before the block only
//   whether it is a CR is known (`afterCr`), so a CR at position 1 after a
//   LF counts as unusual unless that byte is a CR; a CR at position 0 does
//   not. The first LF alone is reported too.
// - LF ends (LineEnds::Lf): every LF ends a line. Unusual are a NUL and
//   a CR that is not right before a LF (it stays in the line); a CR in the
//   block's last byte counts as unusual, as its next byte is unknown.
// A start may be the block's size (a line end in its last bytes). Vector
// compares do the work: SSE2 on every x86-64, AVX2 or AVX-512 (with VBMI2)
// where the processor has them (chosen at run time), plain code on others;
// every kind gives the same result. With AVX-512 a run of usual chunks
// (see block_scan.cc) compares each byte with the one before it, read
// again from memory, and carries nothing from chunk to chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vox {

/// No position: the byte does not occur.
constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

/// What a scan found.
struct BlockScan {
  std::size_t size = 0;          ///< bytes scanned: up to the first 1A, or all
  std::size_t startCount = 0;    ///< line start positions written
  std::size_t unusualCount = 0;  ///< unusual positions written
  /// More unusual bytes than there was room for: the last position written
  /// stands for every byte from it on.
  bool unusualFull = false;
  std::size_t firstNul = kNoPosition;  ///< the first NUL below `size`
  std::size_t firstEof = kNoPosition;  ///< the first 1A
  /// CR ends: the first LF below `size` that does not follow a CR.
  std::size_t firstLoneLf = kNoPosition;
};

/// Which bytes end the lines of a file.
enum class LineEnds {
  Cr,  ///< a CR, with a LF right after it taken too
  Lf,  ///< a LF, with a CR right before it taken too
};

/// The ways of scanning, slowest first.
enum class ScanKind { Plain, Sse2, Avx2, Avx512 };

/// Scan `size` bytes at `data` (at most 2^32 - 64) for line ends of the
/// kind `lineEnds`. `starts` has room for size + 16 entries (up to 15 past
/// the last start may be written over); `unusual` has room for `unusualRoom`
/// entries, at least 1. `afterCr`: the byte before the block is a CR (CR
/// ends only).
BlockScan scanBlock(const char* data, std::size_t size, std::uint32_t* starts,
                    std::uint32_t* unusual, std::size_t unusualRoom,
                    LineEnds lineEnds = LineEnds::Cr, bool afterCr = false);

/// The same with a given kind, which must be among availableScans().
BlockScan scanBlockWith(ScanKind kind, const char* data, std::size_t size, std::uint32_t* starts,
                        std::uint32_t* unusual, std::size_t unusualRoom,
                        LineEnds lineEnds = LineEnds::Cr, bool afterCr = false);

/// The kinds this processor can run; scanBlock uses the last.
std::vector<ScanKind> availableScans();

}  // namespace vox
