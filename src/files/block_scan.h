// One pass over a block of a text file: where its CRs stand, and which
// bytes need the exact line reader.
//
// The scan stops at the first byte 1A (which ends a text file): nothing at
// or after it is reported. Below it, every CR position goes to `crs` in
// order, and every unusual byte's position to `unusual`: a NUL, and a CR
// right after a LF that does not itself follow a CR (an in-line LF keeps
// the CR in the line). The bytes before the block are unknown, so a CR at
// position 1 after a LF counts as unusual; a CR at position 0 does not.
// Vector compares do the work: SSE2 on every x86-64, AVX2 where the
// processor has it (chosen at run time), plain code on other processors;
// every kind gives the same result.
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
  std::size_t crCount = 0;       ///< CR positions written
  std::size_t unusualCount = 0;  ///< unusual positions written
  /// More unusual bytes than there was room for: the last position written
  /// stands for every byte from it on.
  bool unusualFull = false;
  std::size_t firstNul = kNoPosition;  ///< the first NUL below `size`
  std::size_t firstEof = kNoPosition;  ///< the first 1A
};

/// The ways of scanning, slowest first.
enum class ScanKind { Plain, Sse2, Avx2 };

/// Scan `size` bytes at `data` (at most 2^32 - 64). `crs` has room for
/// size + 4 entries (a few past the last CR may be written over);
/// `unusual` has room for `unusualRoom` entries, at least 1.
BlockScan scanBlock(const char* data, std::size_t size, std::uint32_t* crs, std::uint32_t* unusual,
                    std::size_t unusualRoom);

/// The same with a given kind, which must be among availableScans().
BlockScan scanBlockWith(ScanKind kind, const char* data, std::size_t size, std::uint32_t* crs,
                        std::uint32_t* unusual, std::size_t unusualRoom);

/// The kinds this processor can run; scanBlock uses the last.
std::vector<ScanKind> availableScans();

}  // namespace vox
