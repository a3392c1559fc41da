#include "report/html.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/examples.h"

namespace vox {
namespace {

ColorScheme defaultColors() {
  ColorScheme colors;
  assignDefaultColors(colors);
  return colors;
}

/// A page split into its markup (every tag, the style element whole) and
/// the texts between.
struct Split {
  std::vector<std::string> markup;
  std::vector<std::string> texts;
};

Split split(const std::string& page) {
  Split s;
  std::size_t i = 0;
  while (i < page.size()) {
    const std::size_t lt = page.find('<', i);
    s.texts.push_back(page.substr(i, lt - i));
    if (lt == std::string::npos) break;
    std::size_t end =
        page.compare(lt, 7, "<style>") == 0 ? page.find("</style>", lt) + 7 : page.find('>', lt);
    if (end == std::string::npos) end = page.size() - 1;
    s.markup.push_back(page.substr(lt, end - lt + 1));
    i = end + 1;
  }
  return s;
}

/// The first tag where `a` and `b` differ, for a failure's message.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return "tag " + std::to_string(i) + ": " + a[i] + " instead of " + b[i];
  return "one ends after " + std::to_string(std::min(a.size(), b.size())) + " tags";
}

TEST(Html, BundledExampleByteForByte) {
  voxtest::BundledExample ex;
  EXPECT_EQ(htmlText(*ex.tally, ex.list, defaultColors(), "SURVEY.ANS", "12-23-2026"),
            voxtest::fixture("SURVEY.HTM"));
}

TEST(Html, PageTextIsCleanedConvertedAndEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain [A] - text", "plain [A] - text"},
      {"<b>&amp;'\"", "&lt;b&gt;&amp;amp;&#39;&quot;"},
      {"Caf\x82 \x9B\xE1 \xB0\xDB\xFF", "Caf\u00E9 \u00A2\u00DF \u2591\u2588\u00A0"},
      {"a\tb\x01", "a b\u263A"},  // TAB a space, the other control bytes their glyphs
      {std::string("nul\0", 4), "nul "},
      {"\x1b[1;31mRed\x1b[0m \x1b]2;owned\x07\x1b[2J\x07\x08\r\nX", "Red X"},
      {"\x1b[0;68;\"dir\";13pQ", "Q"},  // a key redefinition goes whole
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(pageText(text), shown) << text;
}

// Callers' texts as questions, answers and the file's name: the page's
// markup is that of the same page with harmless texts, and no text holds
// a quote or a ">" or an "&" that begins no character reference.
TEST(Html, HostileTextsCannotTakeOverThePage) {
  const std::string hostile[] = {
      "<script>alert(1)</script>",
      "\"><img src=x onerror=alert(1)>",
      "'><svg onload=alert(1)>",
      "</style><style>body{display:none}</style>",
      "</title></head><body><a href=\"javascript:alert(1)\">x</a>",
      "javascript:alert(document.cookie)",
      "<!-- <![CDATA[ ]]> --> &amp; &#60; &lt",
      "\x1b[2J\x1b[0;68;\"<b>\";13p\x1b]2;<i>\x07<\x1b[1mu>",
      "[A] - <\x1b[31mscript>x</script>",
      std::string(300, '<'),
  };
  auto pageOf = [](const std::vector<std::string>& texts, std::string_view file) {
    auto t = std::make_unique<TallyTable>();
    QuestionList list;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const int q = static_cast<int>(i) + 1;
      list.questionText[q] = texts[i];
      t->answerCount[q][1] = 2;
      t->answerText[q][1] = texts[i];
      t->answerCount[q][26] = 1;
      t->answerText[q][26] = "[Z] - " + texts[i];
    }
    t->respondentCount = 3;
    return htmlText(*t, list, defaultColors(), file, "01-01-2000");
  };
  const std::vector<std::string> texts(std::begin(hostile), std::end(hostile));
  const std::string page = pageOf(texts, "<B>&\"'.ANS");
  const Split bad = split(page);
  const Split good = split(pageOf(std::vector<std::string>(texts.size(), "x"), "X.ANS"));
  ASSERT_EQ(bad.markup.size(), good.markup.size()) << firstDifference(bad.markup, good.markup);
  EXPECT_EQ(bad.markup, good.markup) << firstDifference(bad.markup, good.markup);
  for (const std::string& text : bad.texts) {
    EXPECT_EQ(text.find_first_of("\"'>\x1b"), std::string::npos) << text;
    for (std::size_t amp = text.find('&'); amp != std::string::npos;
         amp = text.find('&', amp + 1)) {
      const std::string_view rest = std::string_view(text).substr(amp);
      EXPECT_TRUE(rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
                  rest.starts_with("&amp;") || rest.starts_with("&quot;") ||
                  rest.starts_with("&#39;"))
          << text;
    }
  }
  // The texts are shown, as text.
  EXPECT_NE(page.find("<h2 id=\"q1\">&lt;script&gt;alert(1)&lt;/script&gt;</h2>"),
            std::string::npos);
  EXPECT_NE(page.find("<title>Questionnaire results: &lt;B&gt;&amp;&quot;&#39;</title>"),
            std::string::npos);
  EXPECT_NE(page.find(">&lt;!-- &lt;![CDATA[ ]]&gt; --&gt; &amp;amp; &amp;#60; &amp;lt<"),
            std::string::npos);
}

