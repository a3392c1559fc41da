// A whole run of the program, as main runs it: the command line, a
// VOXTALLY.CFG, an answer file, a question list and standard input, through
// runProgram on a transcript console, in a directory of a file system in
// memory (host/memory_host.h): no file of a run touches the disk.
//
// The input is five parts; the bytes LF "%%" LF (a line "%%") end each of
// the first four:
//
//   1. the command line, one argument per line (an argument ends at a NUL,
//      as in argv); an empty part is no argument at all
//   2. VOXTALLY.CFG
//   3. SURVEY.ANS, an answer file
//   4. SURVEY.LST, a question list
//   5. standard input: everything after the fourth separator, separators too
//
// Parts left out at the end are empty. An empty part 2, 3 or 4 leaves its
// file out (a file of no bytes cannot be given; one of a single 1A byte
// reads as one). The three files are in the current directory, which drive
// C: is mapped to; no other drive is mapped.
//
// An input that could name a file outside the scratch directory is passed
// over and kept out of the corpus (the target returns -1): one whose
// command line, VOXTALLY.CFG (without its NULs) or standard input holds
// ".." or a "\" that does not follow a letter, a digit or ":". A name that
// starts with "\" is a host path from "/", and a run writes its report
// wherever the name says in memory.
//
// Every run starts the same: an empty current directory with the input
// files, the drive variables, silent diagnostics, standard input from the
// start. After the run, besides the sanitizers:
// - the status is 0, 1 or 2, and the run ended in ProgramStop (an exit, an
//   abort or another exception is a finding in itself);
// - the transcript is UTF-8 text with LF line ends and no other control
//   byte, and ends with its line end;
// - a file that the run read is as it was: no output replaced an input;
// - every other file that the run wrote ends each of its lines in CR LF,
//   and no hidden file of a replacement is left;
// - a VOXTALLY.CFG that the run saved loads again, and is what the settings
//   it loads to save to; VOXTALLY.BAK was kept exactly when the old file
//   was there and could not be loaded, and holds its bytes;
// - no file is still held open by the program, and no descriptor leaked.
//
// With VOXFUZZ_SHOW set, each run's transcript, status and files go to
// standard error: `VOXFUZZ_SHOW=1 fuzz_whole_run INPUT` shows what one
// input does.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "console/console.h"
#include "driver/command_tail.h"
#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "driver/run.h"
#include "files/text_file.h"
#include "fuzz_support.h"
#include "host/file_system.h"
#include "host/memory_host.h"
#include "settings/settings.h"

using voxfuzz::check;
using voxfuzz::checkCode;

extern char** environ;

namespace {

/// What ends each of the first four parts.
constexpr std::string_view kSeparator = "\n%%\n";

constexpr const char* kAnswerName = "SURVEY.ANS";
constexpr const char* kListName = "SURVEY.LST";

/// One input taken apart.
struct Parts {
  std::string_view commandLine;  ///< the arguments, one a line
  std::string_view config;       ///< VOXTALLY.CFG
  std::string_view answers;      ///< SURVEY.ANS
  std::string_view list;         ///< SURVEY.LST
  std::string_view input;        ///< standard input
};

/// `data` split into its five parts.
Parts splitParts(std::string_view data) {
  Parts p;
  for (std::string_view* part : {&p.commandLine, &p.config, &p.answers, &p.list}) {
    const std::size_t end = data.find(kSeparator);
    *part = data.substr(0, end);
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + kSeparator.size());
  }
  p.input = data;
  return p;
}

/// The arguments of the command-line part: one a line, each cut at a NUL.
std::vector<std::string> argumentsOf(std::string_view part) {
  std::vector<std::string> words;
  if (part.empty()) return words;
  for (;;) {
    std::size_t end = part.find('\n');
    std::string_view word = part.substr(0, end);
    words.emplace_back(word.substr(0, word.find('\0')));
    if (end == std::string_view::npos) return words;
    part.remove_prefix(end + 1);
  }
}

/// True when `text` could give a name that reaches outside the current
/// directory: a ".", then a "."; or a "\" that is first or follows a byte
/// other than an ASCII letter, a digit or ":" (so none starts a name).
VOXFUZZ_NO_COVERAGE bool mayLeave(std::string_view text) {
  if (text.find("..") != std::string_view::npos) return true;
  for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 1)) {
    if (i == 0) return true;
    const char c = text[i - 1];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':'))
      return true;
  }
  return false;
}

/// The whole content of the file open at `fd`, from its start.
VOXFUZZ_NO_COVERAGE std::string readAll(int fd) {
  std::string bytes;
  char chunk[16384];
  off_t at = 0;
  for (ssize_t n; (n = ::pread(fd, chunk, sizeof chunk, at)) > 0; at += n) bytes.append(chunk, n);
  return bytes;
}

