/*
 * Turns a tally into the report's lines and hands them one by one to a sink. formatReport fixes
 * their order and content, and the three ways out differ only in the sink they give it:
 * reportLines collects the lines, reportText joins them, and writeReport sends them to the
 * replacing file. The sums and percentages come from questionSum and cutPercent, and a question
 * whose sum is 0 must be skipped before its percentages are taken.
 */
#include "report/report.h"

#include <cmath>

#include "base/failure.h"
#include "base/value_text.h"
#include "report/output_file.h"

namespace vox {

namespace {

/// One answer line: count, percentage of the question's sum, answer text.
std::string answerLine(const ColorScheme& colors, std::uint64_t count, std::uint64_t sum,
                       const std::string& text, EscapeRule texts) {
  std::string line = lineCode(colors, ReportElement::NumberColumn);
  line += countField(count);
  line += lineCode(colors, ReportElement::PercentColumn);
  line += percentField(cutPercent(count, sum));
  line += lineCode(colors, ReportElement::Answer);
  line += cleanText(text, texts);
  return line;
}

}  // namespace

// Line ends go first, so that a sequence split by one (ESC [ 1 CR LF ;33m) is whole again when
// colorSequences reads it.
std::string lineCode(const ColorScheme& colors, ReportElement e) {
  std::string code = colors[e].colorCode;
  std::erase_if(code, [](char c) { return c == '\r' || c == '\n'; });
  return colorSequences(code);
}

std::string headerLine(const ColorScheme& colors, std::string_view answerFile,
                       std::uint64_t respondents, std::string_view date) {
  const std::string labels = lineCode(colors, ReportElement::Labels);
  const std::string values = lineCode(colors, ReportElement::HeaderValues);
  std::string header = labels + "File: " + values;
  header.append(answerFile);
  header += "   " + labels + "Answered by: " + values;
  // numberText brings blanks of its own around the number, so 3 respondents give two blanks before
  // the 3 and four after it.
  header += numberText(static_cast<double>(respondents));
  header += "   " + labels + "As of: " + values;
  header.append(date);
  return header;
}

std::string creditLine(const ColorScheme& colors) {
  return lineCode(colors, ReportElement::ProgramLine) +
         "                Courtesy of Voxtally by Brightwell Software";
}

// Starts at answer 1: a count at index 0 is neither listed nor part of the percentage base.
std::uint64_t questionSum(const TallyTable& tally, int q) {
  std::uint64_t sum = 0;
  for (int a = 1; a < kAnswers; ++a) sum += tally.answerCount[q][a];
  return sum;
}

// For 2 of 3, 2000 / 3 is 666.67, cut to 666, then 66.6. The shares of a question can thus add up
// to less than 100, as 66.6 and 33.3 do.
float cutPercent(std::uint64_t count, std::uint64_t sum) {
  // Cut, not rounded, to tenths: the whole part is taken of the unrounded
  // quotient, and only the result is stored as a real.
  return static_cast<float>(
      std::floor(static_cast<double>(count) * 1000 / static_cast<double>(sum)) / 10);
}

std::string percentText(std::uint64_t count, std::uint64_t sum) {
  std::string text = formatUsing("###.#", cutPercent(count, sum));
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// The mask holds two digits: 12 fills seven characters, while 100 comes out as "%100" and pushes
// the rest of the line two columns right.
std::string countField(std::uint64_t count) {
  return formatUsing("    ## ", static_cast<double>(count));
}

std::string percentField(float percent) { return formatUsing("###.#% ", percent); }

// The letter test comes first and depends on the answer's place: "[Y]" is "Y" for answer 25 but
// "Yes" for answer 1. "[ 3]" has no bracket at its third character, so answer 3 falls through to
// "3".
std::string answerLabel(int answer, std::string_view text) {
  const bool bracketed = text.size() >= 3 && text[0] == '[' && text[2] == ']';
  if (bracketed && text[1] == 'A' + answer - 1) return std::string(1, text[1]);
  if (answer == 1 && (text == "Yes" || (bracketed && text[1] == 'Y'))) return "Yes";
  if (answer == 2 && (text == "No" || (bracketed && text[1] == 'N'))) return "No";
  return std::to_string(answer);
}

// Lines are passed as views of temporary strings, so a sink that keeps one must copy it before
// returning.
void formatReport(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                  std::string_view answerFile, std::string_view date, EscapeRule texts,
                  const OutputSink& out) {
  out(headerLine(colors, answerFile, tally.respondentCount, date));
  out(creditLine(colors));
  out({});

  for (int q = 1; q < kQuestions; ++q) {
    const std::uint64_t sum = questionSum(tally, q);
    // Also keeps cutPercent from dividing by 0.
    if (sum == 0) continue;
    out(lineCode(colors, ReportElement::Question) + cleanText(list.questionText[q], texts));
    for (int a = 1; a < kAnswers; ++a) {
      if (tally.answerCount[q][a] == 0) continue;
      out(answerLine(colors, tally.answerCount[q][a], sum, tally.answerText[q][a], texts));
    }
  }
}

std::vector<std::string> reportLines(const TallyTable& tally, const QuestionList& list,
                                     const ColorScheme& colors, std::string_view answerFile,
                                     std::string_view date, EscapeRule texts) {
  std::vector<std::string> lines;
  formatReport(tally, list, colors, answerFile, date, texts,
               [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// Uses the same test as formatReport, so the number matches the question lines written.
int reportedQuestions(const TallyTable& tally) {
  int n = 0;
  for (int q = 1; q < kQuestions; ++q) n += questionSum(tally, q) != 0;
  return n;
}

std::string reportText(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                       std::string_view answerFile, std::string_view date, EscapeRule texts) {
  return joinedLines([&](const OutputSink& sink) {
    formatReport(tally, list, colors, answerFile, date, texts, sink);
  });
}

FileId writeReport(std::string_view outputFile, OutputKind kind, std::string_view answerFile,
                   const TallyTable& tally, const QuestionList& list, ColorScheme& colors,
                   KeptFiles kept) {
  // Done before the file is opened, so the caller's scheme is blanked even if opening then fails.
  if (kind == OutputKind::Ascii) blankColors(colors);
  const EscapeRule texts = kind == OutputKind::Ansi ? EscapeRule::Colors : EscapeRule::None;
  const std::string date = todayText();
  return writeOutputFile(outputFile, kept, {Step::ReportOpen, Step::ReportWrite, Step::ReportClose},
                         [&](TextWriter& file) {
                           formatReport(tally, list, colors, answerFile, date, texts,
                                        [&](std::string_view line) { file.writeLine(line); });
                         });
}

}  // namespace vox
