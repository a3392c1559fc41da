/*
 * Turns a tally into CSV rows in one place, formatCsv, which hands each row to a sink; csvText
 * gathers the rows in a string and writeCsv sends them to a file. Each text is cleaned first, then
 * converted, and quoted last, so the quoting is decided on what the cell will hold.
 */
#include "report/csv.h"

#include "base/cp437.h"
#include "base/failure.h"
#include "report/output_file.h"
#include "report/report.h"

namespace vox {

std::string spreadsheetText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    if (c == '\t' || c == '\n' || c == '\r') {
      out += c;
    } else {
      // A plain char may be negative: without the cast byte 0x82 could arrive as -126 instead of
      // 130.
      out += cp437Utf8(static_cast<unsigned char>(c));
    }
  }
  return out;
}

std::string csvField(std::string_view field) {
  // An empty field takes this way too and stays empty, without quotes.
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

void formatCsv(const TallyTable& tally, const QuestionList& list, const OutputSink& out) {
  out(kCsvHeader);
  const std::string respondents = std::to_string(tally.respondentCount);
  std::string row;  // its storage is reused
  for (int q = 1; q < kQuestions; ++q) {
    const std::uint64_t sum = questionSum(tally, q);
    // This also keeps the divisor of the percentages below from being zero.
    if (sum == 0) continue;
    const std::string question =
        std::to_string(q) + ',' +
        csvField(spreadsheetText(cleanText(list.questionText[q], EscapeRule::None))) + ',';
    const std::string totals = ',' + std::to_string(sum) + ',' + respondents;
    for (int a = 1; a < kAnswers; ++a) {
      const std::uint64_t count = tally.answerCount[q][a];
      if (count == 0) continue;
      const std::string& text = tally.answerText[q][a];
      row = question;
      // The label is read from the raw text, before any cleaning.
      row += csvField(answerLabel(a, text));
      row += ',';
      row += csvField(spreadsheetText(cleanText(text, EscapeRule::None)));
      row += ',';
      row += std::to_string(count);
      row += ',';
      row += percentText(count, sum);
      row += totals;
      // The next answer overwrites this storage, so a sink that keeps a row must copy it.
      out(row);
    }
  }
}

std::string csvText(const TallyTable& tally, const QuestionList& list) {
  return joinedLines([&](const OutputSink& sink) { formatCsv(tally, list, sink); });
}

FileId writeCsv(std::string_view csvFile, const TallyTable& tally, const QuestionList& list,
                KeptFiles kept) {
  return writeOutputFile(
      csvFile, kept, {Step::CsvOpen, Step::CsvWrite, Step::CsvClose}, [&](TextWriter& file) {
        formatCsv(tally, list, [&](std::string_view row) { file.writeLine(row); });
      });
}

}  // namespace vox
