#include "files/block_scan.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define VOX_SCAN_X86 1
#if defined(__GNUC__)
#define VOX_SCAN_AVX2 1
#endif
#endif

namespace vox {

namespace {

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kEof = 0x1A;

/// The lowest set bit's index; `m` is not 0.
inline unsigned lowBit(std::uint64_t m) { return static_cast<unsigned>(__builtin_ctzll(m)); }

/// Bit i set where byte i of the little-endian word `w` is `c`: the high
/// bit of each byte that is 0 in w ^ c..c, gathered into the low eight bits.
inline std::uint64_t bytesEqual(std::uint64_t w, unsigned char c) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t x = w ^ (0x0101010101010101ull * c);
  const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
  return ((zero >> 7) * 0x0102040810204080ull) >> 56;
}

/// Unusual positions noted so far.
struct Noted {
  std::size_t count = 0;
  bool full = false;
};

/// Note the positions of the bits of `m` (bit i is byte base + i) while
/// there is room.
[[gnu::noinline]] Noted noteUnusual(std::uint64_t m, std::uint32_t base, std::uint32_t* unusual,
                                    std::size_t room, Noted noted) {
  for (; m; m &= m - 1) {
    if (noted.count == room) {
      noted.full = true;
      break;
    }
    unusual[noted.count++] = base + lowBit(m);
  }
  return noted;
}

/// The scan's state from one 64-byte chunk to the next; a local of the
/// scanning function, so that it lives in registers. `kEnds` is the kind
/// of line ends looked for.
template <LineEnds kEnds>
struct Scanner {
  std::uint32_t* ends;
  std::uint32_t* endOut;
  std::uint32_t* unusual;
  std::size_t unusualRoom;
  Noted noted;
  std::uint64_t prevCr = 0;    ///< the CR bits of the chunk before
  std::uint64_t prevLone = 0;  ///< its bits of LFs alone (CR ends)
  std::size_t firstNul = kNoPosition;
  std::size_t firstEof = kNoPosition;
  std::size_t firstLoneLf = kNoPosition;

  /// Append the positions of the bits of `m` to endOut. Four are written
  /// without a branch per bit (a chunk rarely holds more line ends); the
  /// ones past the last bit are written over by the next chunk. With a
  /// population count instruction (kCount) the bits are counted by it.
  template <bool kCount>
  [[gnu::always_inline]] inline void writeEnds(std::uint64_t m, std::uint32_t base) {
    constexpr std::uint64_t kTop = 1ull << 63;
    std::uint32_t* out = endOut;
    const std::uint64_t m1 = m & (m - 1);
    const std::uint64_t m2 = m1 & (m1 - 1);
    const std::uint64_t m3 = m2 & (m2 - 1);
    std::uint64_t m4 = m3 & (m3 - 1);
    out[0] = base + lowBit(m | kTop);
    out[1] = base + lowBit(m1 | kTop);
    out[2] = base + lowBit(m2 | kTop);
    out[3] = base + lowBit(m3 | kTop);
    if constexpr (kCount) {
      const int n = __builtin_popcountll(m);
      if (n > 4) [[unlikely]] {
        for (std::uint32_t* more = out + 4; m4; m4 &= m4 - 1) *more++ = base + lowBit(m4);
      }
      endOut = out + n;
    } else {
      out += (m != 0) + (m1 != 0) + (m2 != 0) + (m3 != 0);
      for (; m4; m4 &= m4 - 1) *out++ = base + lowBit(m4);
      endOut = out;
    }
  }

  /// Take the masks of the chunk at `base` (bit i is byte base + i); false
  /// when a 1A ended the scan in it.
  template <bool kCount = false>
  [[gnu::always_inline]] inline bool take(std::uint32_t base, std::uint64_t cr, std::uint64_t lf,
                                          std::uint64_t nul, std::uint64_t eof) {
    bool more = true;
    if (eof) [[unlikely]] {
      const std::uint64_t below = (eof & (0 - eof)) - 1;
      cr &= below;
      lf &= below;
      nul &= below;
      firstEof = base + lowBit(eof);
      more = false;
    }
    if constexpr (kEnds == LineEnds::Cr) {
      // A LF alone, and a CR right after one.
      const std::uint64_t lone = lf & ~((cr << 1) | (prevCr >> 63));
      const std::uint64_t odd = (cr & ((lone << 1) | (prevLone >> 63))) | nul;
      prevCr = cr;
      prevLone = lone;
      if (odd | lone) [[unlikely]] {
        if (lone && firstLoneLf == kNoPosition) firstLoneLf = base + lowBit(lone);
        if (nul && firstNul == kNoPosition) firstNul = base + lowBit(nul);
        if (odd && !noted.full) noted = noteUnusual(odd, base, unusual, unusualRoom, noted);
      }
      writeEnds<kCount>(cr, base);
    } else {
      // A CR not right before a LF; whether the last byte's is, the next
      // chunk tells.
      constexpr std::uint64_t kTop = 1ull << 63;
      const std::uint64_t odd = (cr & ~(lf >> 1) & ~kTop) | nul;
      const bool lastCrAlone = (prevCr >> 63) & ~lf & 1;
      prevCr = cr;
      if (odd | lastCrAlone) [[unlikely]] {
        if (lastCrAlone && !noted.full)
          noted = noteUnusual(kTop, base - 64, unusual, unusualRoom, noted);
        if (nul && firstNul == kNoPosition) firstNul = base + lowBit(nul);
        if (odd && !noted.full) noted = noteUnusual(odd, base, unusual, unusualRoom, noted);
      }
      writeEnds<kCount>(lf, base);
    }
    return more;
  }

