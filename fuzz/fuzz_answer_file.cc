// Answer files: arbitrary bytes read as an answer file from a scratch
// current directory, then written as an ANSI or an ASCII report; the end
// mark that the reader tells of, if any, is the file's first 1A.
#include <cstddef>
#include <cstdint>
#include <optional>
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
#include "tally_support.h"

using voxfuzz::check;
using voxfuzz::checkCode;

namespace {

/// A cell has a text exactly when it was counted, no text is over the
/// limit, and there is at most one count per line of the `size` bytes.
/// The lines the report of `table` must have: the header, the credit line,
/// the empty line, one line per answered question and one per counted answer.
VOXFUZZ_NO_COVERAGE std::size_t tableFits(const vox::TallyTable& table, std::size_t size) {
  std::uint64_t counted = 0;
  std::size_t lines = 3;
  for (int q = 0; q < vox::kQuestions; ++q) {
    bool any = false;
    for (int a = 0; a < vox::kAnswers; ++a) {
      const std::uint64_t count = table.answerCount[q][a];
      counted += count;
      check((count == 0) == table.answerText[q][a].empty(),
            "a cell has a text exactly when it was counted");
      check(table.answerText[q][a].size() <= vox::kMaxText, "texts fit the text limit");
      if (q == 0 || a == 0 || count == 0) continue;  // row and column 0 are not reported
      any = true;
      ++lines;
    }
    lines += any;
  }
  check(counted + table.respondentCount <= size, "at most one count per line");
  return lines;
}

/// The report of `table` has `expected` lines. A plain report (no colours,
/// no escape sequences kept) holds no ESC at all.
void reportFits(const vox::TallyTable& table, std::size_t expected, const vox::ColorScheme& colors,
                vox::EscapeRule texts) {
  static const vox::QuestionList noQuestions;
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

/// The end mark that the reader tells of is the file's first 1A, with
/// what follows it.
VOXFUZZ_NO_COVERAGE void endMarkFits(const std::optional<vox::EndMark>& mark,
                                     std::string_view bytes) {
  const std::size_t at = bytes.find('\x1a');
  check(mark.has_value() == (at != std::string_view::npos), "an end mark when the file has a 1A");
  if (!mark) return;
  const std::string_view after = bytes.substr(at + 1);
  check(mark->offset == at && mark->after == after.size(), "the end mark's offset and rest");
  check(mark->text ==
            (after.find_first_not_of(std::string_view("\r\n\0\x1a", 4)) != std::string_view::npos),
        "text after the end mark");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  voxfuzz::absoluteArtifactPaths(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  voxfuzz::InScratchDir inScratch;
  static voxfuzz::ScratchFile answers(voxfuzz::scratchDir() + "/FUZZ.ANS");
  answers.put(std::string_view(reinterpret_cast<const char*>(data), size));

  // Large: kept out of the stack and reused, empty at the start of every input.
  static vox::TallyTable table;
  try {
    vox::TextReader reader = vox::readAnswerFile("FUZZ.ANS", table);
    check(reader.atEnd(), "the answer file is read to its end");
    endMarkFits(reader.endMark(), std::string_view(reinterpret_cast<const char*>(data), size));
    reader.close();
  } catch (const vox::Failure& f) {
    checkCode(f.code(), {}, "readAnswerFile");
  }
  const std::size_t expected = tableFits(table, size);

  static const vox::ColorScheme ansi = [] {
    vox::ColorScheme colors;
    vox::assignDefaultColors(colors);
    return colors;
  }();
  static const vox::ColorScheme ascii = [] {
    vox::ColorScheme colors = ansi;
    vox::blankColors(colors);
    return colors;
  }();
  // One report per input, of the kind the input's length picks: an ANSI
  // report for an even length, an ASCII one for an odd length.
  if (size % 2 == 0)
    reportFits(table, expected, ansi, vox::EscapeRule::Colors);
  else
    reportFits(table, expected, ascii, vox::EscapeRule::None);
  voxfuzz::emptyCounted(table);  // tableFits has checked that texts stand only in counted cells
  return 0;
}
