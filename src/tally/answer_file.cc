#include "tally/answer_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/location.h"
#include "base/value_text.h"
#include "files/text_file.h"
#include "tally/number_field.h"

namespace vox {

namespace {

/// A line seen by its columns, counted from 1.
struct Columns {
  const char* line;
  /// The character in column `n`.
  char operator[](std::size_t n) const { return line[n - 1]; }
  /// `count` characters from column `n` on.
  std::string_view from(std::size_t n, std::size_t count) const { return {line + n - 1, count}; }
};

/// The question cell of columns 6 to 8 (c[n] is column n) by the number
/// rules: their value when above 0, else that of columns 6 and 7; false for
/// no number or one outside the table.
[[gnu::noinline]] bool anyQuestionIndex(Columns c, int* q) {
  std::string_view wide = c.from(6, 3);
  int plain;
  if (plainField(wide, &plain)) {
    // Columns 6 and 7 of a plain field of value 0 are 0 as well.
    *q = plain;
    return plain > 0 && plain < kQuestions;
  }
  double value = fieldValue(wide);
  if (!(value > 0)) value = fieldValue(wide.substr(0, 2));
  return value != 0 && tableIndex(value, kQuestions - 1, q);
}

/// The question cell of an answer line of at least 8 characters.
inline bool questionIndex(Columns c, int* q) {
  // The usual "1: " and "12:" first.
  const unsigned d6 = static_cast<unsigned char>(c[6]) - '0';
  const unsigned d7 = static_cast<unsigned char>(c[7]) - '0';
  if (d6 < 10 && c[7] == ':') {
    *q = static_cast<int>(d6);
    return d6 != 0;
  }
  if (d6 < 10 && d7 < 10 && c[8] == ':') {
    *q = static_cast<int>(d6 * 10 + d7);
    return *q != 0;
  }
  return anyQuestionIndex(c, q);
}

/// The answer cell of a numbered answer's columns 12 and 13 by the number
/// rules; false for the value 0 or one outside the table.
[[gnu::noinline]] bool anyNumberedIndex(Columns c, int* a) {
  std::string_view digits = c.from(12, 2);
  int plain;
  if (plainField(digits, &plain)) {
    *a = plain;
    return plain > 0 && plain < kAnswers;
  }
  double value = fieldValue(digits);
  return value != 0 && tableIndex(value, kAnswers - 1, a);
}

/// The answer cell of a numbered answer, the usual " 3" and "10" first.
inline bool numberedIndex(Columns c, int* a) {
  const unsigned d13 = static_cast<unsigned char>(c[13]) - '0';
  if (d13 < 10) {
    const unsigned d12 = static_cast<unsigned char>(c[12]) - '0';
    if (c[12] == ' ') {
      *a = static_cast<int>(d13);
      return d13 != 0;
    }
    if (d12 < 10) {
      *a = static_cast<int>(d12 * 10 + d13);
      return *a != 0 && *a < kAnswers;
    }
  }
  return anyNumberedIndex(c, a);
}

/// What one line does to the table.
struct Fate {
  enum Kind : std::uint8_t {
    Skip,        ///< nothing
    Respondent,  ///< one more respondent
    Uncounted,   ///< shaped like an answer, but counts in no cell
    Text,        ///< counts in cell (q, a), with the line from `from` on as its text
    Yes,         ///< counts in cell (q, a), with the text "Yes"
    No,          ///< counts in cell (q, a), with the text "No"
  };
  Kind kind = Skip;
  std::uint8_t q = 0;
  std::uint8_t a = 0;
  std::uint8_t from = 0;  ///< where the answer text starts, 0-based
};

/// The value of a line's question field (columns 6 to 8, else 6 and 7),
/// as the question rules read it; 0 for none. The line has at least 8
/// characters.
double questionValue(Columns c) {
  double value = fieldValue(c.from(6, 3));
  if (!(value > 0)) value = fieldValue(c.from(6, 2));
  return value;
}

/// The fate of a line of an answer form that counts in no cell: uncounted
/// when it has a question number, else skipped.
[[gnu::noinline]] Fate notCounted(Columns c) {
  return questionValue(c) != 0 ? Fate{Fate::Uncounted} : Fate{};
}

/// The fate of `line` by the column forms.
Fate classifyLine(std::string_view line) {
  const std::size_t size = line.size();
  const Columns c{line.data()};
  if (size < 11) {
    // Too short for any answer form, but it may still be a separator.
    return size != 0 && c[1] == '-' ? Fate{Fate::Respondent} : Fate{};
  }
  if (c[1] == '-') return Fate{Fate::Respondent};

  int a;
  Fate fate{Fate::Text};
  if (size >= 14 && c[14] == ']' && (c[12] == '[' || c[11] == '[')) {
    if (c[12] == '[') {  // letter answer: "[" in column 12, whatever stands in 11
      a = static_cast<unsigned char>(c[13]) - 64;
      if (a <= 0 || a >= kAnswers) return notCounted(c);
      fate.from = 11;
    } else {  // numbered answer: "[" in column 11
      if (!numberedIndex(c, &a)) return notCounted(c);
      fate.from = 10;
    }
  } else if (size >= 13 && c[11] == '[' && c[13] == ']') {
    // Bracketed yes/no; neither "Y" nor "N" is no answer of its own.
    if (c[12] == 'Y') {
      a = 1;
    } else if (c[12] == 'N') {
      a = 2;
    } else {
      return notCounted(c);
    }
    fate.from = 10;
  } else if (size == 11 && c[11] == 'Y') {
    a = 1;
    fate.kind = Fate::Yes;
  } else if (size == 11 && c[11] == 'N') {
    a = 2;
    fate.kind = Fate::No;
  } else {
    return {};
  }

  int q;
  if (!questionIndex(c, &q)) return notCounted(c);
  fate.q = static_cast<std::uint8_t>(q);
  fate.a = static_cast<std::uint8_t>(a);
  return fate;
}

/// The answer text that `fate` gives `line`.
std::string_view answerText(const Fate& fate, std::string_view line) {
  switch (fate.kind) {
    case Fate::Yes:
      return "Yes";
    case Fate::No:
      return "No";
    default:
      return line.substr(fate.from);
  }
}

/// Set a cell's text.
inline void setText(std::string& cell, std::string_view text) {
  // An answer mostly comes with the text it came with before: overwrite it
  // in place when the length is the same.
  if (cell.size() == text.size()) {
    std::memcpy(cell.data(), text.data(), text.size());
  } else {
    cell.assign(text);
  }
}

/// Count the uncounted line `line`, line `number` of the file.
[[gnu::noinline]] void countUncounted(Uncounted& uncounted, std::string_view line,
                                      std::uint64_t number) {
  ++uncounted.lines;
  if (uncounted.firstLine != 0) return;
  uncounted.firstLine = number;
  uncounted.firstReason = uncountedReason(line);
}

/// Count `line`, whose fate is `fate`, into `table`; it is the table's
/// last line read.
void tallyFate(TallyTable& table, const Fate& fate, std::string_view line) {
  if (fate.kind == Fate::Skip) return;
  if (fate.kind == Fate::Respondent) {
    ++table.respondentCount;
    return;
  }
  if (fate.kind == Fate::Uncounted) {
    countUncounted(table.uncounted, line, table.linesRead);
    return;
  }
  ++table.answerCount[fate.q][fate.a];
  setText(table.answerText[fate.q][fate.a], answerText(fate, line));
}

/// The answer text of a line that counts in some cell (its fate is Text,
/// Yes or No), as answerText(classifyLine(line), line) gives it: only the
/// plain form is 11 characters long, and the letter form alone has "[" in
/// column 12 and "]" in column 14 among the others.
std::string_view countedText(std::string_view line) {
  if (line.size() == 11) return line[10] == 'Y' ? "Yes" : "No";
  const bool letter = line.size() >= 14 && line[11] == '[' && line[13] == ']';
  return line.substr(letter ? 11 : 10);
}

/// The tally of line runs. A line's fate depends only on its column 1 (a
/// "-"), its columns 6 to 8 and 11 to 14, and on whether it is shorter than
/// 11 characters or 11, 12, 13 or more long; so fates are kept by those
/// columns in a small table and worked out on a miss. Per line only the
/// cell's count grows and where its last line starts is remembered; counts
/// and texts go into the table when settle() is called, before the
/// reader's buffer is reused.
class RunTally {
 public:
  explicit RunTally(TallyTable& table) : table_(table) {}

