#include "console/console.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "base/cp437.h"
#include "base/failure.h"
#include "console/model_console.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "host/file_system.h"
#include "host/process.h"
#include "host/streams.h"

namespace vox {

namespace {

constexpr size_t kLineLimit = 255;

// Output to the console never fails: a vanished reader loses the rest.
void send(int fd, std::string_view bytes) { writeAll(fd, bytes); }

// The transcript: the model's characters and line ends as UTF-8 text.
class TranscriptConsole : public ModelConsole {
 public:
  TranscriptConsole(int inFd, int outFd)
      : in_(inFd), out_(outFd), terminalEchoes_(echoesTyping(inFd, outFd)) {
    screen_.setRecording(true);
  }
  ~TranscriptConsole() override {
    // End an unfinished last line, so the transcript is whole lines.
    if (screen_.column() != 1) send(out_, "\n");
  }

  std::string readLine(std::string_view prompt) override {
    screen_.put(prompt);
    flush();
    std::string raw;
    if (!readRawLine(raw)) throw ProgramStop{kExitFailure, StopReason::InputEnded};
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = fromUtf8(raw);
    if (line.size() > kLineLimit) line.resize(kLineLimit);
    screen_.put(line);
    screen_.lineEnd();
    if (terminalEchoes_)
      screen_.takeDamage();  // the terminal has shown the line and its end
    else
      flush();
    return line;
  }

 private:
  /// True when keyboard lines are typed at a terminal that shows them itself
  /// (cooked mode, as with TERM=dumb), on the terminal the transcript goes to.
  static bool echoesTyping(int inFd, int outFd) { return terminalEchoesTyping(inFd, outFd); }

  void flush() override {
    Damage damage = screen_.takeDamage();
    if (!damage.transcript.empty()) send(out_, damage.transcript);
  }

  // One line of input without its "\n", of which at most kRawLineLimit
  // bytes are kept: the rest of a longer line is dropped as it arrives.
  // False at the end of input before any byte of a line. Every byte is
  // looked at once, and nothing grows with the input.
  bool readRawLine(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == fill_) {
        if (atEnd_ || !refill()) return any;
      }
      const char* p = chunk_ + pos_;
      size_t n = fill_ - pos_;
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', n));
      size_t run = nl ? static_cast<size_t>(nl - p) : n;
      if (line.size() < kRawLineLimit) line.append(p, std::min(run, kRawLineLimit - line.size()));
      any = true;
      pos_ += run;
      if (nl) {
        ++pos_;
        return true;
      }
    }
  }

  // The next block of input; false at its end.
  bool refill() {
    pos_ = fill_ = 0;
    size_t n = 0;
    if (readSome(in_, chunk_, sizeof chunk_, &n) != 0 || n == 0) {
      atEnd_ = true;
      return false;
    }
    fill_ = n;
    return true;
  }

  // What a line of kLineLimit characters can take in UTF-8, and its CR.
  static constexpr size_t kRawLineLimit = 4 * kLineLimit + 1;

  int in_;
  int out_;
  bool terminalEchoes_;  // typed lines are on the screen already
  char chunk_[4096];
  size_t pos_ = 0;
  size_t fill_ = 0;
  bool atEnd_ = false;
};

// The model alone, with scripted keyboard lines.
class ScreenConsole : public ModelConsole {
 public:
  ScreenConsole(Screen& screen, std::vector<std::string> lines)
      : ModelConsole(screen), lines_(lines.begin(), lines.end()) {}

  std::string readLine(std::string_view prompt) override {
    screen_.put(prompt);
    if (lines_.empty()) throw ProgramStop{kExitFailure, StopReason::InputEnded};
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    if (line.size() > kLineLimit) line.resize(kLineLimit);
    screen_.put(line);
    screen_.lineEnd();
    return line;
  }

 private:
  std::deque<std::string> lines_;
};

}  // namespace

std::unique_ptr<Console> openConsole() {
  if (!wantInteractive(kStandardInput, kStandardOutput))
    return openTranscriptConsole(kStandardInput, kStandardOutput);
  const char* noColor = environmentValue("NO_COLOR");
  bool color = noColor == nullptr || noColor[0] == '\0';
  return openTerminalConsole(kStandardInput, kStandardOutput, color);
}

std::unique_ptr<Console> openTranscriptConsole(int inFd, int outFd) {
  return std::make_unique<TranscriptConsole>(inFd, outFd);
}

std::unique_ptr<Console> openScreenConsole(Screen& screen, std::vector<std::string> lines) {
  return std::make_unique<ScreenConsole>(screen, std::move(lines));
}

}  // namespace vox
