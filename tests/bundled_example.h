// The tally and question list of the example questionnaire in examples/,
// and the expected outputs kept in tests/fixtures/.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "files/text_file.h"
#include "tally/answer_file.h"
#include "tally/question_list.h"

namespace voxtest {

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