TEST(Html, CountsExactPercentagesCutAndTheBarOfTheShare) {
  auto t = std::make_unique<TallyTable>();
  QuestionList list;
  list.questionText[7] = "Exact?";
  t->answerCount[7][1] = (std::uint64_t{1} << 24) + 1;
  t->answerText[7][1] = "[A] - many";
  t->answerCount[7][2] = 1;
  t->answerText[7][2] = "[B] - one";
  t->answerCount[9][1] = 2;
  t->answerText[9][1] = "Yes";
  t->answerCount[9][2] = 1;
  t->answerText[9][2] = "[N]";
  t->answerCount[11][3] = UINT64_MAX;
  t->answerText[11][3] = "[ 3] - all";
  t->respondentCount = (std::uint64_t{1} << 53) + 1;
  const std::string page = htmlText(*t, list, ColorScheme{}, "C:\\BBS\\X.ANS", "01-01-2000");
  for (const char* part : {
           "<span class=\"lab\">Answered by:</span> <span class=\"val\">9007199254740993</span>",
           "<td>16777217</td><td>99.9%</td>",
           "<div class=\"bar\" style=\"width:99.9%\"></div>",
           "<td>1</td><td>0.0%</td>",
           // A plain yes/no answer's text is its label alone.
           "<td>Yes</td><td><div class=\"bar\" style=\"width:66.6%\">",
           "<td>No</td><td>[N]<div",
           // The label column names the key: the text goes without it.
           "<td>A</td><td>many<div",
           "<td>3</td><td>all<div",
           // Each question's answers, the base of its percentages.
           "<h2 id=\"q7\">Exact?</h2>\r\n<p class=\"total\">16777218 answers</p>",
           "<p class=\"total\">3 answers</p>",
           "<p class=\"total\">18446744073709551615 answers</p>",
           "<td>18446744073709551615</td><td>100.0%</td>",
           "th:nth-child(3){width:20ch}",
           // Unnamed in the list: named by its number.
           "<h2 id=\"q9\">Question 9</h2>",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  auto sections = [](const std::string& p) {
    std::size_t n = 0;
    for (std::size_t i = p.find("<section>"); i != std::string::npos;
         i = p.find("<section>", i + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(sections(page), 3u);
  // Nothing answered: the header and no question, even with texts listed.
  auto none = std::make_unique<TallyTable>();
  const std::string empty = htmlText(*none, list, ColorScheme{}, "E.ANS", "01-05-2000");
  EXPECT_EQ(sections(empty), 0u);
  EXPECT_NE(empty.find("<span class=\"val\">0</span>"), std::string::npos);
  EXPECT_TRUE(empty.ends_with("<main>\r\n</main>\r\n</body>\r\n</html>\r\n"));
}

// Where the respondents who answered a question are fewer than its
// answers, its total names them too; without them, or where they are as
// many, it does not.
TEST(Html, TotalsNameTheRespondentsWhereTheyAreFewer) {
  auto t = std::make_unique<TallyTable>();
  t->answerCount[3][1] = 9;
  t->answerCount[3][2] = 3;
  t->answerCount[4][1] = 3;
  t->answerCount[5][1] = 1;
  t->answerCount[6][2] = 2;
  const std::string without = htmlText(*t, QuestionList{}, ColorScheme{}, "X", "01-01-2000");
  t->questionRespondents.emplace();
  auto& respondents = *t->questionRespondents;
  respondents[3] = 9;
  respondents[4] = 1;
  respondents[5] = 1;
  respondents[6] = 2;
  const std::string page = htmlText(*t, QuestionList{}, ColorScheme{}, "X", "01-01-2000");
  for (const char* part : {
           "<h2 id=\"q3\">Question 3</h2>\r\n<p class=\"total\">12 answers from 9 respondents</p>",
           "<h2 id=\"q4\">Question 4</h2>\r\n<p class=\"total\">3 answers from 1 respondent</p>",
           "<h2 id=\"q5\">Question 5</h2>\r\n<p class=\"total\">1 answer</p>",
           "<h2 id=\"q6\">Question 6</h2>\r\n<p class=\"total\">2 answers</p>",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_NE(without.find("<p class=\"total\">12 answers</p>"), std::string::npos);
  EXPECT_NE(without.find("<p class=\"total\">3 answers</p>"), std::string::npos);
  EXPECT_EQ(without.find(" from "), std::string::npos);
}

// The title and the first heading name the questionnaire; the header keeps
// the file's full name and gives the date in both forms.
TEST(Html, NamesTheQuestionnaireAndDatesThePage) {
  const std::pair<const char*, const char*> names[] = {
      {"C:\\WC\\NEWUSER.ANS", "NEWUSER"},
      {"SURVEY.ANS", "SURVEY"},
      {"C:NEW.ANS", "NEW"},
      {"C:\\A.B\\NOEXT", "NOEXT"},
      {"TWO.DOT.S", "TWO.DOT"},
      {".ANS", ".ANS"},
      {"", ""},
  };
  for (const auto& [file, name] : names) EXPECT_EQ(questionnaireName(file), name) << file;
  const std::pair<const char*, const char*> dates[] = {
      {"12-23-2026", "2026-12-23"}, {"01-01-2000", "2000-01-01"}, {"1-2-2026", ""},
      {"12/23/2026", ""},           {"12-23-20x6", ""},           {"", ""},
  };
  for (const auto& [date, iso] : dates) EXPECT_EQ(isoDate(date), iso) << date;

  auto t = std::make_unique<TallyTable>();
  t->answerCount[1][1] = 1;
  t->answerText[1][1] = "[A] - one";
  const std::string page =
      htmlText(*t, QuestionList{}, ColorScheme{}, "C:\\WC\\NEWUSER.ANS", "03-14-1994");
  for (const char* part : {
           "<title>Questionnaire results: NEWUSER</title>",
           "<h1><span class=\"lab\">Questionnaire results:</span> <span "
           "class=\"val\">NEWUSER</span></h1>",
           "<span class=\"val\">C:\\WC\\NEWUSER.ANS</span>",
           "<span class=\"val\"><time datetime=\"1994-03-14\">03-14-1994</time></span>",
           "<p class=\"total\">1 answer</p>",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // A date of no known form is shown as it is, without a <time>.
  EXPECT_NE(htmlText(*t, QuestionList{}, ColorScheme{}, "X", "today")
                .find("<span class=\"val\">today</span>"),
            std::string::npos);
}

// Each part of the page in its element's colour, made readable on black.
TEST(Html, ElementColoursReadableOnBlack) {
  ColorScheme colors = defaultColors();
  assignColor(colors, 4, 8);  // Dk Gray questions
  assignColor(colors, 7, 1);  // Dk Blue answers
  const std::string page =
      htmlText(*std::make_unique<TallyTable>(), QuestionList{}, colors, "X", "01-01-2000");
  for (const char* rule :
       {".lab{color:#ffff55}", ".val{color:#ffffff}", ".credit{color:#55ff55}", "h2{color:#757575}",
        "td:nth-child(3){color:#ff55ff}", "td:nth-child(4){color:#ff5555}",
        ".bar{border-top-color:#ff5555}", "td:nth-child(-n+2){color:#6969cd}"}) {
    EXPECT_NE(page.find(rule), std::string::npos) << rule;
  }
}

}  // namespace
}  // namespace vox
