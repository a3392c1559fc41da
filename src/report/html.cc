/*
 * Builds the results page as a run of HTML pieces given in order to a sink; htmlText joins them in
 * a string, and writeHtml sends them to a file under today's date. formatHtml goes through the
 * counts twice: first for the widest one, which the style sheet in the head needs, then to write a
 * section per answered question. Question texts, answer texts and the file name pass through
 * pageText, which cleans, converts and escapes them, before they join the markup. Labels and keys
 * are worked out earlier, on the raw answer text.
 */
#include "report/html.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/location.h"
#include "base/palette.h"
#include "base/value_text.h"
#include "report/chart.h"
#include "report/clean_text.h"
#include "report/output_file.h"
#include "report/page_colors.h"
#include "report/report.h"

namespace vox {

namespace {

/// The light grey of fixed texts (the table heads).
constexpr int kPlainColor = LightGray;

/// The colour of `element` as the page shows it.
std::string elementColor(const ColorScheme& colors, ReportElement element) {
  // The scheme gives a colour code, the code an index into the palette, and the palette colour is
  // adjusted for a black ground before it is written as CSS. A dark grey question heading, for
  // example, comes out as #757575.
  return cssColor(readableOnBlack(kPcPalette[codeColor(lineCode(colors, element))]));
}

/// The style sheet, with the scheme's colours; the count column is
/// `countWidth` characters wide.
std::string styleSheet(const ColorScheme& colors, std::size_t countWidth) {
  auto color = [&](ReportElement e) { return elementColor(colors, e); };
  // With the fixed table layout the label, count and percentage columns have set widths and the
  // text column takes the rest, so the tables of all questions line up. The font is monospaced, so
  // a width of n ch holds n digits. The bar's minimum width keeps a share of 0.0% visible.
  std::string css =
      "html{background:#000;color:" + cssColor(kPcPalette[kPlainColor]) +
      "}\r\n"
      "body{margin:0 auto;max-width:52rem;padding:1rem .75rem;"
      "font:1rem/1.4 ui-monospace,\"DejaVu Sans Mono\",Menlo,Consolas,monospace}\r\n"
      "h1,header p{margin:0;font-size:1rem;font-weight:normal;overflow-wrap:anywhere}\r\n"
      "h1{font-size:1.5rem;margin-bottom:.5rem}\r\n"
      ".pair{display:inline-block;margin-right:3ch}\r\n"
      ".credit{margin-top:.25rem}\r\n"
      "h2{font-size:1rem;margin:1.5rem 0 0;white-space:pre-wrap;overflow-wrap:anywhere}\r\n"
      ".total{margin:0 0 .25rem}\r\n"
      "table{width:100%;border-collapse:collapse;table-layout:fixed}\r\n"
      "th{font-weight:normal;text-align:left;border-bottom:1px solid " +
      cssColor(readableOnBlack(kPcPalette[DarkGray])) +
      "}\r\n"
      "th,td{padding:.15rem .4rem;vertical-align:top;white-space:nowrap}\r\n"
      "th:first-child,td:first-child{padding-left:0}\r\n"
      "th:last-child,td:last-child{padding-right:0}\r\n"
      // The columns: label, text (with the bar), count, percentage.
      "th:nth-child(1){width:6ch}\r\n"
      "th:nth-child(3){width:" +
      std::to_string(countWidth) +
      "ch}\r\n"
      "th:nth-child(4){width:7ch}\r\n"
      "th:nth-child(n+3),td:nth-child(n+3){text-align:right}\r\n"
      "td:nth-child(2){white-space:pre-wrap;overflow-wrap:anywhere}\r\n"
      ".bar{height:0;min-width:2px;margin:.2rem 0 .15rem;border-top:.6rem solid}\r\n"
      "@media (max-width:30rem){body{padding:.75rem .5rem}th,td{padding:.15rem .25rem}}\r\n";
  css += ".lab{color:" + color(ReportElement::Labels) + "}\r\n";
  css += ".val{color:" + color(ReportElement::HeaderValues) + "}\r\n";
  css += ".credit{color:" + color(ReportElement::ProgramLine) + "}\r\n";
  css += "h2{color:" + color(ReportElement::Question) + "}\r\n";
  css += ".total{color:" + color(ReportElement::NumberColumn) + "}\r\n";
  css += "td:nth-child(3){color:" + color(ReportElement::NumberColumn) + "}\r\n";
  css += "td:nth-child(4){color:" + color(ReportElement::PercentColumn) + "}\r\n";
  // The bar is an empty block of no height: what shows is its top border, so the colour goes there
  // and not on a background.
  css += ".bar{border-top-color:" + color(ReportElement::PercentColumn) + "}\r\n";
  // The selector -n+2 matches columns 1 and 2, the label and the text.
  css += "td:nth-child(-n+2){color:" + color(ReportElement::Answer) + "}\r\n";
  // The print rules must stay last: the black bar replaces the coloured one only because it comes
  // later at equal weight. The text colour needs !important, since "*" is weaker than any of the
  // selectors above.
  css +=
      "@media print{html{background:#fff;color:#000}body{max-width:none}"
      "*{color:#000!important}.bar{border-top-color:#000}th{border-color:#000}"
      "section{break-inside:avoid}}\r\n";
  return css;
}

/// A labelled header value: "<span class="pair"><span class="lab">File:</span> ...".
std::string headerValue(std::string_view label, std::string_view value) {
  // Both parts go in unescaped, because the date's value may hold a <time> element. Callers must
  // pass the value as finished page text.
  return "<span class=\"pair\"><span class=\"lab\">" + std::string(label) +
         "</span> <span class=\"val\">" + std::string(value) + "</span></span>";
}

/// True when `text` (page text) shows nothing: empty or spaces alone.
bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

std::string pageText(std::string_view cp437) {
  // Cleaning has to come before escaping. An escape sequence can split a tag, as in "<", ESC
  // "[31m", "script>"; once it is removed the rest reads "<script>", and its brackets are then
  // escaped below.
  const std::string cleaned = cleanText(cp437, EscapeRule::None);
  std::string out;
  // Half as much again leaves room for references and multi-byte characters; the string still
  // grows if that is too little.
  out.reserve(cleaned.size() + cleaned.size() / 2);
  for (char c : cleaned) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
        // Without this case the tab would be turned into its code page 437 picture.
        out += ' ';
        break;
      default:
        out += cp437Utf8(static_cast<unsigned char>(c));
    }
  }
  return out;
}