/// The bytes of the file `name` in the current directory; `found` false
/// when there is none.
VOXFUZZ_NO_COVERAGE std::string contents(const char* name, bool* found = nullptr) {
  std::optional<std::string> bytes = vox::memory_host::contents(name);
  if (found) *found = bytes.has_value();
  return bytes.value_or(std::string());
}

/// True when every line of `bytes` ends in CR LF: each LF follows a CR,
/// each CR comes before a LF, and the last byte is a LF.
VOXFUZZ_NO_COVERAGE bool linesEndInCrLf(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
  }
  return bytes.empty() || bytes.back() == '\n';
}

/// True when `text` is UTF-8 without control characters but LF, ending
/// with a LF.
VOXFUZZ_NO_COVERAGE bool isTranscriptText(std::string_view text) {
  if (text.empty() || text.back() != '\n') return false;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      if ((lead < 0x20 && lead != '\n') || lead == 0x7F) return false;
      ++i;
      continue;
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return false;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && c < 0xA0))
      return false;
    i += length;
  }
  return true;
}

/// Names of the run directory by what was done to them: opened for
/// reading only and closed; or made, written and closed, renamed into place
/// or linked in (a file written unnamed has no name when it is closed).
using Touched = vox::memory_host::Touched;

/// True when `name` is in `names`.
bool has(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// What every input shares, made once per process.
class Bench {
 public:
  Bench() {
    // As main does: a file size limit or a vanished reader fails a write
    // instead of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
    // No drive of the fuzzing process's environment reaches the runs.
    std::vector<std::string> drives;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view entry = *e;
      std::string_view name = entry.substr(0, entry.find('='));
      if (name.size() == 16 &&
          (name.substr(0, 15) == "VOXTALLY_DRIVE_" || name.substr(0, 15) == "voxtally_drive_"))
        drives.emplace_back(name);
    }
    for (const std::string& name : drives) ::unsetenv(name.c_str());
    in_ = ::memfd_create("voxfuzz-stdin", MFD_CLOEXEC);
    out_ = ::memfd_create("voxfuzz-transcript", MFD_CLOEXEC);
    check(in_ >= 0 && out_ >= 0, "descriptors of the bench made");
  }

  /// The host directory of the runs.
  const std::string& dir() const { return dir_; }
  /// Standard input of the runs.
  int in() const { return in_; }
  /// The transcript of the runs.
  int out() const { return out_; }

  /// A new file system in memory whose current directory, the run
  /// directory, holds the files of `p` alone; `input` on standard input,
  /// an empty transcript, the drive variable and silent diagnostics.
  VOXFUZZ_NO_COVERAGE void prepare(const Parts& p) {
    vox::memory_host::reset();
    vox::memory_host::makeDirectories(dir_);
    vox::memory_host::setCurrent(dir_);
    put(vox::kConfigName, p.config);
    put(kAnswerName, p.answers);
    put(kListName, p.list);
    fill(in_, p.input);
    fill(out_, {});
    ::setenv("VOXTALLY_DRIVE_C", dir_.c_str(), 1);
    vox::diagnostics() = vox::Diagnostics(-1);
    events();  // what setting up did
  }

  /// What was done to the run directory's names since the last call.
  VOXFUZZ_NO_COVERAGE Touched events() { return vox::memory_host::takeTouched(dir_); }

  /// The names in the run directory now.
  VOXFUZZ_NO_COVERAGE std::vector<std::string> names() const {
    return vox::memory_host::names(dir_);
  }

  /// The lowest free descriptor number.
  VOXFUZZ_NO_COVERAGE int freeDescriptor() const {
    const int fd = ::fcntl(in_, F_DUPFD_CLOEXEC, 0);
    ::close(fd);
    return fd;
  }

 private:
  /// Make `name` hold `bytes`, unless they are none.
  VOXFUZZ_NO_COVERAGE static void put(const char* name, std::string_view bytes) {
    if (!bytes.empty()) vox::memory_host::putFile(name, std::string(bytes));
  }

  /// The file at `fd` holds `bytes` alone, read from its start.
  VOXFUZZ_NO_COVERAGE static void fill(int fd, std::string_view bytes) {
    check(::ftruncate(fd, 0) == 0 &&
              ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
              ::lseek(fd, 0, SEEK_SET) == 0,
          "descriptor filled");
  }

  /// Below the root: a name that climbs out of the run directory stays
  /// in the file system in memory.
  std::string dir_ = "/fuzz/run";
  int in_ = -1;
  int out_ = -1;
};

