#include "tally/answer_file.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/location.h"
#include "files/text_file.h"
#include "tally/answer_line.h"
#include "tally/run_tally.h"

namespace vox {

namespace {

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
    const LineClass c = classifyLine(line);
    countLine(table, c, line);
    if (c.kind == LineClass::Separator) respondents.nextBlock();
    if (c.counts()) respondents.answered(c.question);
  }
  table.questionRespondents = respondents.total();
}

}  // namespace

void tallyAnswers(TallyTable& table, TextReader& reader, RespondentCounts respondents) {
  if (respondents == RespondentCounts::PerQuestion) {
    tallyByLineWithRespondents(table, reader);
    return;
  }
  RunTally runs(table);
  for (;;) {
    // The texts counted stand in the reader's buffer until it is refilled.
    if (!reader.nextLineInBuffer()) runs.commitToTable();
    if (reader.atEnd()) break;
    const LineRun run = reader.readLineRun();
    if (run.count != 0) {
      runs.countRun(run);
    } else {
      runs.countReadLine(reader.readLineView());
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
