// Benchmark of the answer tally.
//
//   tally_bench FILE              tally FILE (a host path) and print the time,
//                                 the respondents, the answer lines counted and
//                                 the peak resident memory
//   tally_bench --generate FILE MB
//                                 write an answer file of about MB megabytes:
//                                 respondents of 20 to 40 answer lines to a
//                                 questionnaire of questions in the four column
//                                 forms, CR LF line ends
//   tally_bench --distinct FILE MB
//                                 the same, but almost every line begins
//                                 differently: most answers are the callers'
//                                 own words (free text after the question's
//                                 number), yes/no answers come with a remark,
//                                 a few are letter answers, and every caller
//                                 has a name of their own
//   tally_bench --long-texts FILE MB
//                                 respondents answering all of 99 questions of
//                                 26 letters, each answer ending in a text of
//                                 32 KB (lines of 32767 bytes, as long as the
//                                 program keeps): every cell gets a long text
//   tally_bench --nul-every FILE BYTES
//                                 put a NUL byte into FILE every BYTES bytes
//                                 (at BYTES / 3, then every BYTES on)
//   tally_bench --lf FILE         make every CR LF of FILE a LF alone
//   tally_bench --check FILE      tally FILE by runs (tallyAnswers), with the
//                                 respondents per question, and line
//                                 by line (readLine and tallyLine, the exact
//                                 reader); exit 1 when a count or text differs
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "base/failure.h"
#include "files/text_file.h"
#include "tally/answer_file.h"

namespace {

/// A small deterministic generator, so that every run writes the same file.
struct Random {
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::uint32_t>(state >> 11);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

const char* const kTexts[] = {
    "The chicken came first.",
    "The egg came first.",
    "They both came at the same time.",
    "Other than you, who cares?",
    "Every day",
    "Once a week or so",
    "Never, I am a vegetarian and proud of it",
    "300 baud is plenty",
    "2400",
    "9600 or better",
};

/// Columns 1 to 8 of an answer line for question q: the number, then ":".
int questionColumns(char* out, int q) {
  return std::snprintf(out, 16, q < 10 ? "     %d: " : "     %d:", q);
}

/// The answer form of one question of the questionnaire.
enum class Form { Letter, Numbered, Bracketed, Plain };

int generate(const char* path, long megabytes) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) {
    std::perror(path);
    return 1;
  }
  Random rng;
  // A questionnaire of 40 questions; each has one answer form, as a real
  // questionnaire does, and letter questions have 2 to 6 choices.
  constexpr int kQuestionnaire = 40;
  Form forms[kQuestionnaire + 1];
  int choices[kQuestionnaire + 1];
  for (int q = 1; q <= kQuestionnaire; ++q) {
    forms[q] = static_cast<Form>(rng.below(4));
    choices[q] = 2 + rng.below(5);
  }
  const long long target = megabytes * 1024LL * 1024LL;
  long long written = 0;
  long respondents = 0;
  char line[256];
  const std::string separator(79, '-');
  while (written < target) {
    ++respondents;
    int n =
        std::snprintf(line, sizeof line, "%s\r\nCaller: USER %ld\r\nDate: 03-14-94  21:%02d\r\n",
                      separator.c_str(), respondents, rng.below(60));
    std::fwrite(line, 1, n, out);
    written += n;
    // Each respondent answers the first 20 to 40 questions.
    const int questions = 20 + rng.below(21);
    for (int q = 1; q <= questions; ++q) {
      char* p = line + questionColumns(line, q);  // up to column 8
      const int pick = rng.below(choices[q]);
      switch (forms[q]) {
        case Form::Letter:  // "[" in column 12
          p += std::sprintf(p, "   [%c] - %s", 'A' + pick, kTexts[pick]);
          break;
        case Form::Numbered:  // "[" in column 11
          p += std::sprintf(p, "  [%2d] - %s", 1 + pick * 2, kTexts[4 + pick]);
          break;
        case Form::Bracketed:
          p += std::sprintf(p, "  [%c]", pick % 2 ? 'Y' : 'N');
          break;
        case Form::Plain:  // the line ends in column 11
          p += std::sprintf(p, "  %c", pick % 2 ? 'Y' : 'N');
          break;
      }
      p += std::sprintf(p, "\r\n");
      n = static_cast<int>(p - line);
      std::fwrite(line, 1, n, out);
      written += n;
    }
  }
  if (std::fclose(out) != 0) {
    std::perror(path);
    return 1;
  }
  std::printf("%s: %lld bytes, %ld respondents\n", path, written, respondents);
  return 0;
}