/// The run's VOXTALLY.CFG as saved: it loads again, and it is exactly what
/// the settings it loads to save to.
VOXFUZZ_NO_COVERAGE void checkSavedSettings() {
  vox::Settings again;
  try {
    vox::loadSettings(again);
  } catch (const vox::Failure& f) {
    checkCode(f.code(), {}, "loading the VOXTALLY.CFG the run saved");
  }
  std::string expected;
  for (const std::string& line : vox::settingsLines(again)) expected += line + "\r\n";
  check(contents(vox::kConfigName) == expected,
        "the saved VOXTALLY.CFG is what its settings save to");
}

/// True when `bytes` as VOXTALLY.CFG cannot be loaded.
VOXFUZZ_NO_COVERAGE bool isDamaged(std::string_view bytes) {
  vox::TextReader reader = vox::TextReader::fromBytes(bytes);
  vox::Settings settings;
  try {
    vox::readSettings(reader, settings);
  } catch (const vox::Failure&) {
    return true;
  }
  return false;
}

/// Everything a run must leave as it should.
VOXFUZZ_NO_COVERAGE void checkRun(Bench& bench, const Parts& p, int status, int freeBefore) {
  checkCode(status, {0, 1, 2}, "the exit status");
  check(isTranscriptText(readAll(bench.out())), "the transcript is lines of UTF-8 text");
  const Touched touched = bench.events();

  // Inputs the run read are as they were.
  const std::string_view config = p.config;
  const std::pair<const char*, std::string_view> inputs[] = {
      {kAnswerName, p.answers}, {kListName, p.list}, {vox::kConfigName, p.config}};
  const bool saved = has(touched.written, vox::kConfigName);
  for (const auto& [name, bytes] : inputs) {
    if (!has(touched.read, name)) continue;
    if (name == std::string_view(vox::kConfigName) && saved) continue;
    check(!bytes.empty() && contents(name) == bytes, "a file the run read is as it was");
  }

  // A save: the file loads again; VOXTALLY.BAK kept the old bytes exactly
  // when they could not be loaded.
  bool backedUp = false;
  if (saved) {
    checkSavedSettings();
    backedUp = has(touched.written, vox::kBackupName);
    const bool damaged = !config.empty() && isDamaged(config);
    check(backedUp == damaged, "VOXTALLY.BAK kept when the old VOXTALLY.CFG could not be loaded");
    if (backedUp) check(contents(vox::kBackupName) == config, "VOXTALLY.BAK holds the old bytes");
  }

  // Every other file written is lines ending in CR LF.
  for (const std::string& name : touched.written) {
    if (saved && name == vox::kConfigName) continue;
    if (backedUp && name == vox::kBackupName) continue;
    bool found = false;
    const std::string bytes = contents(name.c_str(), &found);
    if (found) check(linesEndInCrLf(bytes), "every line of an output ends in CR LF");
  }

  for (const std::string& name : bench.names()) {
    check(name[0] != '.', "no hidden file of a replacement is left");
    vox::FileInfo info;
    check(vox::describePath(name, &info) == 0 && !vox::FileHold::isHeld(info.id),
          "no file is held open after the run");
  }
  check(bench.freeDescriptor() == freeBefore && vox::memory_host::openDescriptors() == 0,
        "no descriptor is left open");
}

/// The run's transcript, status and files, on standard error.
VOXFUZZ_NO_COVERAGE void show(Bench& bench, int status) {
  const std::string transcript = readAll(bench.out());
  std::fprintf(stderr, "%s-- status %d; files:", transcript.c_str(), status);
  for (const std::string& name : bench.names())
    std::fprintf(stderr, " %s (%zu)", name.c_str(), contents(name.c_str()).size());
  std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  voxfuzz::absoluteArtifactPaths(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bench bench;
  const Parts p = splitParts(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> words = argumentsOf(p.commandLine);
  std::string config(p.config);
  std::erase(config, '\0');
  for (const std::string& word : words)
    if (mayLeave(word)) return -1;
  if (mayLeave(config) || mayLeave(p.input)) return -1;

  // As main: a word that is no option stops before anything is touched,
  // and a stand-alone option prints its text and stops.
  const vox::Arguments args = vox::splitArguments(words);
  if (!args.error.empty()) return 0;
  if (args.alone != nullptr) {
    check(!vox::standAloneText(*args.alone).empty(), "a stand-alone option has a text");
    return 0;
  }

  bench.prepare(p);
  const int freeBefore = bench.freeDescriptor();
  int status = -1;
  {
    std::unique_ptr<vox::Console> console = vox::openTranscriptConsole(bench.in(), bench.out());
    status = vox::runProgram(*console, vox::fromUtf8(vox::joinArguments(args.words)), args.values);
  }
  if (std::getenv("VOXFUZZ_SHOW") != nullptr) show(bench, status);
  checkRun(bench, p, status, freeBefore);
  // The run's lines go with it, so that libFuzzer does not take them for a
  // leak and run the input again to see.
  vox::diagnostics() = vox::Diagnostics(-1);
  return 0;
}