  /// Masks of up to 64 bytes, without vector instructions: eight bytes at
  /// a time in a word where the bytes lie in memory order, else byte by byte.
  bool takePlain(const char* data, std::uint32_t base, std::size_t n) {
    std::uint64_t cr = 0, lf = 0, nul = 0, eof = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (std::size_t i = 0; i < n; i += 8) {
        // The last bytes fewer than eight are followed by spaces, which
        // match none of the four.
        std::uint64_t w = 0x2020202020202020ull;
        std::memcpy(&w, data + base + i, n - i < 8 ? n - i : 8);
        cr |= bytesEqual(w, kCr) << i;
        lf |= bytesEqual(w, kLf) << i;
        nul |= bytesEqual(w, 0) << i;
        eof |= bytesEqual(w, kEof) << i;
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[base + i]);
        const std::uint64_t bit = 1ull << i;
        cr |= c == kCr ? bit : 0;
        lf |= c == kLf ? bit : 0;
        nul |= c == 0 ? bit : 0;
        eof |= c == kEof ? bit : 0;
      }
    }
    return take(base, cr, lf, nul, eof);
  }

  /// The scan's result once it has stopped at `end` (or at a 1A).
  BlockScan finish(std::size_t end) {
    // LF ends: a CR in the block's last byte is followed by nothing known.
    if (kEnds == LineEnds::Lf && (prevCr >> 63) && !noted.full)
      noted = noteUnusual(1ull << 63, static_cast<std::uint32_t>(end - 64), unusual, unusualRoom,
                          noted);
    BlockScan result;
    result.size = firstEof == kNoPosition ? end : firstEof;
    result.endCount = static_cast<std::size_t>(endOut - ends);
    result.unusualCount = noted.count;
    result.unusualFull = noted.full;
    result.firstNul = firstNul;
    result.firstEof = firstEof;
    result.firstLoneLf = firstLoneLf;
    return result;
  }
};

/// Every whole chunk from `from` on, then the rest byte by byte.
template <LineEnds kEnds>
BlockScan finishPlain(Scanner<kEnds> s, const char* data, std::size_t from, std::size_t size) {
  std::size_t off = from;
  bool more = true;
  while (more && off + 64 <= size) {
    more = s.takePlain(data, static_cast<std::uint32_t>(off), 64);
    off += 64;
  }
  if (more && off < size) s.takePlain(data, static_cast<std::uint32_t>(off), size - off);
  return s.finish(size);
}

template <LineEnds kEnds>
BlockScan scanPlain(Scanner<kEnds> s, const char* data, std::size_t size) {
  return finishPlain(s, data, 0, size);
}

#if VOX_SCAN_X86

/// 16 bytes at p equal to `c`, as bits.
inline std::uint64_t bitsSse2(__m128i v, char c) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

template <LineEnds kEnds>
BlockScan scanSse2(Scanner<kEnds> s, const char* data, std::size_t size) {
  std::size_t off = 0;
  for (; off + 64 <= size; off += 64) {
    const char* p = data + off;
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const std::uint64_t cr = bitsSse2(v0, kCr) | bitsSse2(v1, kCr) << 16 | bitsSse2(v2, kCr) << 32 |
                             bitsSse2(v3, kCr) << 48;
    const std::uint64_t lf = bitsSse2(v0, kLf) | bitsSse2(v1, kLf) << 16 | bitsSse2(v2, kLf) << 32 |
                             bitsSse2(v3, kLf) << 48;
    // NUL and 1A are rare: one test for both in the whole chunk.
    const __m128i zero = _mm_setzero_si128();
    const __m128i eofs = _mm_set1_epi8(static_cast<char>(kEof));
    const __m128i odd = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v0, zero), _mm_cmpeq_epi8(v0, eofs)),
                     _mm_or_si128(_mm_cmpeq_epi8(v1, zero), _mm_cmpeq_epi8(v1, eofs))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v2, zero), _mm_cmpeq_epi8(v2, eofs)),
                     _mm_or_si128(_mm_cmpeq_epi8(v3, zero), _mm_cmpeq_epi8(v3, eofs))));
    std::uint64_t nul = 0, eof = 0;
    if (_mm_movemask_epi8(odd)) [[unlikely]] {
      nul = bitsSse2(v0, 0) | bitsSse2(v1, 0) << 16 | bitsSse2(v2, 0) << 32 | bitsSse2(v3, 0) << 48;
      eof = bitsSse2(v0, kEof) | bitsSse2(v1, kEof) << 16 | bitsSse2(v2, kEof) << 32 |
            bitsSse2(v3, kEof) << 48;
    }
    if (!s.take(static_cast<std::uint32_t>(off), cr, lf, nul, eof)) return s.finish(size);
  }
  return finishPlain(s, data, off, size);
}

