#include "tally/answer_file.h"

#include <cmath>

#include "console/failure.h"
#include "console/text_file.h"
#include "console/value_text.h"
#include "tally/number_field.h"

namespace vox {

namespace {

/// Columns `first` to `last` (1-based) of `line`, as many as it has.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

/// The question number of an answer line as a real, 0 when it has none.
double questionNumber(std::string_view line) {
  double value = fieldValue(columns(line, 6, 8));
  if (value > 0) return value;
  return fieldValue(columns(line, 6, 7));
}

}  // namespace

void tallyLine(TallyTable& table, std::string_view line) {
  const std::size_t size = line.size();
  const char* c = line.data() - 1;  // c[n] is column n
  if (size >= 1 && c[1] == '-') {
    ++table.respondentCount;
    return;
  }

  double question = questionNumber(line);
  if (question == 0) return;

  double answer;
  std::string_view text;
  if (size >= 14 && c[12] == '[' && c[14] == ']') {
    answer = static_cast<unsigned char>(c[13]) - 64;
    text = line.substr(11);
  } else if (size >= 14 && c[11] == '[' && c[14] == ']') {
    answer = fieldValue(line.substr(11, 2));
    text = line.substr(10);
  } else if (size >= 13 && c[11] == '[' && c[13] == ']') {
    // Neither "Y" nor "N" between the brackets: no answer of its own.
    if (c[12] == 'Y') {
      answer = 1;
    } else if (c[12] == 'N') {
      answer = 2;
    } else {
      return;
    }
    text = line.substr(10);
  } else if (size == 11 && c[11] == 'Y') {
    answer = 1;
    text = "Yes";
  } else if (size == 11 && c[11] == 'N') {
    answer = 2;
    text = "No";
  } else {
    return;
  }
  if (answer == 0) return;

  int q, a;
  if (!tableIndex(question, kQuestions - 1, &q) || !tableIndex(answer, kAnswers - 1, &a)) return;
  ++table.answerCount[q][a];
  table.answerText[q][a].assign(text.data(), text.size());
}

void tallyAnswers(TallyTable& table, TextReader& reader) {
  std::string line;
  while (!reader.atEnd()) {
    reader.readLine(line);
    tallyLine(table, line);
  }
}

TextReader readAnswerFile(std::string_view answerFile, TallyTable& table) {
  setLocation(kLocAnswerOpen);
  TextReader reader(answerFile);
  setLocation(kLocAnswerRead);
  tallyAnswers(table, reader);
  return reader;
}

}  // namespace vox
