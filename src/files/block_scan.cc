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

/// What a scan finds apart from the line starts: the things that are rare.
/// It lives in memory; only chunks that hold one of them touch it.
struct Findings {
  std::uint32_t* starts;  ///< where the first start went
  std::uint32_t* unusual;
  std::size_t room;
  std::size_t count = 0;  ///< unusual positions written
  bool full = false;      ///< more than `room` of them
  std::size_t firstNul = kNoPosition;
  std::size_t firstEof = kNoPosition;
  std::size_t firstLoneLf = kNoPosition;

  /// True when NULs need nothing more: the first is known and the unusual
  /// positions have no room left.
  bool nulsNoted() const { return full && firstNul != kNoPosition; }

  /// Note the positions of the bits of `m` (bit i is byte base + i) while
  /// there is room.
  [[gnu::noinline]] void note(std::uint64_t m, std::uint32_t base) {
    for (; m && !full; m &= m - 1) {
      if (count == room) {
        full = true;
      } else {
        unusual[count++] = base + lowBit(m);
      }
    }
  }
};

/// The bits carried over from one chunk to the next (bit 0 of each: the
/// chunk before's last byte), and where the next start goes. A few words:
/// a scanning loop keeps them in registers.
struct Carry {
  std::uint32_t* out;
  std::uint64_t crIn = 0;     ///< a CR (for CR ends, also the byte before the block)
  std::uint64_t startIn = 0;  ///< a line end of the block: a line starts at the chunk's first byte
  std::uint64_t crLfIn = 0;   ///< CR ends: the LF of a CR LF
  std::uint64_t loneIn = 0;   ///< CR ends: a LF alone
};

/// Write the positions of the bits of `m` (bit i is byte base + i) at
/// `out`; past them. Four are written without a branch per bit (a chunk
/// rarely holds more line ends); the ones past the last bit are written
/// over by the next chunk. kBmi: the caller has the bit instructions of
/// BMI and a population count.
template <bool kBmi>
[[gnu::always_inline]] inline std::uint32_t* writeStarts(std::uint32_t* out, std::uint64_t m,
                                                         std::uint32_t base) {
  const std::uint64_t m1 = m & (m - 1);
  const std::uint64_t m2 = m1 & (m1 - 1);
  const std::uint64_t m3 = m2 & (m2 - 1);
  std::uint64_t m4 = m3 & (m3 - 1);
  if constexpr (kBmi) {
    // countr_zero of 0 is 64, as tzcnt gives it: no mask, no branch.
    out[0] = base + static_cast<std::uint32_t>(std::countr_zero(m));
    out[1] = base + static_cast<std::uint32_t>(std::countr_zero(m1));
    out[2] = base + static_cast<std::uint32_t>(std::countr_zero(m2));
    out[3] = base + static_cast<std::uint32_t>(std::countr_zero(m3));
    const auto n = static_cast<std::size_t>(std::popcount(m));
    if (n > 4) [[unlikely]] {
      for (std::uint32_t* more = out + 4; m4; m4 &= m4 - 1) *more++ = base + lowBit(m4);
    }
    return out + n;
  } else {
    constexpr std::uint64_t kTop = 1ull << 63;
    out[0] = base + lowBit(m | kTop);
    out[1] = base + lowBit(m1 | kTop);
    out[2] = base + lowBit(m2 | kTop);
    out[3] = base + lowBit(m3 | kTop);
    out += (m != 0) + (m1 != 0) + (m2 != 0) + (m3 != 0);
    for (; m4; m4 &= m4 - 1) *out++ = base + lowBit(m4);
    return out;
  }
}

/// The line starts of a chunk whose CRs and LFs are `cr` and `lf`, and the
/// bits carried on from it into `c`.
template <LineEnds kEnds>
[[gnu::always_inline]] inline std::uint64_t lineStarts(Carry& c, std::uint64_t cr,
                                                       std::uint64_t lf) {
  if constexpr (kEnds == LineEnds::Cr) {
    // Right after each CR of the block, or after the LF right after it.
    const std::uint64_t afterCr = (cr << 1) | c.startIn;
    const std::uint64_t crLf = afterCr & lf;
    const std::uint64_t starts = (afterCr ^ crLf) | (crLf << 1) | c.crLfIn;
    c.crIn = c.startIn = cr >> 63;
    c.crLfIn = crLf >> 63;
    return starts;
  } else {
    const std::uint64_t starts = (lf << 1) | c.startIn;
    c.startIn = lf >> 63;
    c.crIn = cr >> 63;
    return starts;
  }
}

