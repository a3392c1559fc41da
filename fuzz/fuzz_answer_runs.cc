// The answer tally by line runs against the exact reader: the bytes after
// the first are an answer file, read once line by line with readLine and
// tallyLine, and by tallyAnswers, by runs and with the respondents per
// question, with reads of a size the first byte chooses, so that the
// buffer's edges fall anywhere. The bytes are also one
// block for the block scan: every kind this processor runs (plain, SSE2,
// AVX2, AVX-512) must find what the plain one finds, for both kinds of line
// ends, with room for few or many unusual bytes. The lines, the counts
// and the texts must be the same, and the lines must be those that the
// rules give byte by byte (tests/support/line_model.h). Each input is also
// tried with its line ends of the other kind (CR LF made LF, or LF made
// CR LF), so that both kinds of files get every input's lines. The
// readers read the bytes from memory: the same buffer and rules as for a
// file, without a system call per read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "files/block_scan.h"
#include "files/text_file.h"
#include "fuzz_support.h"
#include "tally/answer_file.h"
#include "tests/support/line_model.h"

using voxfuzz::check;

namespace {

/// Read sizes the first byte picks from: small ones, odd ones and a whole block.
std::size_t readSize(std::uint8_t pick) {
  if (pick < 200) return 1u + pick;
  if (pick < 250) return 1u + (pick - 200u) * 97u;
  return std::size_t{1} << 20;
}

/// Lines kept one after another in one string, so that a target reuses
/// its storage instead of making a string per line for every input.
struct Lines {
  std::string text;
  std::vector<std::size_t> ends;  ///< where each line ends in `text`

