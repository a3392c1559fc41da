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
    Text,        ///< counts in cell (q, a), with the line from `from` on as its text
    Yes,         ///< counts in cell (q, a), with the text "Yes"
    No,          ///< counts in cell (q, a), with the text "No"
  };
  Kind kind = Skip;
  std::uint8_t q = 0;
  std::uint8_t a = 0;
  std::uint8_t from = 0;  ///< where the answer text starts, 0-based
};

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
      if (a <= 0 || a >= kAnswers) return {};
      fate.from = 11;
    } else {  // numbered answer: "[" in column 11
      if (!numberedIndex(c, &a)) return {};
      fate.from = 10;
    }
  } else if (size >= 13 && c[11] == '[' && c[13] == ']') {
    // Bracketed yes/no; neither "Y" nor "N" is no answer of its own.
    if (c[12] == 'Y') {
      a = 1;
    } else if (c[12] == 'N') {
      a = 2;
    } else {
      return {};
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
  if (!questionIndex(c, &q)) return {};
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
inline void setText(std::string& cell, const char* text, std::size_t size) {
  // An answer mostly comes with the text it came with before: overwrite it
  // in place when the length is the same.
  if (cell.size() == size) {
    std::memcpy(cell.data(), text, size);
  } else {
    cell.assign(text, size);
  }
}

/// Count `line`, whose fate is `fate`, into `table`.
void tallyFate(TallyTable& table, const Fate& fate, std::string_view line) {
  if (fate.kind == Fate::Skip) return;
  if (fate.kind == Fate::Respondent) {
    ++table.respondentCount;
    return;
  }
  ++table.answerCount[fate.q][fate.a];
  const std::string_view text = answerText(fate, line);
  setText(table.answerText[fate.q][fate.a], text.data(), text.size());
}

/// The tally of line runs. A line's fate depends only on its columns 6 to
/// 8 and 11 to 14 and on whether it is 11, 12, 13 or more characters long,
/// so fates are kept by those in a small table and worked out on a miss.
/// Per line only the cell is counted and its text remembered where it
/// stands in the reader's buffer; counts and texts go into the table when
/// settle() is called, before the buffer is reused.
class RunTally {
 public:
  explicit RunTally(TallyTable& table) : table_(table) {}

  /// Count the lines of `run`.
  void take(const LineRun& run) {
    if (run.lfEnds)
      takeLines<true>(run);
    else
      takeLines<false>(run);
  }

  /// Count one line that came by readLine, its text at once.
  void takeLine(std::string_view line) {
    const Fate fate = classifyLine(line);
    tallyFate(table_, fate, line);
    // A line of a run before this one no longer gives the cell its text.
    if (fate.kind >= Fate::Text) pending_[fate.q * kAnswers + fate.a].line = nullptr;
  }

  /// Put the counts and texts of the lines taken into the table.
  void settle() {
    for (std::size_t i = 0; i < listed_; ++i) {
      const std::size_t cell = cells_[i];
      Pending& pending = pending_[cell];
      const std::uint64_t counted = std::exchange(pending.count, 0);
      if (cell == kSpare) continue;
      const std::size_t q = cell / kAnswers, a = cell % kAnswers;
      table_.answerCount[q][a] += counted;
      if (!pending.line) {
        continue;
      } else if (pending.form == kYes) {
        setText(table_.answerText[q][a], "Yes", 3);
      } else if (pending.form == kNo) {
        setText(table_.answerText[q][a], "No", 2);
      } else {
        setText(table_.answerText[q][a], pending.line + pending.form, pending.size - pending.form);
      }
    }
    listed_ = 0;
  }

 private:
  /// Count the lines of `run`, whose line ends are LFs (kLf) or CRs.
  template <bool kLf>
  [[gnu::noinline]] void takeLines(const LineRun& run) {
    std::uint64_t respondents = 0;
    std::size_t listed = listed_;
    // The run's fields in locals: the stores below could alias them.
    const char* const data = run.data;
    const std::uint32_t* const ends = run.ends;
    const std::size_t count = run.count;
    std::uint32_t from = run.start;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t end = ends[i];
      const char* p = data + from;
      std::size_t size = end - from;
      if constexpr (kLf) {
        // A CR right before the LF goes with it.
        size -= size != 0 && p[size - 1] == '\r';
        from = end + 1;
      } else {
        from = end + 1 + (data[end + 1] == '\n');
      }
      // An empty line's first byte is its line end.
      if (p[0] == '-') {
        ++respondents;
        continue;
      }
      if (size < 11) continue;
      if (size > kMaxText) [[unlikely]]
        size = kMaxText;
      const std::uint64_t key = keyOf(p);
      Known& known = known_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kKnownBits)];
      if (known.key != key) [[unlikely]]
        learn(known, key, {p, size});
      // Lines that count nowhere count in the spare cell, which is never settled.
      const std::uint16_t cell = known.cell;
      Pending& pending = pending_[cell];
      const std::uint64_t counted = pending.count;
      pending.count = counted + 1;
      pending.line = p;
      pending.size = static_cast<std::uint32_t>(size);
      pending.form = known.form;
      // A cell is listed at its first line since the last settle().
      cells_[listed] = cell;
      listed += counted == 0;
    }
    table_.respondentCount += respondents;
    listed_ = listed;
  }

  static constexpr std::size_t kCells = kQuestions * kAnswers;
  static constexpr std::size_t kSpare = kCells;  ///< where skipped lines count
  static constexpr int kKnownBits = 12;
  static constexpr std::uint16_t kYes = 0xFFFE;  ///< the form of a plain "Y"
  static constexpr std::uint16_t kNo = 0xFFFF;   ///< the form of a plain "N"

  /// The columns that decide the fate of a line of at least 11 characters
  /// in a run: 6 to 8 and 11 to 14. The bytes past a shorter line's end
  /// stand in for the columns it lacks: the first of them is its CR or LF,
  /// which no line of a run holds, so they tell its length too.
  static std::uint64_t keyOf(const char* p) {
    if constexpr (std::endian::native == std::endian::little) {
      std::uint64_t head, tail;
      std::memcpy(&head, p, 8);      // columns 1 to 8
      std::memcpy(&tail, p + 6, 8);  // columns 7 to 14
      return (head & 0xFFFFFF0000000000ull) | (tail >> 32);
    } else {
      std::uint64_t key = 0;
      for (int i : {5, 6, 7, 13, 12, 11, 10}) key = key << 8 | static_cast<unsigned char>(p[i]);
      return key;
    }
  }

  /// A known fate; the key 0 is no line's (column 11 is never NUL), so an
  /// entry of zeros is one not yet learnt.
  struct Known {
    std::uint64_t key;
    std::uint16_t cell;  ///< q * kAnswers + a
    /// Where the line's answer text starts, or kYes or kNo.
    std::uint16_t form;
  };
  /// The count of a cell since the last settle() and its last line there;
  /// all zeros before the first.
  struct Pending {
    const char* line;  ///< none: the cell's text is in the table already
    std::uint32_t size;
    std::uint16_t form;   ///< as in Known
    std::uint64_t count;  ///< lines counted in the cell
  };

  /// Work out the fate of `line`, whose key is `key`, into `known`.
  [[gnu::noinline]] static void learn(Known& known, std::uint64_t key, std::string_view line) {
    const Fate fate = classifyLine(line);
    known.key = key;
    known.cell = kSpare;
    known.form = 0;
    if (fate.kind == Fate::Skip || fate.kind == Fate::Respondent) return;
    known.cell = static_cast<std::uint16_t>(fate.q * kAnswers + fate.a);
    known.form = fate.kind == Fate::Yes ? kYes : fate.kind == Fate::No ? kNo : fate.from;
  }

  TallyTable& table_;
  // Zeroed as a whole, not entry by entry.
  Known known_[1 << kKnownBits] = {};
  Pending pending_[kCells + 1] = {};
  std::uint16_t cells_[kCells + 1];  ///< cells counted since the last settle()
  std::size_t listed_ = 0;           ///< how many
};

}  // namespace

void tallyLine(TallyTable& table, std::string_view line) {
  tallyFate(table, classifyLine(line), line);
}

void tallyAnswers(TallyTable& table, TextReader& reader) {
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

TextReader readAnswerFile(std::string_view answerFile, TallyTable& table) {
  StepScope step(Step::AnswerOpen);
  TextReader reader(answerFile);
  step.next(Step::AnswerRead);
  tallyAnswers(table, reader);
  return reader;
}

}  // namespace vox