constexpr std::uint64_t kTop = 1ull << 63;

/// The chunk most CR LF files are made of, with CR ends: every CR of it has
/// a LF right after it and every LF a CR right before it, and the chunk
/// before ends in no LF alone. Its line starts are the bytes after its LFs;
/// `starts` gets them, `c` the bits carried on. False, with nothing taken,
/// for any other chunk.
template <LineEnds kEnds>
[[gnu::always_inline]] inline bool pairsOnly(Carry& c, std::uint64_t cr, std::uint64_t lf,
                                             std::uint64_t& starts) {
  if (kEnds != LineEnds::Cr || ((cr << 1) | c.startIn) != lf || c.loneIn) return false;
  starts = (lf << 1) | c.crLfIn;
  c.crIn = c.startIn = cr >> 63;
  c.crLfIn = lf >> 63;
  return true;
}

/// A chunk at `base` with no NUL or 1A, whose CRs and LFs are `cr` and
/// `lf`, when it holds nothing unusual either: with CR ends no LF alone in
/// it or at the end of the chunk before, with LF ends no CR alone. False,
/// with nothing taken, for any other chunk.
template <LineEnds kEnds>
[[gnu::always_inline]] inline bool usual(const Carry& c, std::uint64_t cr, std::uint64_t lf) {
  if constexpr (kEnds == LineEnds::Cr) {
    return !((lf & ~((cr << 1) | c.crIn)) | c.loneIn);
  } else {
    // A CR in the last byte waits for the next chunk.
    return !((cr & ~(lf >> 1) & ~kTop) | (c.crIn & ~lf & 1));
  }
}

/// The same, taking the chunk when it is usual.
template <LineEnds kEnds, bool kBmi>
[[gnu::always_inline]] inline bool takeUsual(Carry& c, std::uint32_t base, std::uint64_t cr,
                                             std::uint64_t lf) {
  std::uint64_t starts;
  if (pairsOnly<kEnds>(c, cr, lf, starts)) {
    c.out = writeStarts<kBmi>(c.out, starts, base);
    return true;
  }
  if (!usual<kEnds>(c, cr, lf)) return false;
  c.out = writeStarts<kBmi>(c.out, lineStarts<kEnds>(c, cr, lf), base);
  return true;
}

/// Any chunk, whose bytes at `base` give the masks; the scan ends in it when
/// it holds a 1A (f.firstEof).
template <LineEnds kEnds>
[[gnu::noinline]] void takeAnyIn(Carry& c, Findings& f, std::uint32_t base, std::uint64_t cr,
                                 std::uint64_t lf, std::uint64_t nul, std::uint64_t eof) {
  if (eof) {
    // A line may still start at the 1A: the bits shifted up to it come
    // from the bytes before it.
    const std::uint64_t below = (eof & (0 - eof)) - 1;
    cr &= below;
    lf &= below;
    nul &= below;
    f.firstEof = base + lowBit(eof);
  }
  if (nul && f.firstNul == kNoPosition) f.firstNul = base + lowBit(nul);
  if constexpr (kEnds == LineEnds::Cr) {
    // A LF alone, and a CR right after one.
    const std::uint64_t lone = lf & ~((cr << 1) | c.crIn);
    const std::uint64_t odd = (cr & ((lone << 1) | c.loneIn)) | nul;
    c.loneIn = lone >> 63;
    if (lone && f.firstLoneLf == kNoPosition) f.firstLoneLf = base + lowBit(lone);
    if (odd) f.note(odd, base);
  } else {
    // A CR not right before a LF; whether the last byte's is, the next
    // chunk tells.
    const std::uint64_t odd = (cr & ~(lf >> 1) & ~kTop) | nul;
    if (c.crIn & ~lf & 1) f.note(kTop, base - 64);
    if (odd) f.note(odd, base);
  }
  c.out = writeStarts<false>(c.out, lineStarts<kEnds>(c, cr, lf), base);
}