std::string_view questionnaireName(std::string_view answerFile) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
  // kept. The result is a view into answerFile and lives no longer than that text.
  std::string_view name = answerFile.substr(answerFile.find_last_of("\\:") + 1);
  const std::size_t dot = name.rfind('.');
  // The last dot counts, so "TWO.DOT.S" gives "TWO.DOT"; a dot in first place is no extension, so
  // ".ANS" stays whole.
  if (dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
  return name;
}

std::string isoDate(std::string_view date) {
  // Reads without a bounds check, so the length must have been tested first.
  auto digits = [&](std::size_t from, std::size_t n) {
    for (std::size_t i = from; i < from + n; ++i)
      if (date[i] < '0' || date[i] > '9') return false;
    return true;
  };
  // The order matters: the size test comes first and stops the evaluation before a shorter text is
  // indexed.
  if (date.size() != 10 || date[2] != '-' || date[5] != '-' || !digits(0, 2) || !digits(3, 2) ||
      !digits(6, 4))
    return {};
  return std::string(date.substr(6, 4)) + '-' + std::string(date.substr(0, 2)) + '-' +
         std::string(date.substr(3, 2));
}

void formatHtml(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                std::string_view answerFile, std::string_view date, const OutputSink& out) {
  const std::string name = pageText(questionnaireName(answerFile));
  // The count column as wide as the widest count, and its head.
  std::size_t countWidth = 5;
  // Starts from 5, the letters of "Count". A largest count of 16777217 widens the column to 8, and
  // the largest 64-bit value to 20.
  for (int q = 1; q < kQuestions; ++q)
    for (int a = 1; a < kAnswers; ++a)
      if (tally.answerCount[q][a] != 0)
        countWidth = std::max(countWidth, std::to_string(tally.answerCount[q][a]).size());
  // The date as the report shows it, and in the form a machine reads.
  const std::string iso = isoDate(date);
  // The attribute takes the date only when isoDate has accepted it, so it holds nothing but digits
  // and hyphens. Any other date appears as plain text without the element.
  const std::string shownDate =
      iso.empty() ? pageText(date) : "<time datetime=\"" + iso + "\">" + pageText(date) + "</time>";
  const std::string head =
      "<!DOCTYPE html>\r\n"
      "<html lang=\"en\">\r\n"
      "<head>\r\n"
      "<meta charset=\"utf-8\">\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
      "<title>Questionnaire results: " +
      name + "</title>\r\n<style>\r\n" + styleSheet(colors, countWidth) +
      "</style>\r\n"
      "</head>\r\n"
      "<body>\r\n"
      "<header>\r\n"
      "<h1><span class=\"lab\">Questionnaire results:</span> <span class=\"val\">" +
      name +
      "</span></h1>\r\n"
      "<p>" +
      headerValue("File:", pageText(answerFile)) + " " +
      headerValue("Answered by:", std::to_string(tally.respondentCount)) + " " +
      headerValue("As of:", shownDate) +
      "</p>\r\n"
      "<p class=\"credit\">Courtesy of Voxtally by Brightwell Software</p>\r\n"
      "</header>\r\n"
      "<main>\r\n";
  out(head);
  std::string row;  // its storage is reused
  for (int q = 1; q < kQuestions; ++q) {
    const std::uint64_t sum = questionSum(tally, q);
    // Unanswered questions get no section, and the percentages below never divide by zero.
    if (sum == 0) continue;
    const std::string id = "q" + std::to_string(q);
    // Blankness is judged after cleaning, so a text made of nothing but escape sequences also
    // falls back to the number.
    std::string question = pageText(list.questionText[q]);
    // A heading that would show nothing names the question by its number.
    if (blank(question)) question = "Question " + std::to_string(q);
    // The table below refers to this id by aria-labelledby; it is built from the question number,
    // never from the text.
    out("<section>\r\n<h2 id=\"" + id + "\">" + question + "</h2>\r\n");
    // The base of the percentages below, and who gave them where a
    // respondent gave more than one.
    std::string total = std::to_string(sum) + (sum == 1 ? " answer" : " answers");
    // The respondents per question are optional, so they are tested before use. With 12 answers
    // from 9 people the line reads "12 answers from 9 respondents"; with equal numbers the second
    // part is left out.
    if (tally.questionRespondents && (*tally.questionRespondents)[q] != sum) {
      const std::uint64_t respondents = (*tally.questionRespondents)[q];
      total += " from " + std::to_string(respondents) +
               (respondents == 1 ? " respondent" : " respondents");
    }
    out("<p class=\"total\">" + total + "</p>\r\n");
    out("<table aria-labelledby=\"" + id +
        "\">\r\n"
        "<thead><tr><th scope=\"col\">Answer</th><th scope=\"col\">Text</th>"
        "<th scope=\"col\">Count</th><th scope=\"col\">Percent</th></tr></thead>\r\n"
        "<tbody>\r\n");
    for (int a = 1; a < kAnswers; ++a) {
      const std::uint64_t count = tally.answerCount[q][a];
      if (count == 0) continue;
      const std::string& raw = tally.answerText[q][a];
      const std::string label = answerLabel(a, raw);
      // The label column shows the key: the text goes without its own
      // "[KEY] - ", and a plain yes/no answer's text, its label, is not
      // shown twice.
      const std::string_view own = chartAnswerText(a, raw);
      // "Yes" at answer 1 equals its label, so the text cell holds the bar alone. "[N]" at answer
      // 2 has the label "No", differs from it and is shown.
      const std::string text = own == label ? std::string() : pageText(own);
      // One string serves both the bar's width and the percentage column, so the two cannot
      // disagree: 2 of 3 gives 66.6 in both.
      const std::string percent = percentText(count, sum);
      // The bar of the answer's share stands under its text.
      row = "<tr><td>";
      row += pageText(label);
      row += "</td><td>";
      row += text;
      row += "<div class=\"bar\" style=\"width:";
      row += percent;
      row += "%\"></div></td><td>";
      row += std::to_string(count);
      row += "</td><td>";
      row += percent;
      row += "%</td></tr>\r\n";
      // The sink must be done with the row when it returns, as the next answer reuses the storage.
      out(row);
    }
    out("</tbody>\r\n</table>\r\n</section>\r\n");
  }
  out("</main>\r\n</body>\r\n</html>\r\n");
}

std::string htmlText(const TallyTable& tally, const QuestionList& list, const ColorScheme& colors,
                     std::string_view answerFile, std::string_view date) {
  std::string page;
  formatHtml(tally, list, colors, answerFile, date, [&](std::string_view piece) { page += piece; });
  return page;
}

FileId writeHtml(std::string_view htmlFile, std::string_view answerFile, const TallyTable& tally,
                 const QuestionList& list, const ColorScheme& colors, KeptFiles kept) {
  // Taken once, before the file is opened, and kept alive here because the callback below refers
  // to it.
  const std::string date = todayText();
  return writeOutputFile(htmlFile, kept, {Step::HtmlOpen, Step::HtmlWrite, Step::HtmlClose},
                         [&](TextWriter& file) {
                           // Uses write, not writeLine: the pieces carry their own line ends, and
                           // one piece may hold several lines.
                           formatHtml(tally, list, colors, answerFile, date,
                                      [&](std::string_view piece) { file.write(piece); });
                         });
}

}  // namespace vox