  /// Count the lines of `run`.
  [[gnu::noinline]] void take(const LineRun& run) {
    if (run.lfEnds != lfEnds_) {
      // The bytes past a line's end tell its length by the file's kind of
      // line ends: fates learnt for the other kind do not hold.
      std::memset(known_, 0, sizeof known_);
      lfEnds_ = run.lfEnds;
    }
    data_ = run.data;
    const std::uint32_t* start = run.starts;
    const std::uint32_t* const end = run.starts + run.count;
    std::uint32_t from = run.start;
    std::uint64_t respondents = 0;
    for (;;) {
      start = countKnown(run.data, start, end, from, respondents);
      if (start == end) break;
      // The line from `from` to the next start has a fate not yet known.
      const std::uint64_t number = table_.linesRead + (start - run.starts) + 1;
      const std::uint32_t next = *start++;
      Slot& slot = slots_[learn(run, from, next, number)];
      ++slot.count;
      slot.last = from;
      from = next;
    }
    table_.respondentCount += respondents;
    table_.linesRead += run.count;
    if (from > dataEnd_) dataEnd_ = from;
    taken_ = true;
  }

  /// Count one line that came by readLine, its text at once. The buffer
  /// still holds the lines of the runs taken since the last settle().
  void takeLine(std::string_view line) {
    ++table_.linesRead;
    const Fate fate = classifyLine(line);
    // A line of a run before this one gives the cell its text first.
    if (fate.kind >= Fate::Text) flush(fate.q * kAnswers + fate.a);
    tallyFate(table_, fate, line);
  }