/// The same out of line on a copy of the carry, so that the scanning loops
/// keep theirs in registers, word by word.
template <LineEnds kEnds>
[[gnu::always_inline]] inline void takeAny(Carry& c, Findings& f, std::uint32_t base,
                                           std::uint64_t cr, std::uint64_t lf, std::uint64_t nul,
                                           std::uint64_t eof) {
  Carry copy = c;
  takeAnyIn<kEnds>(copy, f, base, cr, lf, nul, eof);
  c = copy;
}

/// The scan's result once it has stopped at `end` (or at a 1A).
template <LineEnds kEnds>
BlockScan finish(Carry c, Findings& f, std::size_t end) {
  // A line end in the last byte of a whole last chunk: its start is the end.
  if (c.startIn | c.crLfIn) *c.out++ = static_cast<std::uint32_t>(end);
  // LF ends: a CR in the block's last byte is followed by nothing known.
  if (kEnds == LineEnds::Lf && c.crIn) f.note(kTop, static_cast<std::uint32_t>(end - 64));
  BlockScan result;
  result.size = f.firstEof == kNoPosition ? end : f.firstEof;
  result.startCount = static_cast<std::size_t>(c.out - f.starts);
  result.unusualCount = f.count;
  result.unusualFull = f.full;
  result.firstNul = f.firstNul;
  result.firstEof = f.firstEof;
  result.firstLoneLf = f.firstLoneLf;
  return result;
}

/// The masks of the `n` bytes (up to 64) at `p`, without vector
/// instructions: eight bytes at a time in a word where the bytes lie in
/// memory order, else byte by byte.
struct PlainMasks {
  std::uint64_t cr = 0, lf = 0, nul = 0, eof = 0;
  PlainMasks(const char* p, std::size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      for (std::size_t i = 0; i < n; i += 8) {
        // The last bytes fewer than eight are followed by spaces, which
        // match none of the four.
        std::uint64_t w = 0x2020202020202020ull;
        std::memcpy(&w, p + i, n - i < 8 ? n - i : 8);
        cr |= bytesEqual(w, kCr) << i;
        lf |= bytesEqual(w, kLf) << i;
        nul |= bytesEqual(w, 0) << i;
        eof |= bytesEqual(w, kEof) << i;
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        const std::uint64_t bit = 1ull << i;
        cr |= c == kCr ? bit : 0;
        lf |= c == kLf ? bit : 0;
        nul |= c == 0 ? bit : 0;
        eof |= c == kEof ? bit : 0;
      }
    }
  }
};

/// Every whole chunk from `from` on, then the rest.
template <LineEnds kEnds>
BlockScan finishPlain(Carry c, Findings& f, const char* data, std::size_t from, std::size_t size) {
  for (std::size_t off = from; off < size && f.firstEof == kNoPosition; off += 64) {
    const std::size_t n = size - off < 64 ? size - off : 64;
    const PlainMasks m(data + off, n);
    const auto base = static_cast<std::uint32_t>(off);
    const bool usual = !m.eof && (!m.nul || f.nulsNoted());
    if (!usual || !takeUsual<kEnds, false>(c, base, m.cr, m.lf))
      takeAny<kEnds>(c, f, base, m.cr, m.lf, m.nul, m.eof);
  }
  return finish<kEnds>(c, f, size);
}

#if VOX_SCAN_X86

/// The bytes NUL and 1A, the rare ones, found by one shuffle: byte n of
/// each 16 of the table is what a byte whose low four bits are n must be to
/// be one of them (0 for n = 0, 1A for n = A, else 80, which no byte below
/// 80 is; a shuffle gives 0 for a byte from 80 on, which is none of them).
#define VOX_RARE_16 \
  0, -128, -128, -128, -128, -128, -128, -128, -128, -128, 0x1A, -128, -128, -128, -128, -128
alignas(64) constexpr char kRareTable[64] = {VOX_RARE_16, VOX_RARE_16, VOX_RARE_16, VOX_RARE_16};
#undef VOX_RARE_16

/// 16 bytes at p equal to `c`, as bits.
inline std::uint64_t bitsSse2(__m128i v, char c) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