/// A word of 2 to 9 small letters.
std::string word(Random& rng) {
  std::string w;
  for (int n = 2 + rng.below(8); n > 0; --n) w += static_cast<char>('a' + rng.below(26));
  return w;
}

/// `n` words, one space apart.
std::string words(Random& rng, int n) {
  std::string text = word(rng);
  while (--n > 0) text += ' ' + word(rng);
  return text;
}

/// Write `text` to `out`; false when it cannot.
bool put(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

/// Close `out` (the file `path`) and say what was written; the exit status.
int finish(std::FILE* out, const char* path, long long written, long respondents) {
  if (std::fclose(out) != 0) {
    std::perror(path);
    return 1;
  }
  std::printf("%s: %lld bytes, %ld respondents\n", path, written, respondents);
  return 0;
}

int generateDistinct(const char* path, long megabytes) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) {
    std::perror(path);
    return 1;
  }
  Random rng;
  // A questionnaire of 40 questions: most ask for the caller's own words,
  // some for yes or no with a remark, a few for a letter.
  enum class Kind { Words, YesNo, Letter };
  constexpr int kQuestionnaire = 40;
  Kind kinds[kQuestionnaire + 1];
  for (int q = 1; q <= kQuestionnaire; ++q) {
    const int pick = rng.below(20);
    kinds[q] = pick < 12 ? Kind::Words : pick < 17 ? Kind::YesNo : Kind::Letter;
  }
  const long long target = megabytes * 1024LL * 1024LL;
  long long written = 0;
  long respondents = 0;
  const std::string separator(79, '-');
  char columns[16];
  while (written < target) {
    ++respondents;
    std::string text = separator + "\r\nCaller: " + words(rng, 2) +
                       "\r\nDate: 03-14-94  21:" + std::to_string(10 + rng.below(50)) + "\r\n";
    const int questions = 20 + rng.below(21);
    for (int q = 1; q <= questions; ++q) {
      text.append(columns, static_cast<std::size_t>(questionColumns(columns, q)));
      switch (kinds[q]) {
        case Kind::Words:  // from column 9 or 10 on
          text += std::string(1 + rng.below(2), ' ') + words(rng, 1 + rng.below(7));
          break;
        case Kind::YesNo:  // "[" in column 11, the remark after the "]"
          text +=
              std::string("  [") + (rng.below(2) ? 'Y' : 'N') + "] " + words(rng, 1 + rng.below(5));
          break;
        case Kind::Letter:  // "[" in column 12
          text += std::string("   [") + static_cast<char>('A' + rng.below(4)) + "] - " +
                  kTexts[rng.below(4)];
          break;
      }
      text += "\r\n";
    }
    if (!put(out, text)) break;
    written += static_cast<long long>(text.size());
  }
  return finish(out, path, written, respondents);
}

int generateLongTexts(const char* path, long megabytes) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) {
    std::perror(path);
    return 1;
  }
  Random rng;
  // One body of text, each line's own beginning in front of it.
  std::string body;
  while (body.size() < 32768) body += ' ' + words(rng, 1);
  const long long target = megabytes * 1024LL * 1024LL;
  long long written = 0;
  long respondents = 0;
  char columns[16];
  while (written < target) {
    ++respondents;
    std::string text =
        "-------------------------------------------------------------------------------\r\n";
    for (int q = 1; q <= 99; ++q) {
      // Over 26 respondents every question gets every letter.
      const char letter = static_cast<char>('A' + (respondents + q) % 26);
      std::string line(columns, static_cast<std::size_t>(questionColumns(columns, q)));
      line +=
          std::string("   [") + letter + "] - caller " + std::to_string(respondents) + ':' + body;
      line.resize(32767);
      text += line + "\r\n";
    }
    if (!put(out, text)) break;
    written += static_cast<long long>(text.size());
  }
  return finish(out, path, written, respondents);
}