  /// Put the counts and texts of the lines taken into the table.
  void settle() {
    if (!taken_) return;
    for (std::size_t i = 0; i < learntCount_; ++i) flush(learntList_[i]);
    table_.respondentCount += std::exchange(slots_[kSeparators].count, 0);
    table_.uncounted.lines += std::exchange(slots_[kUncounted].count, 0);
    slots_[kSpare].count = 0;
    dataEnd_ = 0;
    taken_ = false;
  }

 private:
  static constexpr std::size_t kCells = kQuestions * kAnswers;
  static constexpr std::size_t kSpare = kCells;           ///< where skipped lines count
  static constexpr std::size_t kSeparators = kCells + 1;  ///< where separator lines count
  static constexpr std::size_t kUncounted = kCells + 2;   ///< where uncounted lines count
  static constexpr int kKnownBits = 12;  ///< known fates in two ways of 12 bits of a key's hash
  /// The cells a known fate can name: every cell, the spare, the separators
  /// and the uncounted lines.
  static constexpr std::uint64_t kKnownCells = std::uint64_t{1} << kKnownBits;
  static_assert(kUncounted < kKnownCells);
  /// An odd number: multiplying by it mixes a key's bytes and loses none.
  static constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;

  /// The columns that decide the fate of a line of at least 10 characters
  /// in a run: 1 in the low byte, 11 to 14 above it, 6 to 8 at the top. The
  /// bytes past a shorter line's end stand in for the columns it lacks: the
  /// first of them is its line end (a CR, or with LF line ends a LF or the
  /// CR of a CR LF), which no line of a run holds otherwise, so they tell
  /// its length too. Column 1 is never NUL: no key is 0.
  static std::uint64_t keyOf(const char* p) {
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

  /// The known fate's cell of a line starting at `p`, or a value of
  /// kKnownCells or more when it is not known.
  std::uint64_t knownCell(const char* p) const {
    const std::uint64_t hash = keyOf(p) * kMix;
    const std::size_t set = hash >> (64 - kKnownBits);
    const std::uint64_t tag = hash << kKnownBits;
    const std::uint64_t cell = known_[0][set] ^ tag;
    if (cell < kKnownCells) [[likely]]
      return cell;
    return known_[1][set] ^ tag;
  }

  /// Count the lines from `first` on, whose next lines start at `start`
  /// up to `end`, while their fates are known; short separators go to
  /// `respondentsMet`. Where it stopped: `end`, or the next start of the
  /// line whose fate is not known, which then starts at `first`. Apart
  /// from learn(), so that the loop keeps its constants in registers.
  [[gnu::noinline]] const std::uint32_t* countKnown(const char* data, const std::uint32_t* start,
                                                    const std::uint32_t* end, std::uint32_t& first,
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
      const std::uint64_t cell = knownCell(p);
      if (cell >= kKnownCells) [[unlikely]] {
        next = from;
        break;
      }
      // Lines that count nowhere count in the spare cell, which is never
      // settled; separators in their own.
      Slot& slot = slots_[cell];
      ++slot.count;
      slot.last = from;
    }
    respondentsMet += respondents;
    first = next;
    return start;
  }

