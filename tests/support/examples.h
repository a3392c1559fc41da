// The questionnaires the tests share: the small worked example whose lines
// the reader, report and whole-program tests all use, and the example in
// examples/ with its expected outputs in tests/fixtures/.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "files/text_file.h"
#include "tally/answer_file.h"
#include "tally/question_list.h"

namespace voxtest {

/// The worked example's answer file, one line per entry: three respondents,
/// a yes/no answer in both forms, a comment line, two-digit answers.
inline const std::vector<std::string> kWorkedAnswers = {
    "----------------------------------------",
    "     1:    [A] - The chicken came first.",
    "     2:   Y",
    "     12:  [10] - Ten",
    "----------------------------------------",
    "     1:    [B] - The egg came first.",
    "     2:   [N]",
    "Comment line",
    "----------------------------------------",
    "     1:    [A] - The chicken came first.",
    "     12:  [ 3] - Three",
};

/// The worked example's question list: both line forms, a title, an empty
/// line, a leading zero, a question given twice (the last text counts).
inline const std::vector<std::string> kWorkedList = {
    "Questionnaire: BREAKFAST",
    "1. Which came first: the chicken or the egg?",
    "2. Do you like eggs?",
    "12. How many eggs do you eat in a week?",
    " 15. Anything else?",
    "05. Toast or cereal?",
    "",
    "  7  Seventh question",
    "2. Do you like eggs at all?",
};

/// The worked example counted and read.
struct WorkedExample {
  std::unique_ptr<vox::TallyTable> tally = std::make_unique<vox::TallyTable>();
  vox::QuestionList list;
  WorkedExample() {
    for (const std::string& line : kWorkedAnswers) vox::tallyLine(*tally, line);
    for (const std::string& line : kWorkedList) vox::listLine(list, line);
  }
};

/// examples/SURVEY.ANS counted and examples/SURVEY.LST read.
struct BundledExample {
  std::unique_ptr<vox::TallyTable> tally = std::make_unique<vox::TallyTable>();
  vox::QuestionList list;
  BundledExample() {
    vox::TextReader answers = vox::TextReader::openHost(VOXTALLY_SOURCE_DIR "/examples/SURVEY.ANS");
    vox::tallyAnswers(*tally, answers);
    vox::TextReader questions =
        vox::TextReader::openHost(VOXTALLY_SOURCE_DIR "/examples/SURVEY.LST");
    std::string line;
    while (!questions.atEnd()) {
      questions.readLine(line);
      vox::listLine(list, line);
    }
  }
};

/// The bytes of tests/fixtures/`name`.
inline std::string fixture(const std::string& name) {
  std::ifstream in(VOXTALLY_SOURCE_DIR "/tests/fixtures/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace voxtest