#if VOX_SCAN_AVX2

#define VOX_AVX2 __attribute__((target("avx2,bmi,popcnt")))

/// 32 bytes equal to `c`, as bits.
VOX_AVX2 inline std::uint64_t bitsAvx2(__m256i v, char c) {
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
}

template <LineEnds kEnds>
VOX_AVX2 BlockScan scanAvx2(Scanner<kEnds> s, const char* data, std::size_t size) {
  std::size_t off = 0;
  for (; off + 64 <= size; off += 64) {
    const char* p = data + off;
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const std::uint64_t cr = bitsAvx2(v0, kCr) | bitsAvx2(v1, kCr) << 32;
    const std::uint64_t lf = bitsAvx2(v0, kLf) | bitsAvx2(v1, kLf) << 32;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i eofs = _mm256_set1_epi8(static_cast<char>(kEof));
    const __m256i odd =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v0, zero), _mm256_cmpeq_epi8(v0, eofs)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(v1, zero), _mm256_cmpeq_epi8(v1, eofs)));
    std::uint64_t nul = 0, eof = 0;
    if (_mm256_movemask_epi8(odd)) [[unlikely]] {
      nul = bitsAvx2(v0, 0) | bitsAvx2(v1, 0) << 32;
      eof = bitsAvx2(v0, kEof) | bitsAvx2(v1, kEof) << 32;
    }
    if (!s.template take<true>(static_cast<std::uint32_t>(off), cr, lf, nul, eof))
      return s.finish(size);
  }
  return finishPlain(s, data, off, size);
}

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("popcnt");
  return has;
}

#endif
#endif

/// The scan of `kind` for line ends of the kind `kEnds`.
template <LineEnds kEnds>
BlockScan scanFor(ScanKind kind, const char* data, std::size_t size, std::uint32_t* ends,
                  std::uint32_t* unusual, std::size_t unusualRoom, bool afterCr) {
  Scanner<kEnds> s{ends, ends, unusual, unusualRoom, {}};
  if (kEnds == LineEnds::Cr && afterCr) s.prevCr = 1ull << 63;
  switch (kind) {
#if VOX_SCAN_X86
    case ScanKind::Sse2:
      return scanSse2(s, data, size);
#if VOX_SCAN_AVX2
    case ScanKind::Avx2:
      return scanAvx2(s, data, size);
#endif
#endif
    default:
      return scanPlain(s, data, size);
  }
}

}  // namespace

std::vector<ScanKind> availableScans() {
  std::vector<ScanKind> kinds = {ScanKind::Plain};
#if VOX_SCAN_X86
  kinds.push_back(ScanKind::Sse2);
#if VOX_SCAN_AVX2
  if (hasAvx2()) kinds.push_back(ScanKind::Avx2);
#endif
#endif
  return kinds;
}

BlockScan scanBlockWith(ScanKind kind, const char* data, std::size_t size, std::uint32_t* ends,
                        std::uint32_t* unusual, std::size_t unusualRoom, LineEnds lineEnds,
                        bool afterCr) {
  if (lineEnds == LineEnds::Lf)
    return scanFor<LineEnds::Lf>(kind, data, size, ends, unusual, unusualRoom, false);
  return scanFor<LineEnds::Cr>(kind, data, size, ends, unusual, unusualRoom, afterCr);
}

BlockScan scanBlock(const char* data, std::size_t size, std::uint32_t* ends, std::uint32_t* unusual,
                    std::size_t unusualRoom, LineEnds lineEnds, bool afterCr) {
#if VOX_SCAN_X86
#if VOX_SCAN_AVX2
  static const ScanKind best = hasAvx2() ? ScanKind::Avx2 : ScanKind::Sse2;
#else
  constexpr ScanKind best = ScanKind::Sse2;
#endif
#else
  constexpr ScanKind best = ScanKind::Plain;
#endif
  return scanBlockWith(best, data, size, ends, unusual, unusualRoom, lineEnds, afterCr);
}

}  // namespace vox
