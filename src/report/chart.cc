#include "report/chart.h"

#include <algorithm>

#include "base/failure.h"
#include "base/value_text.h"
#include "report/output_file.h"
#include "report/report.h"

namespace vox {

namespace {

/// A bar's cell: the lower half block, so that the bars of neighbouring
/// lines stand apart.
constexpr char kBarBlock = '\xDC';
/// Width of the label column ("  A", " 26", "Yes").
constexpr int kLabelColumn = 3;

/// The header of the report, with the answer file's name shortened from the
/// left ("..." and its end) when the line would pass the last column.
std::string chartHeader(const ColorScheme& colors, std::string_view answerFile,
                        std::uint64_t respondents, std::string_view date) {
  const int fixed = static_cast<int>(headerLine(ColorScheme{}, "", respondents, date).size());
  const int room = kChartWidth - fixed;
  if (static_cast<int>(answerFile.size()) <= room) {
    return headerLine(colors, answerFile, respondents, date);
  }
  std::string name = "...";
  name.append(answerFile.substr(answerFile.size() - static_cast<std::size_t>(room - 3)));
  return headerLine(colors, name, respondents, date);
}

/// A question or answer text as the chart shows it: without escape sequences
/// and with a TAB as a space, so that every byte takes one column.
std::string shownText(std::string_view text) {
  std::string shown = cleanText(text, EscapeRule::None);
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  return shown;
}

std::string cut(std::string_view text, int width) {
  return std::string(text.substr(0, static_cast<std::size_t>(width)));
}

/// A count in the chart: plain digits right-aligned in `width`, with a
/// space on either side (after the bar, before the percentage).
std::string countText(std::uint64_t count, int width) {
  const std::string digits = std::to_string(count);
  return std::string(static_cast<std::size_t>(width) - digits.size() + 1, ' ') + digits + ' ';
}

/// True when `key`, the text between an answer text's brackets, is the
/// key of `answer`: its letter ("A" for 1), "Y" or "N" for 1 or 2, or its
/// number (" 3", "10", "03").
bool isOwnKey(int answer, std::string_view key) {
  if (key.size() == 1 && key[0] == 'A' + answer - 1) return true;
  if ((answer == 1 && key == "Y") || (answer == 2 && key == "N")) return true;
  key.remove_prefix(std::min(key.find_first_not_of(' '), key.size()));
  if (key.empty()) return false;
  int number = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return number == answer;
}

}  // namespace

std::string_view chartAnswerText(int answer, std::string_view text) {
  constexpr std::string_view kDash = " - ";
  if (text.size() < 3 || text[0] != '[') return text;
  const std::size_t close = text.find(']');
  if (close != 2 && close != 3) return text;
  if (text.substr(close + 1, kDash.size()) != kDash) return text;
  if (!isOwnKey(answer, text.substr(1, close - 1))) return text;
  return text.substr(close + 1 + kDash.size());
}

int barCells(std::uint64_t count, std::uint64_t sum, int cells) {
  // count * cells / sum by long multiplication over the 16 bits of cells,
  // with the quotient q and the remainder r < sum so far: nothing
  // overflows, for any count and sum.
  const unsigned width = static_cast<unsigned>(cells);
  std::uint64_t q = 0, r = 0;
  // r += x (x <= sum), carrying a whole sum into q.
  auto add = [&](std::uint64_t x) {
    if (r >= sum - x) {
      r -= sum - x;
      ++q;
    } else {
      r += x;
    }
  };
  for (int bit = 15; bit >= 0; --bit) {
    q *= 2;
    add(r);
    if ((width >> bit) & 1u) add(count);
  }
  if (r >= sum - r) ++q;  // a half or more rounds up
  return std::max(1, static_cast<int>(q));
}

void formatChart(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                 std::string_view answerFile, std::string_view date, const OutputSink& out) {
  out(chartHeader(colors, answerFile, tally.respondentCount, date));
  out(creditLine(colors));
  out({});

  // One layout for the whole chart: the text column as wide as the longest
  // answer text (at most kChartTextColumn), the count column as wide as the
  // largest count's digits and a space either side, and the bar in what is
  // left.
  int textColumn = 0, countDigits = 1;
  for (int q = 1; q < kQuestions; ++q) {
    for (int a = 1; a < kAnswers; ++a) {
      if (tally.answerCount[q][a] == 0) continue;
      const std::string text = shownText(chartAnswerText(a, tally.answerText[q][a]));
      textColumn = std::max(textColumn, static_cast<int>(text.size()));
      countDigits =
          std::max(countDigits, static_cast<int>(std::to_string(tally.answerCount[q][a]).size()));
    }
  }
  textColumn = std::min(textColumn, kChartTextColumn);
  const int countColumn = countDigits + 2;
  const int percentColumn = static_cast<int>(percentField(0).size());
  const int barWidth = kChartWidth - (kLabelColumn + 1) - (textColumn > 0 ? textColumn + 1 : 0) -
                       countColumn - percentColumn;

  bool first = true;
  for (int q = 1; q < kQuestions; ++q) {
    const std::uint64_t sum = questionSum(tally, q);
    if (sum == 0) continue;
    // An empty line between one question's answers and the next question.
    if (!first) out({});
    first = false;
    out(lineCode(colors, ReportElement::Question) +
        cut(shownText(list.questionText[q]), kChartWidth));
    for (int a = 1; a < kAnswers; ++a) {
      const std::uint64_t count = tally.answerCount[q][a];
      if (count == 0) continue;
      const std::string text = shownText(chartAnswerText(a, tally.answerText[q][a]));
      std::string line = lineCode(colors, ReportElement::Answer);
      std::string label = answerLabel(a, tally.answerText[q][a]);
      line.append(kLabelColumn - label.size(), ' ');
      line += label + ' ';
      if (textColumn > 0) {
        // A plain yes/no answer's text is its label; it is not shown twice.
        std::string shown = text == label ? std::string() : cut(text, textColumn);
        line += shown;
        line.append(static_cast<std::size_t>(textColumn) - shown.size() + 1, ' ');
      }
      const int bar = barCells(count, sum, barWidth);
      const std::string counted = countText(count, countDigits);
      line += lineCode(colors, ReportElement::PercentColumn);
      line.append(static_cast<std::size_t>(bar), kBarBlock);
      // The bar's unused cells, so that every line ends in the last column.
      line.append(static_cast<std::size_t>(barWidth - bar), ' ');
      line += lineCode(colors, ReportElement::NumberColumn) + counted;
      line += lineCode(colors, ReportElement::PercentColumn) + percentField(cutPercent(count, sum));
      out(line);
    }
  }
}

std::vector<std::string> chartLines(const TallyTable& tally, const QuestionList& list,
                                    const ColorScheme& colors, std::string_view answerFile,
                                    std::string_view date) {
  std::vector<std::string> lines;
  formatChart(tally, list, colors, answerFile, date,
              [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string chartText(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                      std::string_view answerFile, std::string_view date) {
  return joinedLines(
      [&](const OutputSink& sink) { formatChart(tally, list, colors, answerFile, date, sink); });
}

FileId writeChart(std::string_view chartFile, std::string_view answerFile, const TallyTable& tally,
                  const QuestionList& list, const ColorScheme& colors, KeptFiles kept) {
  const std::string date = todayText();
  return writeOutputFile(chartFile, kept, {Step::ChartOpen, Step::ChartWrite, Step::ChartClose},
                         [&](TextWriter& file) {
                           formatChart(tally, list, colors, answerFile, date,
                                       [&](std::string_view line) { file.writeLine(line); });
                         });
}

}  // namespace vox