  /// False when the line of key `key` surely counts nowhere: no separator,
  /// no "]" in column 13 or 14 and more than 11 characters (column 12 is
  /// neither a CR nor a LF), so that it fits no answer form.
  static bool mayCount(std::uint64_t key) {
    const auto column = [key](int shift) { return static_cast<char>(key >> shift); };
    return column(0) == '-' || column(24) == ']' || column(32) == ']' || column(16) == '\r' ||
           column(16) == '\n';
  }

  /// Lines counted in a cell since the last settle(), and where the last
  /// of them starts in the buffer.
  struct Slot {
    std::uint32_t count;
    std::uint32_t last;
  };

  /// Work out the fate of the run's line from `from` to `next` (the next
  /// line's start), line `number` of the file, into the known fates; its
  /// cell. The first uncounted line of the file always comes here: no line
  /// before it had its key. The newest fate that
  /// counts goes first in its set, the one there second. A line that
  /// surely counts nowhere (free text, which mostly does not come again)
  /// takes the first place only from another such line or from none, so
  /// that it cannot push out a fate that counts.
  [[gnu::noinline]] std::uint64_t learn(const LineRun& run, std::uint32_t from, std::uint32_t next,
                                        std::uint64_t number) {
    const std::uint64_t key = keyOf(run.data + from);
    const std::uint64_t hash = key * kMix;
    const std::size_t set = hash >> (64 - kKnownBits);
    // The hash loses nothing: its bits below the set's index (the tag),
    // kept with the cell, tell the key again.
    const std::uint64_t tag = hash << kKnownBits;
    std::uint64_t cell = kSpare;
    if (mayCount(key)) {
      const std::string_view line = run.line(from, next);
      const Fate fate = classifyLine(line);
      if (fate.kind == Fate::Respondent) cell = kSeparators;
      if (fate.kind == Fate::Uncounted) {
        cell = kUncounted;
        // Counted at settle(); the first one's number and reason now.
        Uncounted& uncounted = table_.uncounted;
        if (uncounted.firstLine == 0) {
          uncounted.firstLine = number;
          uncounted.firstReason = uncountedReason(line);
        }
      }
      if (fate.kind >= Fate::Text) {
        cell = fate.q * kAnswers + fate.a;
        if (!learnt_[cell]) learntList_[learntCount_++] = static_cast<std::uint16_t>(cell);
        learnt_[cell] = true;
      }
    }
    if (cell == kSpare) {
      // The first place holds a fate that counts when it holds any other
      // cell than the spare.
      const std::uint64_t first = known_[0][set];
      const bool firstCounts = first != 0 && (first & (kKnownCells - 1)) != kSpare;
      known_[firstCounts ? 1 : 0][set] = tag | kSpare;
    } else {
      known_[1][set] = known_[0][set];
      known_[0][set] = tag | cell;
    }
    return cell;
  }

  /// Put the count and the text of `cell`'s lines since the last settle()
  /// into the table.
  void flush(std::size_t cell) {
    Slot& slot = slots_[cell];
    if (slot.count == 0) return;
    const std::size_t q = cell / kAnswers, a = cell % kAnswers;
    table_.answerCount[q][a] += std::exchange(slot.count, 0);
    // The last line's end: its CR, or its LF with LF line ends (a CR stands
    // in such a line only right before the LF).
    const char* p = data_ + slot.last;
    const char* end =
        static_cast<const char*>(std::memchr(p, lfEnds_ ? '\n' : '\r', dataEnd_ - slot.last));
    if (lfEnds_ && end[-1] == '\r') --end;
    std::string_view line(p, static_cast<std::size_t>(end - p));
    setText(table_.answerText[q][a], countedText(line.substr(0, kMaxText)));
  }