template <LineEnds kEnds>
BlockScan scanSse2(Carry c, Findings& f, const char* data, std::size_t size) {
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
    const bool rare = _mm_movemask_epi8(odd) != 0;
    const auto base = static_cast<std::uint32_t>(off);
    if (!rare && takeUsual<kEnds, false>(c, base, cr, lf)) [[likely]]
      continue;
    std::uint64_t nul = 0, eof = 0;
    if (rare) {
      nul = bitsSse2(v0, 0) | bitsSse2(v1, 0) << 16 | bitsSse2(v2, 0) << 32 | bitsSse2(v3, 0) << 48;
      eof = bitsSse2(v0, kEof) | bitsSse2(v1, kEof) << 16 | bitsSse2(v2, kEof) << 32 |
            bitsSse2(v3, kEof) << 48;
      if (!eof && f.nulsNoted() && takeUsual<kEnds, false>(c, base, cr, lf)) continue;
    }
    takeAny<kEnds>(c, f, base, cr, lf, nul, eof);
    if (f.firstEof != kNoPosition) return finish<kEnds>(c, f, size);
  }
  return finishPlain<kEnds>(c, f, data, off, size);
}

#if VOX_SCAN_AVX2

#define VOX_AVX2 __attribute__((target("avx2,bmi,popcnt")))

/// 32 bytes equal to `c`, as bits.
VOX_AVX2 inline std::uint64_t bitsAvx2(__m256i v, char c) {
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
}

template <LineEnds kEnds>
VOX_AVX2 BlockScan scanAvx2(Carry c, Findings& f, const char* data, std::size_t size) {
  const __m256i rareTable = _mm256_load_si256(reinterpret_cast<const __m256i*>(kRareTable));
  std::size_t off = 0;
  for (; off + 64 <= size; off += 64) {
    const char* p = data + off;
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const std::uint64_t cr = bitsAvx2(v0, kCr) | bitsAvx2(v1, kCr) << 32;
    const std::uint64_t lf = bitsAvx2(v0, kLf) | bitsAvx2(v1, kLf) << 32;
    const __m256i odd = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(rareTable, v0), v0),
                                        _mm256_cmpeq_epi8(_mm256_shuffle_epi8(rareTable, v1), v1));
    const bool rare = !_mm256_testz_si256(odd, odd);
    const auto base = static_cast<std::uint32_t>(off);
    if (!rare && takeUsual<kEnds, true>(c, base, cr, lf)) [[likely]]
      continue;
    std::uint64_t nul = 0, eof = 0;
    if (rare) {
      nul = bitsAvx2(v0, 0) | bitsAvx2(v1, 0) << 32;
      eof = bitsAvx2(v0, kEof) | bitsAvx2(v1, kEof) << 32;
      if (!eof && f.nulsNoted() && takeUsual<kEnds, true>(c, base, cr, lf)) continue;
    }
    takeAny<kEnds>(c, f, base, cr, lf, nul, eof);
    if (f.firstEof != kNoPosition) return finish<kEnds>(c, f, size);
  }
  return finishPlain<kEnds>(c, f, data, off, size);
}

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("popcnt");
  return has;
}

#define VOX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi2,avx2,bmi,popcnt")))

/// The bytes 0 to 63.
alignas(64) constexpr char kIota[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

/// writeStarts by vector: the bits' positions packed into the low bytes
/// (compress), widened and stored sixteen at a time. Up to 15 entries past
/// the last are written over.
VOX_AVX512 inline std::uint32_t* writeStartsPacked(std::uint32_t* out, std::uint64_t m,
                                                   std::uint32_t base, __m512i iota) {
  const __m512i packed = _mm512_maskz_compress_epi8(m, iota);
  const __m512i from = _mm512_set1_epi32(static_cast<int>(base));
  // The masked forms: GCC 12 warns of its own unset operand in the others
  // (in the plain cast to 128 bits too).
  _mm512_storeu_si512(
      out, _mm512_add_epi32(
               _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm512_maskz_extracti32x4_epi32(0xF, packed, 0)),
               from));
  const int n = std::popcount(m);
  if (n > 16) [[unlikely]] {
    alignas(64) unsigned char rest[64];
    _mm512_store_si512(rest, packed);
    for (int k = 1; k < 4; ++k)
      _mm512_storeu_si512(
          out + 16 * k,
          _mm512_add_epi32(
              _mm512_maskz_cvtepu8_epi32(
                  0xFFFF, _mm_load_si128(reinterpret_cast<const __m128i*>(rest + 16 * k))),
              from));
  }
  return out + n;
}

