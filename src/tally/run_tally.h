// The tally by runs: the quick way through the ordinary lines of an answer
// file, giving the table exactly what classifying and counting each line
// by itself would (answer_line.h), the uncounted lines too.
//
// A line's class depends only on a few of its columns and its length, so
// the class is looked up by a key of those bytes (keyOf) in a cache of two
// ways of 4096 sets, and worked out (classifyAndCache) only on a miss. The
// cache holds, per key, the cell the line counts in: an answer cell, or one
// of three cells past them for separators, uncounted lines and lines that
// count nowhere. A line of a run costs its cell's pending count one more
// and the note of where it starts; the counts, and the text of each cell's
// last line, go into the table at commitToTable.
//
// Rules for the caller:
// - The runs of a reader go to countRun, the lines it gives by readLine to
//   countReadLine, all in the file's order.
// - commitToTable comes before the reader's buffer is refilled, while the
//   lines of the runs since the last commit still stand in it, and once at
//   the end.
// - One RunTally serves one table and one reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/text_file.h"
#include "tally/tally_table.h"

namespace vox {

/// The tally of the line runs of one reader into one table.
class RunTally {
 public:
  /// A tally into `table`.
  explicit RunTally(TallyTable& table) : table_(table) {}

  /// Count the lines of `run`.
  void countRun(const LineRun& run);

  /// Count one line that came by readLine, its text at once. The buffer
  /// still holds the lines of the runs counted since the last commit.
  void countReadLine(std::string_view line);

  /// Put the pending counts and texts of the lines counted into the table.
  void commitToTable();

 private:
  static constexpr std::size_t kCells = kQuestions * kAnswers;
  static constexpr std::size_t kNowhereCell = kCells;        ///< where skipped lines count
  static constexpr std::size_t kSeparatorCell = kCells + 1;  ///< where separator lines count
  static constexpr std::size_t kUncountedCell = kCells + 2;  ///< where uncounted lines count
  /// The cache's sets: 2^kCacheBits in each of its two ways, by a key's hash.
  static constexpr int kCacheBits = 12;
  /// The cells a cache entry can name lie below it: every cell and the
  /// three past them. A lookup that gives it or more found nothing.
  static constexpr std::uint64_t kCellLimit = std::uint64_t{1} << kCacheBits;
  static_assert(kUncountedCell < kCellLimit);
  /// An odd number: multiplying by it mixes a key's bytes and loses none.
  static constexpr std::uint64_t kHashFactor = 0x9E3779B97F4A7C15ull;

  /// Lines counted in a cell since the last commit, and where the last of
  /// them starts in the buffer.
  struct PendingCell {
    std::uint32_t count;  ///< lines
    std::uint32_t last;   ///< the start of the last one
  };

  /// The key of a line of at least 10 characters in a run, starting at
  /// `p`: the columns that decide its class, 1 in the low byte, 11 to 14
  /// above it, 6 to 8 at the top. The bytes past a shorter line's end stand
  /// in for the columns it lacks: the first of them is its line end (a CR,
  /// or with LF line ends a LF or the CR of a CR LF), which no line of a
  /// run holds otherwise, so they tell its length too. Column 1 is never
  /// NUL: no key is 0.
  static std::uint64_t keyOf(const char* p);

  /// The cached cell of the line starting at `p`, or a value of kCellLimit
  /// or more when the cache has none.
  std::uint64_t cachedCell(const char* p) const;

  /// Count the lines from `first` on, whose next lines start at `start` up
  /// to `end`, while the cache has their cells; short separators go to
  /// `respondentsMet`. Where it stopped: `end`, or the next start of the
  /// line whose cell is not cached, which then starts at `first`. Apart
  /// from classifyAndCache, so that the loop keeps its constants in
  /// registers.
  const std::uint32_t* countCachedLines(const char* data, const std::uint32_t* start,
                                        const std::uint32_t* end, std::uint32_t& first,
                                        std::uint64_t& respondentsMet);

  /// False when the line of key `key` surely counts nowhere: no separator,
  /// no "]" in column 13 or 14 and more than 11 characters (column 12 is
  /// neither a CR nor a LF), so that it fits no answer form.
  static bool mayCount(std::uint64_t key);

  /// Classify the run's line from `from` to `next` (the next line's start),
  /// line `number` of the file, and cache its cell; the cell.
  std::uint64_t classifyAndCache(const LineRun& run, std::uint32_t from, std::uint32_t next,
                                 std::uint64_t number);

  /// Put the pending count and the text of `cell`'s lines into the table.
  void commitCell(std::size_t cell);

  TallyTable& table_;  ///< the table counted into
  // Zeroed as a whole, not entry by entry.
  /// The cache, in two ways by the key's hash: per entry the hash's bits
  /// below the set's index, and the cell. 0 where it holds none: that
  /// would match only a key whose low 52 bits are 0, and column 1 is never
  /// NUL.
  std::uint64_t cache_[2][std::size_t{1} << kCacheBits] = {};
  /// The lines pending per answer cell and per cell past them.
  PendingCell pending_[kUncountedCell + 1] = {};
  bool cellSeen_[kCells] = {};       ///< answer cells that the cache has named
  std::uint16_t seenCells_[kCells];  ///< those cells, in the order first named
  std::size_t seenCellCount_ = 0;    ///< how many
  const char* buffer_ = nullptr;     ///< the buffer of the runs since the last commit
  std::uint32_t bufferEnd_ = 0;      ///< the end of the last line counted from it
  bool runsPending_ = false;         ///< runs were counted since the last commit
  bool lfEnds_ = false;              ///< the runs' kind of line ends
};

}  // namespace vox
