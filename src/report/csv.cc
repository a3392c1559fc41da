#include "report/csv.h"

#include "base/cp437.h"
#include "base/failure.h"
#include "base/location.h"
#include "files/file_name.h"
#include "files/replace_file.h"
#include "report/report.h"

namespace vox {

std::string spreadsheetText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    if (c == '\t' || c == '\n' || c == '\r') {
      out += c;
    } else {
      out += cp437Utf8(static_cast<unsigned char>(c));
    }
  }
  return out;
}

std::string csvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csvText(const TallyTable& tally, const QuestionList& list) {
  std::string out(kCsvHeader);
  out += "\r\n";
  const std::string respondents = std::to_string(tally.respondentCount);
  for (int q = 1; q < kQuestions; ++q) {
    const std::uint64_t sum = questionSum(tally, q);
    if (sum == 0) continue;
    const std::string question =
        std::to_string(q) + ',' +
        csvField(spreadsheetText(cleanText(list.questionText[q], EscapeRule::None))) + ',';
    const std::string totals = ',' + std::to_string(sum) + ',' + respondents + "\r\n";
    for (int a = 1; a < kAnswers; ++a) {
      const std::uint64_t count = tally.answerCount[q][a];
      if (count == 0) continue;
      const std::string& text = tally.answerText[q][a];
      out += question + csvField(answerLabel(a, text)) + ',' +
             csvField(spreadsheetText(cleanText(text, EscapeRule::None))) + ',' +
             std::to_string(count) + ',' + percentText(count, sum) + totals;
    }
  }
  return out;
}

FileId writeCsv(std::string_view csvFile, const TallyTable& tally, const QuestionList& list,
                KeptFiles kept) {
  const std::string text = csvText(tally, list);
  StepScope step(Step::CsvOpen);
  FileReplacement csv(hostPath(csvFile), {.kept = kept});
  step.next(Step::CsvWrite);
  csv.writer().write(text);
  step.next(Step::CsvClose);
  return csv.commit();
}

}  // namespace vox