/// The usual chunks from `off` (at least 1) on, while there are whole
/// ones: each byte is compared with the byte before it, which a load one
/// byte back gives, so that nothing is carried from chunk to chunk in
/// registers. Usual here: no NUL or 1A, and with CR ends every CR right
/// before a LF and every LF right after a CR (the chunk most CR LF files
/// are made of), with LF ends every CR before the chunk's last byte right
/// before a LF. The chunks taken give their starts at `c.out`; the offset
/// of the first chunk not taken is returned, and `c` holds the bits the
/// byte before it gives. The chunk before `off` was usual.
template <LineEnds kEnds>
VOX_AVX512 std::size_t takeUsualRun(Carry& c, const char* data, std::size_t off, std::size_t size,
                                    __m512i rareTable, __m512i iota) {
  const __m512i crs = _mm512_set1_epi8(static_cast<char>(kCr));
  const __m512i lfs = _mm512_set1_epi8(static_cast<char>(kLf));
  const __m512i ones = _mm512_set1_epi8(1);
  std::uint32_t* out = c.out;
  for (; off + 64 <= size; off += 64) {
    const __m512i v = _mm512_loadu_si512(data + off);
    const __m512i before = _mm512_loadu_si512(data + off - 1);
    // A line starts right after each LF.
    const __mmask64 starts = _mm512_cmpeq_epi8_mask(before, lfs);
    // The test without more compares into masks, which cost the most here:
    // per byte 0 or 1 for "not a LF", "the byte before is not a CR" and
    // "not NUL or 1A", put together by one logic instruction.
    const __m512i notLf = _mm512_min_epu8(_mm512_xor_si512(v, lfs), ones);
    const __m512i notAfterCr = _mm512_min_epu8(_mm512_xor_si512(before, crs), ones);
    const __m512i notRare =
        _mm512_min_epu8(_mm512_xor_si512(_mm512_shuffle_epi8(rareTable, v), v), ones);
    // CR ends: odd where the byte is a LF and the one before no CR, or the
    // other way round; LF ends: where the byte before is a CR and this no LF.
    // Either way odd where the byte is NUL or 1A. Only each byte's low bit
    // counts: the others are 0 in all three.
    constexpr int kOdd = kEnds == LineEnds::Cr ? 0x7D : 0x75;
    const __m512i odd = _mm512_ternarylogic_epi64(notLf, notAfterCr, notRare, kOdd);
    if (_mm512_test_epi8_mask(odd, ones) != 0) break;
    out = writeStartsPacked(out, _cvtmask64_u64(starts), static_cast<std::uint32_t>(off), iota);
  }
  c.out = out;
  const auto last = static_cast<unsigned char>(data[off - 1]);
  c.crIn = c.startIn = last == kCr;
  if constexpr (kEnds == LineEnds::Cr) {
    c.crLfIn = last == kLf;
    c.loneIn = 0;
  } else {
    c.startIn = last == kLf;
  }
  return off;
}

