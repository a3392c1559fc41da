// The answer tally by line runs against the exact reader: the bytes after
// the first are an answer file, read once line by line with readLine and
// tallyLine, and once by tallyAnswers with reads of a size the first byte
// chooses, so that the buffer's edges fall anywhere. The lines, the counts
// and the texts must be the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/text_file.h"
#include "fuzz_support.h"
#include "tally/answer_file.h"
#include "tally_support.h"

using voxfuzz::check;

namespace {

/// Read sizes the first byte picks from: small ones, odd ones and a whole block.
std::size_t readSize(std::uint8_t pick) {
  if (pick < 200) return 1u + pick;
  if (pick < 250) return 1u + (pick - 200u) * 97u;
  return std::size_t{1} << 20;
}

/// Every line of `path` by runs where the reader has them, readLine elsewhere.
std::vector<std::string> linesByRuns(const std::string& path, std::size_t limit) {
  vox::TextReader reader = vox::TextReader::openHost(path);
  reader.limitReads(limit);
  std::vector<std::string> lines;
  while (!reader.atEnd()) {
    const vox::LineRun run = reader.readLineRun();
    if (run.count == 0) {
      lines.push_back(reader.readLine());
      continue;
    }
    std::uint32_t from = run.start;
    for (std::size_t i = 0; i < run.count; ++i) {
      lines.emplace_back(run.line(from, run.ends[i]));
      from = run.next(run.ends[i]);
    }
  }
  return lines;
}

/// The two tallies agree in every count and text.
VOXFUZZ_NO_COVERAGE void sameTallies(const vox::TallyTable& exact, const vox::TallyTable& byRuns) {
  check(exact.respondentCount == byRuns.respondentCount, "the same respondents");
  for (int q = 0; q < vox::kQuestions; ++q)
    for (int a = 0; a < vox::kAnswers; ++a) {
      check(exact.answerCount[q][a] == byRuns.answerCount[q][a], "the same counts");
      check(exact.answerText[q][a] == byRuns.answerText[q][a], "the same texts");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = readSize(data[0]);
  const std::string path = voxfuzz::scratchDir() + "/RUNS.ANS";
  voxfuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  static vox::TallyTable exact, byRuns;  // large: kept out of the stack and reused
  voxfuzz::emptyTally(exact);
  voxfuzz::emptyTally(byRuns);
  std::vector<std::string> lines;
  {
    vox::TextReader reader = vox::TextReader::openHost(path);
    std::string line;
    while (!reader.atEnd()) {
      reader.readLine(line);
      lines.push_back(line);
      vox::tallyLine(exact, line);
    }
  }
  check(linesByRuns(path, limit) == lines, "runs and readLine give the same lines");
  {
    vox::TextReader reader = vox::TextReader::openHost(path);
    reader.limitReads(limit);
    vox::tallyAnswers(byRuns, reader);
    check(reader.atEnd(), "the tally reads to the end");
  }
  sameTallies(exact, byRuns);
  return 0;
}
