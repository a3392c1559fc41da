#include "tally/question_list.h"

#include "base/failure.h"
#include "base/location.h"
#include "files/text_file.h"
#include "tally/number_field.h"

namespace vox {

void listLine(QuestionList& list, std::string_view line) {
  const std::size_t size = line.size();
  const bool shortForm = (size >= 2 && line[1] == '.') || (size >= 3 && line[2] == '.');
  double number;
  std::size_t textColumn;
  if (shortForm) {
    number = fieldValue(line.substr(0, 2));
    // The text column follows the value, not where the "." stands: "05." is 5.
    textColumn = number < 10 ? 4 : 5;
  } else {
    number = fieldValue(line.substr(0, 3));
    textColumn = 6;
  }
  // Zero also stands for a field that is no number, so headings and blank lines stop here.
  if (number == 0) return;
  int q;
  if (!tableIndex(number, kQuestions - 1, &q)) return;
  // A line that ends before its text column still stores an empty text, which replaces an earlier
  // one.
  std::string_view text = size >= textColumn ? line.substr(textColumn - 1) : std::string_view();
  list.questionText[q].assign(text.data(), text.size());
}

TextReader readQuestionList(std::string_view listFile, QuestionList& list) {
  StepScope step(Step::ListOpen);
  TextReader reader = TextReader::openInput(listFile);
  step.next(Step::ListRead);
  std::string line;
  while (!reader.atEnd()) {
    reader.readLine(line);
    listLine(list, line);
  }
  // What stands after an end mark is looked at while the file is open.
  reader.endMark();
  step.next(Step::ListClose);
  reader.close();
  return reader;
}

}  // namespace vox