/// A whole chunk per vector: the compares give its masks, and the starts
/// are written by vector. Runs of usual chunks go by takeUsualRun.
template <LineEnds kEnds>
VOX_AVX512 BlockScan scanAvx512(Carry c, Findings& f, const char* data, std::size_t size) {
  const __m512i rareTable = _mm512_load_si512(kRareTable);
  const __m512i iota = _mm512_load_si512(kIota);
  const __m512i crs = _mm512_set1_epi8(static_cast<char>(kCr));
  const __m512i lfs = _mm512_set1_epi8(static_cast<char>(kLf));
  std::size_t off = 0;
  // The chunk before was usual: a run of usual chunks may follow.
  bool run = false;
  for (; off + 64 <= size; off += 64) {
    if (run) {
      run = false;
      off = takeUsualRun<kEnds>(c, data, off, size, rareTable, iota);
      if (off + 64 > size) break;
    }
    const __m512i v = _mm512_loadu_si512(data + off);
    const std::uint64_t cr = _mm512_cmpeq_epi8_mask(v, crs);
    const std::uint64_t lf = _mm512_cmpeq_epi8_mask(v, lfs);
    const std::uint64_t rare = _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(rareTable, v), v);
    const auto base = static_cast<std::uint32_t>(off);
    const std::uint64_t nul = rare ? _mm512_cmpeq_epi8_mask(v, _mm512_setzero_si512()) : 0;
    // Usual: nothing rare, or NULs that need no more noting.
    if (!rare || (rare == nul && f.nulsNoted())) [[likely]] {
      std::uint64_t starts;
      if (pairsOnly<kEnds>(c, cr, lf, starts)) [[likely]] {
        c.out = writeStartsPacked(c.out, starts, base, iota);
        run = !rare;
        continue;
      }
      if (usual<kEnds>(c, cr, lf)) {
        c.out = writeStartsPacked(c.out, lineStarts<kEnds>(c, cr, lf), base, iota);
        // With CR ends a usual chunk that is not all pairs ends lines at
        // a CR alone, which a run does not take.
        run = kEnds == LineEnds::Lf && !rare;
        continue;
      }
    }
    takeAny<kEnds>(c, f, base, cr, lf, nul, rare & ~nul);
    if (f.firstEof != kNoPosition) return finish<kEnds>(c, f, size);
  }
  return finishPlain<kEnds>(c, f, data, off, size);
}

bool hasAvx512() {
  static const bool has = hasAvx2() && __builtin_cpu_supports("avx512f") &&
                          __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi2");
  return has;
}

#endif
#endif

/// The scan of `kind` for line ends of the kind `kEnds`.
template <LineEnds kEnds>
BlockScan scanFor(ScanKind kind, const char* data, std::size_t size, std::uint32_t* starts,
                  std::uint32_t* unusual, std::size_t unusualRoom, bool afterCr) {
  Findings f{starts, unusual, unusualRoom};
  Carry c{starts};
  if (kEnds == LineEnds::Cr && afterCr) c.crIn = 1;
  switch (kind) {
#if VOX_SCAN_X86
    case ScanKind::Sse2:
      return scanSse2<kEnds>(c, f, data, size);
#if VOX_SCAN_AVX2
    case ScanKind::Avx2:
      return scanAvx2<kEnds>(c, f, data, size);
    case ScanKind::Avx512:
      return scanAvx512<kEnds>(c, f, data, size);
#endif
#endif
    default:
      return finishPlain<kEnds>(c, f, data, 0, size);
  }
}

}  // namespace

std::vector<ScanKind> availableScans() {
  std::vector<ScanKind> kinds = {ScanKind::Plain};
#if VOX_SCAN_X86
  kinds.push_back(ScanKind::Sse2);
#if VOX_SCAN_AVX2
  if (hasAvx2()) kinds.push_back(ScanKind::Avx2);
  if (hasAvx512()) kinds.push_back(ScanKind::Avx512);
#endif
#endif
  return kinds;
}

BlockScan scanBlockWith(ScanKind kind, const char* data, std::size_t size, std::uint32_t* starts,
                        std::uint32_t* unusual, std::size_t unusualRoom, LineEnds lineEnds,
                        bool afterCr) {
  if (lineEnds == LineEnds::Lf)
    return scanFor<LineEnds::Lf>(kind, data, size, starts, unusual, unusualRoom, false);
  return scanFor<LineEnds::Cr>(kind, data, size, starts, unusual, unusualRoom, afterCr);
}

BlockScan scanBlock(const char* data, std::size_t size, std::uint32_t* starts,
                    std::uint32_t* unusual, std::size_t unusualRoom, LineEnds lineEnds,
                    bool afterCr) {
#if VOX_SCAN_X86
#if VOX_SCAN_AVX2
  static const ScanKind best = hasAvx512() ? ScanKind::Avx512
                               : hasAvx2() ? ScanKind::Avx2
                                           : ScanKind::Sse2;
#else
  constexpr ScanKind best = ScanKind::Sse2;
#endif
#else
  constexpr ScanKind best = ScanKind::Plain;
#endif
  return scanBlockWith(best, data, size, starts, unusual, unusualRoom, lineEnds, afterCr);
}

}  // namespace vox
