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
//   tally_bench --nul-every FILE BYTES
//                                 put a NUL byte into FILE every BYTES bytes
//                                 (at BYTES / 3, then every BYTES on)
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
    if (argc == 4 && std::strcmp(argv[1], "--nul-every") == 0)
      return spoil(argv[2], std::atol(argv[3]));
    if (argc == 2) return tally(argv[1]);
  } catch (const vox::Failure& f) {
    std::fprintf(stderr, "tally_bench: error %d (%s)\n", f.code(), f.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: tally_bench FILE | tally_bench --generate FILE MB |"
               " tally_bench --nul-every FILE BYTES\n");
  return 2;
}
