// Answer files: arbitrary bytes read as an answer file from a scratch
// current directory, then written as an ANSI and an ASCII report.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "files/text_file.h"
#include "fuzz_support.h"
#include "report/report.h"
#include "settings/color_scheme.h"
#include "tally/answer_file.h"
#include "tally/question_list.h"

using voxfuzz::check;
using voxfuzz::checkCode;

namespace {

/// The report of `table` must have the header, the credit line, the empty
/// line, one line per answered question and one per counted answer. A plain
/// report (no colours, no escape sequences kept) holds no ESC at all.
void reportFits(const vox::TallyTable& table, const vox::ColorScheme& colors,
                vox::EscapeRule texts) {
  static const vox::QuestionList noQuestions;
  std::size_t expected = 3;
  for (int q = 1; q < vox::kQuestions; ++q) {
    bool any = false;
    for (int a = 1; a < vox::kAnswers; ++a) {
      if (table.answerCount[q][a] == 0) continue;
      any = true;
      ++expected;
    }
    expected += any;
  }
  try {
    std::vector<std::string> lines =
        vox::reportLines(table, noQuestions, colors, "C:\\BBS\\FUZZ.ANS", "03-14-1994", texts);
    check(lines.size() == expected, "a report line per answered question and counted answer");
    if (texts == vox::EscapeRule::None && colors[vox::ReportElement::Answer].colorCode.empty())
      for (const std::string& line : lines)
        check(line.find_first_of("\x1b\r\n") == std::string::npos,
              "a plain report line holds no ESC and no line end");
  } catch (const vox::Failure& f) {
    checkCode(f.code(), {}, "reportLines");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  voxfuzz::InScratchDir inScratch;
  voxfuzz::writeFile("FUZZ.ANS", std::string_view(reinterpret_cast<const char*>(data), size));

  static vox::TallyTable table;  // large: kept out of the stack and reused
  table = vox::TallyTable();
  try {
    vox::TextReader reader = vox::readAnswerFile("FUZZ.ANS", table);
    check(reader.atEnd(), "the answer file is read to its end");
    reader.close();
  } catch (const vox::Failure& f) {
    checkCode(f.code(), {}, "readAnswerFile");
  }

  std::uint64_t counted = 0;
  for (int q = 0; q < vox::kQuestions; ++q)
    for (int a = 0; a < vox::kAnswers; ++a) {
      counted += table.answerCount[q][a];
      check((table.answerCount[q][a] == 0) == table.answerText[q][a].empty(),
            "a cell has a text exactly when it was counted");
      check(table.answerText[q][a].size() <= vox::kMaxText, "texts fit the text limit");
    }
  check(counted + table.respondentCount <= size, "at most one count per line");

  vox::ColorScheme colors;
  vox::assignDefaultColors(colors);
  reportFits(table, colors, vox::EscapeRule::Colors);
  vox::blankColors(colors);
  reportFits(table, colors, vox::EscapeRule::None);
  return 0;
}