  TallyTable& table_;
  // Zeroed as a whole, not entry by entry.
  /// Known fates in two ways, by the key's hash: the hash's bits below
  /// the index, and the cell. 0 where none is known: that would match only
  /// a key whose low 52 bits are 0, and column 1 is never NUL.
  std::uint64_t known_[2][std::size_t{1} << kKnownBits] = {};
  Slot slots_[kUncounted + 1] = {};
  bool learnt_[kCells] = {};          ///< cells named by a known fate
  std::uint16_t learntList_[kCells];  ///< those cells
  std::size_t learntCount_ = 0;
  const char* data_ = nullptr;  ///< the buffer of the runs since the last settle()
  std::uint32_t dataEnd_ = 0;   ///< the end of the last line taken from it
  bool taken_ = false;          ///< runs were taken since the last settle()
  bool lfEnds_ = false;         ///< the runs' kind of line ends
};

/// The respondents per question, block by block: the questions of the
/// block being read, and the blocks before it that answered each.
class BlockRespondents {
 public:
  /// A counted line of question `q` in the block being read.
  void answered(std::uint8_t q) {
    if (inBlock_[q]) return;
    inBlock_[q] = true;
    questions_[questionCount_++] = q;
  }
  /// A separator line: the block being read ends and the next begins.
  void nextBlock() {
    for (std::size_t i = 0; i < questionCount_; ++i) {
      ++perQuestion_[questions_[i]];
      inBlock_[questions_[i]] = false;
    }
    questionCount_ = 0;
  }
  /// The respondents per question once the last block has ended.
  const std::array<std::uint64_t, kQuestions>& total() {
    nextBlock();
    return perQuestion_;
  }

 private:
  std::array<std::uint64_t, kQuestions> perQuestion_ = {};
  bool inBlock_[kQuestions] = {};       ///< questions answered in the block
  std::uint8_t questions_[kQuestions];  ///< those questions
  std::size_t questionCount_ = 0;
};

/// Read every line of `reader` by the exact reader into `table`, with the
/// respondents per question.
void tallyByLineWithRespondents(TallyTable& table, TextReader& reader) {
  BlockRespondents respondents;
  while (!reader.atEnd()) {
    const std::string_view line = reader.readLineView();
    ++table.linesRead;
    const Fate fate = classifyLine(line);
    tallyFate(table, fate, line);
    if (fate.kind == Fate::Respondent) respondents.nextBlock();
    if (fate.kind >= Fate::Text) respondents.answered(fate.q);
  }
  table.questionRespondents = respondents.total();
}

}  // namespace

std::string uncountedReason(std::string_view line) {
  if (line.size() < 11 || classifyLine(line).kind != Fate::Uncounted) return {};
  const Columns c{line.data()};
  int q;
  if (!questionIndex(c, &q)) {
    std::string field(c.from(6, 3));
    field.erase(0, field.find_first_not_of(' '));
    field.erase(std::min(field.find(':'), field.find_last_not_of(' ') + 1));
    return "its question, " + field + ", is outside 1 to 99";
  }
  // The answer form, in the order classifyLine tests them; a plain Y or N
  // always counts when its question does.
  const bool closed14 = line.size() >= 14 && c[14] == ']';
  const bool letter = closed14 && c[12] == '[';
  const std::string shown(letter ? c.from(12, 3) : closed14 ? c.from(11, 4) : c.from(11, 3));
  if (shown.find_first_not_of("[ ]") == std::string::npos) return "its brackets hold no answer";
  if (letter) return "its answer " + shown + " is no letter A to Z";
  if (closed14) return "its answer " + shown + " is no number 1 to 26";
  return "its answer " + shown + " is neither [Y] nor [N]";
}

void tallyLine(TallyTable& table, std::string_view line) {
  ++table.linesRead;
  tallyFate(table, classifyLine(line), line);
}

void tallyAnswers(TallyTable& table, TextReader& reader, RespondentCounts respondents) {
  if (respondents == RespondentCounts::PerQuestion) {
    tallyByLineWithRespondents(table, reader);
    return;
  }
  RunTally runs(table);
  for (;;) {
    // The texts taken stand in the reader's buffer until it is refilled.
    if (!reader.nextLineInBuffer()) runs.settle();
    if (reader.atEnd()) break;
    const LineRun run = reader.readLineRun();
    if (run.count != 0) {
      runs.take(run);
    } else {
      runs.takeLine(reader.readLineView());
    }
  }
}

TextReader readAnswerFile(std::string_view answerFile, TallyTable& table,
                          RespondentCounts respondents) {
  StepScope step(Step::AnswerOpen);
  TextReader reader = TextReader::openInput(answerFile);
  step.next(Step::AnswerRead);
  tallyAnswers(table, reader, respondents);
  return reader;
}

}  // namespace vox