  void clear() {
    text.clear();
    ends.clear();
  }
  void add(std::string_view line) {
    text += line;
    ends.push_back(text.size());
  }
  std::string_view at(std::size_t i) const {
    const std::size_t from = i == 0 ? 0 : ends[i - 1];
    return std::string_view(text).substr(from, ends[i] - from);
  }
};

/// The lines of `bytes` by runs where the reader has them and by readLine
/// elsewhere are `lines`, one by one and in number.
void sameLinesByRuns(std::string_view bytes, std::size_t limit, const Lines& lines) {
  vox::TextReader reader = vox::TextReader::fromBytes(bytes);
  reader.limitReads(limit);
  std::size_t seen = 0;
  auto same = [&](std::string_view line) {
    check(seen < lines.ends.size() && line == lines.at(seen),
          "runs and readLine give the same lines");
    ++seen;
  };
  static std::string line;  // its storage is reused
  while (!reader.atEnd()) {
    const vox::LineRun run = reader.readLineRun();
    if (run.count == 0) {
      reader.readLine(line);
      same(line);
      continue;
    }
    std::uint32_t from = run.start;
    for (std::size_t i = 0; i < run.count; ++i) {
      same(run.line(from, run.starts[i]));
      from = run.starts[i];
    }
  }
  check(seen == lines.ends.size(), "runs and readLine give as many lines");
}

/// The other tallies agree with the exact one in every count and text. All
/// are left empty for the next input, in the same pass.
VOXFUZZ_NO_COVERAGE void sameTalliesThenEmpty(vox::TallyTable& exact,
                                              std::initializer_list<vox::TallyTable*> others) {
  for (vox::TallyTable* other : others) {
    check(exact.respondentCount == other->respondentCount, "the same respondents");
    check(exact.linesRead == other->linesRead, "the same lines read");
    check(exact.uncounted.lines == other->uncounted.lines &&
              exact.uncounted.firstLine == other->uncounted.firstLine &&
              exact.uncounted.firstReason == other->uncounted.firstReason,
          "the same uncounted lines");
    check(std::memcmp(exact.answerCount, other->answerCount, sizeof exact.answerCount) == 0,
          "the same counts");
  }
  for (int q = 0; q < vox::kQuestions; ++q)
    for (int a = 0; a < vox::kAnswers; ++a) {
      std::string& one = exact.answerText[q][a];
      for (vox::TallyTable* other : others) {
        std::string& text = other->answerText[q][a];
        if (one.empty() && text.empty()) continue;
        check(one == text, "the same texts");
        text.clear();
      }
      one.clear();
    }
  auto empty = [](vox::TallyTable& t) {
    std::memset(t.answerCount, 0, sizeof t.answerCount);
    t.respondentCount = 0;
    t.linesRead = 0;
    t.uncounted = {};
    t.questionRespondents.reset();
  };
  empty(exact);
  for (vox::TallyTable* other : others) empty(*other);
}

/// The respondents per question of `table` fit its counts: one at least
/// for a question with answers, none for one without, never more than its
/// answers, and never more than the separators and a block before them.
void sameRespondentsPerQuestion(const vox::TallyTable& table) {
  check(table.questionRespondents.has_value(), "respondents per question when asked for");
  for (int q = 0; q < vox::kQuestions; ++q) {
    std::uint64_t answers = 0;
    for (std::uint64_t c : table.answerCount[q]) answers += c;
    const std::uint64_t respondents = (*table.questionRespondents)[q];
    check((respondents == 0) == (answers == 0) && respondents <= answers &&
              respondents <= table.respondentCount + 1,
          "respondents per question fit the counts");
  }
}

/// The lines of `bytes` are those the rules give, one by one and in number.
void sameLinesAsTheRules(std::string_view bytes, const Lines& lines) {
  static std::string storage;
  std::size_t seen = 0;
  voxtest::forEachModelLine(bytes, storage, [&](std::string_view line) {
    check(seen < lines.ends.size() && line == lines.at(seen), "readLine gives the rules' lines");
    ++seen;
  });
  check(seen == lines.ends.size(), "readLine gives as many lines as the rules");
}

/// `bytes` with line ends of the other kind into `out`: in a file whose
/// first line end is a LF, a CR before every LF that has none; else every
/// CR LF made a LF.
void otherLineEnds(std::string_view bytes, std::string& out) {
  const std::size_t first = bytes.find_first_of("\r\n");
  const bool lfFirst = first != std::string_view::npos && bytes[first] == '\n';
  out.clear();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    const bool crBefore = i != 0 && bytes[i - 1] == '\r';
    if (lfFirst && c == '\n' && !crBefore) out += '\r';
    if (!lfFirst && c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out += c;
  }
}

/// A block scan's findings: its result, its starts and its unusual positions.
struct Scanned {
  vox::BlockScan scan;
  std::vector<std::uint32_t> starts, unusual;
};

/// Every kind of block scan finds in `bytes` what the plain one finds.
void sameScansOfEveryKind(std::string_view bytes, std::size_t room) {
  static const std::vector<vox::ScanKind> kinds = vox::availableScans();
  static Scanned want, got;
  auto scan = [&](vox::ScanKind kind, vox::LineEnds ends, bool afterCr, Scanned& s) {
    s.starts.resize(bytes.size() + 16);
    s.unusual.resize(room);
    s.scan = vox::scanBlockWith(kind, bytes.data(), bytes.size(), s.starts.data(), s.unusual.data(),
                                room, ends, afterCr);
    s.starts.resize(s.scan.startCount);
    s.unusual.resize(s.scan.unusualCount);
  };
  for (vox::LineEnds ends : {vox::LineEnds::Cr, vox::LineEnds::Lf})
    for (bool afterCr : {false, true}) {
      if (ends == vox::LineEnds::Lf && afterCr) continue;
      scan(vox::ScanKind::Plain, ends, afterCr, want);
      for (vox::ScanKind kind : kinds) {
        scan(kind, ends, afterCr, got);
        const vox::BlockScan& a = want.scan;
        const vox::BlockScan& b = got.scan;
        check(a.size == b.size && a.unusualFull == b.unusualFull && a.firstNul == b.firstNul &&
                  a.firstEof == b.firstEof && a.firstLoneLf == b.firstLoneLf &&
                  want.starts == got.starts && want.unusual == got.unusual,
              "every kind of block scan finds the same");
      }
    }
}

/// Every check on the file `bytes`, read `limit` bytes at a time by runs.
void checkFile(std::string_view bytes, std::size_t limit) {
  // Large: kept out of the stack and reused, empty at the start of every input.
  static vox::TallyTable exact, byRuns, perQuestion;
  static Lines lines;
  lines.clear();
  {
    vox::TextReader reader = vox::TextReader::fromBytes(bytes);
    static std::string line;
    while (!reader.atEnd()) {
      reader.readLine(line);
      lines.add(line);
      vox::tallyLine(exact, line);
    }
  }
  sameLinesAsTheRules(bytes, lines);
  sameLinesByRuns(bytes, limit, lines);
  {
    vox::TextReader reader = vox::TextReader::fromBytes(bytes);
    reader.limitReads(limit);
    vox::tallyAnswers(byRuns, reader);
    check(reader.atEnd(), "the tally reads to the end");
  }
  {
    vox::TextReader reader = vox::TextReader::fromBytes(bytes);
    reader.limitReads(limit);
    vox::tallyAnswers(perQuestion, reader, vox::RespondentCounts::PerQuestion);
    check(reader.atEnd(), "the tally with respondents per question reads to the end");
  }
  sameRespondentsPerQuestion(perQuestion);
  sameTalliesThenEmpty(exact, {&byRuns, &perQuestion});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = readSize(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  checkFile(bytes, limit);
  sameScansOfEveryKind(bytes, 1 + bytes.size() % 70);
  static std::string other;
  otherLineEnds(bytes, other);
  if (other != bytes) checkFile(other, limit);
  return 0;
}
