#include "tally/run_tally.h"

#include <bit>
#include <cstring>
#include <utility>

#include "tally/answer_line.h"

namespace vox {

[[gnu::noinline]] void RunTally::countRun(const LineRun& run) {
  if (run.lfEnds != lfEnds_) {
    // The bytes past a line's end tell its length by the file's kind of
    // line ends: cells cached for the other kind do not hold.
    std::memset(cache_, 0, sizeof cache_);
    lfEnds_ = run.lfEnds;
  }
  buffer_ = run.data;
  const std::uint32_t* start = run.starts;
  const std::uint32_t* const end = run.starts + run.count;
  std::uint32_t from = run.start;
  std::uint64_t respondents = 0;
  for (;;) {
    start = countCachedLines(run.data, start, end, from, respondents);
    if (start == end) break;
    // The line from `from` to the next start has a cell not yet cached.
    const std::uint64_t number = table_.linesRead + (start - run.starts) + 1;
    const std::uint32_t next = *start++;
    PendingCell& cell = pending_[classifyAndCache(run, from, next, number)];
    ++cell.count;
    cell.last = from;
    from = next;
  }
  table_.respondentCount += respondents;
  table_.linesRead += run.count;
  if (from > bufferEnd_) bufferEnd_ = from;
  runsPending_ = true;
}

void RunTally::countReadLine(std::string_view line) {
  ++table_.linesRead;
  const LineClass c = classifyLine(line);
  // A line of a run before this one gives the cell its text first.
  if (c.counts()) commitCell(c.question * kAnswers + c.answer);
  countLine(table_, c, line);
}

void RunTally::commitToTable() {
  if (!runsPending_) return;
  for (std::size_t i = 0; i < seenCellCount_; ++i) commitCell(seenCells_[i]);
  table_.respondentCount += std::exchange(pending_[kSeparatorCell].count, 0);
  table_.uncounted.lines += std::exchange(pending_[kUncountedCell].count, 0);
  pending_[kNowhereCell].count = 0;
  bufferEnd_ = 0;
  runsPending_ = false;
}

inline std::uint64_t RunTally::keyOf(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t head;
    std::uint32_t tail;
    std::memcpy(&head, p, 8);       // columns 1 to 8
    std::memcpy(&tail, p + 10, 4);  // columns 11 to 14
    return (head & 0xFFFFFF00000000FFull) | std::uint64_t{tail} << 8;
  } else {
    std::uint64_t key = 0;
    for (int i : {7, 6, 5, 13, 12, 11, 10, 0}) key = key << 8 | static_cast<unsigned char>(p[i]);
    return key;
  }
}

inline std::uint64_t RunTally::cachedCell(const char* p) const {
  const std::uint64_t hash = keyOf(p) * kHashFactor;
  const std::size_t set = hash >> (64 - kCacheBits);
  const std::uint64_t tag = hash << kCacheBits;
  const std::uint64_t cell = cache_[0][set] ^ tag;
  if (cell < kCellLimit) [[likely]]
    return cell;
  return cache_[1][set] ^ tag;
}

[[gnu::noinline]] const std::uint32_t* RunTally::countCachedLines(const char* data,
                                                                  const std::uint32_t* start,
                                                                  const std::uint32_t* end,
                                                                  std::uint32_t& first,
                                                                  std::uint64_t& respondentsMet) {
  std::uint64_t respondents = 0;
  std::uint32_t next = first;
  for (; start != end; ++start) {
    const std::uint32_t from = next;
    const char* p = data + from;
    next = *start;
    // With its line end of one or two bytes: at most 10 characters, no
    // answer. An empty line's first byte is its line end.
    if (next - from < 12) {
      respondents += p[0] == '-';
      continue;
    }
    const std::uint64_t cell = cachedCell(p);
    if (cell >= kCellLimit) [[unlikely]] {
      next = from;
      break;
    }
    // Lines that count nowhere count in the nowhere cell, which is never
    // committed; separators in their own.
    PendingCell& pending = pending_[cell];
    ++pending.count;
    pending.last = from;
  }
  respondentsMet += respondents;
  first = next;
  return start;
}

inline bool RunTally::mayCount(std::uint64_t key) {
  const auto column = [key](int shift) { return static_cast<char>(key >> shift); };
  return column(0) == '-' || column(24) == ']' || column(32) == ']' || column(16) == '\r' ||
         column(16) == '\n';
}

// The first uncounted line of the file always comes here: no line before
// it had its key. The newest cell that counts goes first in its set, the
// one there second. A line that surely counts nowhere (free text, which
// mostly does not come again) takes the first place only from another such
// line or from none, so that it cannot push out a cell that counts.
[[gnu::noinline]] std::uint64_t RunTally::classifyAndCache(const LineRun& run, std::uint32_t from,
                                                           std::uint32_t next,
                                                           std::uint64_t number) {
  const std::uint64_t key = keyOf(run.data + from);
  const std::uint64_t hash = key * kHashFactor;
  const std::size_t set = hash >> (64 - kCacheBits);
  // The hash loses nothing: its bits below the set's index (the tag),
  // kept with the cell, tell the key again.
  const std::uint64_t tag = hash << kCacheBits;
  std::uint64_t cell = kNowhereCell;
  if (mayCount(key)) {
    const std::string_view line = run.line(from, next);
    const LineClass c = classifyLine(line);
    if (c.kind == LineClass::Separator) cell = kSeparatorCell;
    if (c.kind == LineClass::Uncounted) {
      cell = kUncountedCell;
      // Counted at the commit; the first one's number and reason now.
      Uncounted& uncounted = table_.uncounted;
      if (uncounted.firstLine == 0) {
        uncounted.firstLine = number;
        uncounted.firstReason = uncountedReason(line);
      }
    }
    if (c.counts()) {
      cell = c.question * kAnswers + c.answer;
      if (!cellSeen_[cell]) seenCells_[seenCellCount_++] = static_cast<std::uint16_t>(cell);
      cellSeen_[cell] = true;
    }
  }
  if (cell == kNowhereCell) {
    // The first place holds a cell that counts when it holds any other
    // cell than the nowhere cell.
    const std::uint64_t first = cache_[0][set];
    const bool firstCounts = first != 0 && (first & (kCellLimit - 1)) != kNowhereCell;
    cache_[firstCounts ? 1 : 0][set] = tag | kNowhereCell;
  } else {
    cache_[1][set] = cache_[0][set];
    cache_[0][set] = tag | cell;
  }
  return cell;
}

void RunTally::commitCell(std::size_t cell) {
  PendingCell& pending = pending_[cell];
  if (pending.count == 0) return;
  const std::size_t q = cell / kAnswers, a = cell % kAnswers;
  table_.answerCount[q][a] += std::exchange(pending.count, 0);
  // The last line's end: its CR, or its LF with LF line ends (a CR stands
  // in such a line only right before the LF).
  const char* p = buffer_ + pending.last;
  const char* end =
      static_cast<const char*>(std::memchr(p, lfEnds_ ? '\n' : '\r', bufferEnd_ - pending.last));
  if (lfEnds_ && end[-1] == '\r') --end;
  std::string_view line(p, static_cast<std::size_t>(end - p));
  setCellText(table_.answerText[q][a], countedText(line.substr(0, kMaxText)));
}

}  // namespace vox
