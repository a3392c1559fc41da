// Question lists: arbitrary bytes read as a question list from a scratch
// current directory, against the lines that the rules give byte by byte
// (tests/support/line_model.h), for files of either kind of line ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "files/text_file.h"
#include "fuzz_support.h"
#include "tally/question_list.h"
#include "tests/support/line_model.h"

using voxfuzz::check;
using voxfuzz::checkCode;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  voxfuzz::absoluteArtifactPaths(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  voxfuzz::InScratchDir inScratch;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  voxfuzz::writeFile("FUZZ.LST", bytes);

  static vox::QuestionList list;
  list = vox::QuestionList();
  try {
    vox::readQuestionList("FUZZ.LST", list);
  } catch (const vox::Failure& f) {
    checkCode(f.code(), {}, "readQuestionList");
  }
  for (const std::string& text : list.questionText) {
    check(text.size() <= vox::kMaxText, "texts fit the text limit");
    check(text.size() <= size, "a text comes from the file");
  }

  // The same lines one at a time, as the rules give them byte by byte.
  static vox::QuestionList byLine;
  byLine = vox::QuestionList();
  static std::string line;
  voxtest::forEachModelLine(bytes, line,
                            [](std::string_view text) { vox::listLine(byLine, text); });
  for (int q = 0; q < vox::kQuestions; ++q)
    check(byLine.questionText[q] == list.questionText[q], "the reader reads line by line");
  return 0;
}