int toLf(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    std::perror(path);
    return 1;
  }
  const std::string lfPath = std::string(path) + ".lf";
  std::FILE* out = std::fopen(lfPath.c_str(), "wb");
  if (!out) {
    std::perror(lfPath.c_str());
    std::fclose(file);
    return 1;
  }
  // A CR at the end of one piece waits for the next one's first byte.
  std::string piece, kept;
  char chunk[1 << 16];
  bool crHeld = false;
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    piece.assign(crHeld ? "\r" : "");
    piece.append(chunk, n);
    crHeld = piece.back() == '\r';
    if (crHeld) piece.pop_back();
    kept.clear();
    for (std::size_t i = 0; i < piece.size(); ++i)
      if (!(piece[i] == '\r' && i + 1 < piece.size() && piece[i + 1] == '\n')) kept += piece[i];
    put(out, kept);
  }
  if (crHeld) put(out, "\r");
  std::fclose(file);
  if (std::fclose(out) != 0 || std::rename(lfPath.c_str(), path) != 0) {
    std::perror(path);
    return 1;
  }
  return 0;
}

int check(const char* path) {
  auto exact = std::make_unique<vox::TallyTable>();
  auto byRuns = std::make_unique<vox::TallyTable>();
  auto perQuestion = std::make_unique<vox::TallyTable>();
  {
    vox::TextReader reader = vox::TextReader::openHost(path);
    std::string line;
    while (!reader.atEnd()) {
      reader.readLine(line);
      vox::tallyLine(*exact, line);
    }
  }
  {
    vox::TextReader reader = vox::TextReader::openHost(path);
    vox::tallyAnswers(*byRuns, reader);
  }
  {
    vox::TextReader reader = vox::TextReader::openHost(path);
    vox::tallyAnswers(*perQuestion, reader, vox::RespondentCounts::PerQuestion);
  }
  // The differences of `other` from the exact reader's table, the first
  // few told.
  auto differences = [&](const vox::TallyTable& other, const char* what) {
    int n = exact->respondentCount != other.respondentCount ||
            exact->linesRead != other.linesRead ||
            exact->uncounted.lines != other.uncounted.lines ||
            exact->uncounted.firstLine != other.uncounted.firstLine ||
            exact->uncounted.firstReason != other.uncounted.firstReason;
    for (int q = 0; q < vox::kQuestions; ++q)
      for (int a = 0; a < vox::kAnswers; ++a)
        if (exact->answerCount[q][a] != other.answerCount[q][a] ||
            exact->answerText[q][a] != other.answerText[q][a]) {
          if (n++ < 5)
            std::fprintf(stderr, "%s: %s: question %d answer %d differs\n", path, what, q, a);
        }
    if (n) std::fprintf(stderr, "%s: %s and the exact reader differ\n", path, what);
    return n;
  };
  const int runs = differences(*byRuns, "the tally by runs");
  const int lines = differences(*perQuestion, "the tally with respondents per question");
  return runs || lines ? 1 : 0;
}

int spoil(const char* path, long every) {
  std::FILE* file = std::fopen(path, "r+b");
  if (!file || every <= 0) {
    std::perror(path);
    return 1;
  }
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  long nuls = 0;
  for (long at = every / 3; at < size; at += every, ++nuls) {
    std::fseek(file, at, SEEK_SET);
    std::fputc(0, file);
  }
  if (std::fclose(file) != 0) {
    std::perror(path);
    return 1;
  }
  std::printf("%s: %ld NUL bytes\n", path, nuls);
  return 0;
}

int tally(const char* path) {
  auto table = std::make_unique<vox::TallyTable>();
  const auto start = std::chrono::steady_clock::now();
  vox::TextReader reader = vox::TextReader::openHost(path);
  vox::tallyAnswers(*table, reader);
  reader.close();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::uint64_t answers = 0;
  for (const auto& row : table->answerCount)
    for (std::uint64_t c : row) answers += c;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("seconds %.3f\nrespondents %llu\nanswers %llu\npeak_rss_kb %ld\n", seconds,
              static_cast<unsigned long long>(table->respondentCount),
              static_cast<unsigned long long>(answers), usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::strcmp(argv[1], "--generate") == 0)
      return generate(argv[2], std::atol(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--distinct") == 0)
      return generateDistinct(argv[2], std::atol(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--long-texts") == 0)
      return generateLongTexts(argv[2], std::atol(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--nul-every") == 0)
      return spoil(argv[2], std::atol(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--lf") == 0) return toLf(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return check(argv[2]);
    if (argc == 2) return tally(argv[1]);
  } catch (const vox::Failure& f) {
    std::fprintf(stderr, "tally_bench: error %d (%s)\n", f.code(), f.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: tally_bench FILE | tally_bench --generate FILE MB |"
               " tally_bench --distinct FILE MB | tally_bench --long-texts FILE MB |"
               " tally_bench --nul-every FILE BYTES | tally_bench --lf FILE |"
               " tally_bench --check FILE\n");
  return 2;
}
