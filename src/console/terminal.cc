#include "console/terminal.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/model_console.h"

namespace vox {

namespace {

constexpr int kEscWaitMs = 50;        // a lone ESC is the Esc key after this
constexpr int kSequenceWaitMs = 300;  // a sequence cut off this long is dropped

void writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// ---------------------------------------------------------------------------
// What a signal handler needs to put the terminal back: the saved modes and
// the bytes to send, kept ready in one of two buffers so a handler never
// sees a half-written one.

struct RestoreState {
  int inFd = -1;
  int outFd = -1;
  bool haveModes = false;
  termios saved{};
  char bytes[2][64] = {};
  volatile sig_atomic_t length[2] = {0, 0};
  volatile sig_atomic_t current = 0;
  volatile sig_atomic_t armed = 0;
};

RestoreState gRestore;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};

// Async-signal-safe: write, tcsetattr and raise only.
void restoreTerminal() {
  if (!gRestore.armed) return;
  gRestore.armed = 0;
  int which = gRestore.current;
  if (gRestore.length[which] > 0)
    writeAll(gRestore.outFd, gRestore.bytes[which], static_cast<size_t>(gRestore.length[which]));
  if (gRestore.haveModes) tcsetattr(gRestore.inFd, TCSANOW, &gRestore.saved);
}

void onSignal(int sig) {
  int savedErrno = errno;
  restoreTerminal();
  // SA_RESETHAND has put back the default action; it takes effect once the
  // handler returns (a crash signal simply recurs at the faulting spot).
  raise(sig);
  errno = savedErrno;
}

struct sigaction gOldActions[NSIG];

void installHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int sig : kStopSignals) sigaction(sig, &action, &gOldActions[sig]);
  for (int sig : kCrashSignals) sigaction(sig, &action, &gOldActions[sig]);
}

void removeHandlers() {
  for (int sig : kStopSignals) sigaction(sig, &gOldActions[sig], nullptr);
  for (int sig : kCrashSignals) sigaction(sig, &gOldActions[sig], nullptr);
}

// ---------------------------------------------------------------------------

// The interactive console.
class TerminalConsole : public ModelConsole {
 public:
  TerminalConsole(int inFd, int outFd, bool color) : in_(inFd), out_(outFd) {
    painter_.color = color;
    gRestore.inFd = inFd;
    gRestore.outFd = outFd;
    gRestore.haveModes = tcgetattr(inFd, &gRestore.saved) == 0;
    if (gRestore.haveModes) {
      programModes_ = gRestore.saved;
      programModes_.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
      programModes_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      programModes_.c_cflag |= CS8;
      programModes_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
      programModes_.c_cc[VMIN] = 1;
      programModes_.c_cc[VTIME] = 0;
      programModes_.c_cc[VSUSP] = _POSIX_VDISABLE;  // no stopping with a raw terminal
      readingModes_ = programModes_;
      readingModes_.c_lflag &= ~static_cast<tcflag_t>(ISIG);  // Ctrl-C is a key
    }
    updateRestore();
    installHandlers();
    static bool atExitSet = false;
    if (!atExitSet) std::atexit(restoreTerminal);  // should the console outlive main
    atExitSet = true;
    gRestore.armed = 1;
    if (gRestore.haveModes) tcsetattr(in_, TCSADRAIN, &programModes_);
    // The scrolling region is the print area. Setting it homes the cursor,
    // which is where the model starts.
    send("\x1b[1;24r");
  }

  ~TerminalConsole() override {
    restoreTerminal();
    removeHandlers();
  }

  std::string readLine(std::string_view prompt) override;

 private:
  void send(const std::string& bytes) { writeAll(out_, bytes.data(), bytes.size()); }
  void flush() override { flush(0); }
  /// Show the model's changes, then ring the bell `bells` times.
  void flush(int bells);
  void updateRestore();
  bool readKeys();
  void setModes(const termios& modes) {
    if (gRestore.haveModes) tcsetattr(in_, TCSANOW, &modes);
  }

  Painter painter_;
  KeyDecoder decoder_;
  // Keys read but not yet edited: what was typed after an Enter waits here
  // for the next readLine.
  std::deque<Key> keys_;
  int in_;
  int out_;
  termios programModes_{};
  termios readingModes_{};
};

void TerminalConsole::flush(int bells) {
  Damage damage = screen_.takeDamage();
  std::string out;
  painter_.paint(out, screen_, damage);
  painter_.placeCursor(out, screen_.row(), screen_.column());
  out.append(static_cast<size_t>(bells), '\a');
  send(out);
  updateRestore();
}

void TerminalConsole::updateRestore() {
  // Full scrolling region (this homes the cursor), default colours, the
  // cursor where the model has it, and a line end if the row has text, so
  // the shell's prompt comes on the line below the program's last output.
  std::string bytes = "\x1b[r";
  if (painter_.color) bytes += "\x1b[0m";
  painter_.placeCursor(bytes, screen_.row(), screen_.column());
  if (screen_.column() != 1) bytes += "\r\n";
  int spare = 1 - gRestore.current;
  std::memcpy(gRestore.bytes[spare], bytes.data(), bytes.size());
  gRestore.length[spare] = static_cast<sig_atomic_t>(bytes.size());
  gRestore.current = spare;
}

bool TerminalConsole::readKeys() {
  std::vector<Key> keys;
  while (keys_.empty()) {
    if (decoder_.pending()) {
      pollfd p{in_, POLLIN, 0};
      int ready = poll(&p, 1, decoder_.loneEsc() ? kEscWaitMs : kSequenceWaitMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        decoder_.timeout(keys);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        keys.clear();
        continue;
      }
    }
    unsigned char buf[64];
    ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i], keys);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    keys.clear();
  }
  return true;
}

std::string TerminalConsole::readLine(std::string_view prompt) {
  screen_.put(prompt);
  flush();
  LineView view(screen_);
  LineEditor editor;
  setModes(readingModes_);
  for (;;) {
    if (!readKeys()) throw ProgramStop{kExitFailure};
    int bells = 0;
    while (!keys_.empty()) {
      Key key = keys_.front();
      keys_.pop_front();
      EditResult result = editor.apply(key);
      if (result.bell) ++bells;
      if (result.broke) {
        view.breakOff(editor, "*Break*");
        flush(bells);
        throw ProgramStop{kExitOk};
      }
      if (result.accepted) {
        view.finish(editor);
        flush(bells);
        setModes(programModes_);
        return editor.line();
      }
    }
    view.show(editor);
    flush(bells);
  }
}

}  // namespace

// ---------------------------------------------------------------------------

LineView::LineView(Screen& screen)
    : screen_(screen), row_(screen.row()), column_(screen.column()) {}

void LineView::show(const LineEditor& editor) {
  draw(editor.line());
  moveToIndex(editor.cursor(), false);
}

void LineView::finish(const LineEditor& editor) {
  draw(editor.line());
  moveToIndex(editor.line().size(), true);
  screen_.lineEnd();
}

void LineView::breakOff(const LineEditor& editor, std::string_view text) {
  show(editor);
  screen_.put(text);
}

void LineView::draw(const std::string& line) {
  screen_.moveTo(row_, column_);
  long scrolls = screen_.scrollCount();
  for (size_t i = 0; i < line.size(); ++i) {
    screen_.putChar(static_cast<unsigned char>(line[i]));
    if (i == 0) {
      // The first character settles where the line begins.
      row_ = screen_.row();
      column_ = screen_.column() - 1;
      scrolls = screen_.scrollCount();
    }
  }
  for (size_t i = line.size(); i < shown_; ++i) screen_.putChar(' ');
  // Rows scrolled by a growing line carry its beginning up with them.
  row_ -= static_cast<int>(screen_.scrollCount() - scrolls);
  shown_ = line.size();
}

void LineView::moveToIndex(size_t index, bool behindEnd) {
  if (column_ > Screen::kColumns) {
    screen_.moveTo(row_, column_);
    return;
  }
  int offset = column_ - 1 + static_cast<int>(index);
  int row = row_ + offset / Screen::kColumns;
  int column = offset % Screen::kColumns + 1;
  // Right after a character in column 80 the cursor is behind it: always so
  // for the end of the line at Enter, and on the last row for lack of a next.
  if (column == 1 && index > 0 && (behindEnd || row > Screen::kPrintRows)) {
    --row;
    column = Screen::kColumns + 1;
  }
  screen_.moveTo(row, column);
}

// ---------------------------------------------------------------------------

std::string sgrFor(unsigned char attribute) {
  // The PC palette's order (blue before red) is not the terminal's (red first).
  static constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = attribute & 15;
  std::string sgr = "\x1b[0;";
  if (attribute & 128) sgr += "5;";
  sgr += "40;";
  appendNumber(sgr, (fg < 8 ? 30 : 90) + kAnsiOf[fg & 7]);
  sgr += 'm';
  return sgr;
}

void Painter::setAttribute(std::string& out, unsigned char attribute) {
  if (!color || attr == attribute) return;
  out += sgrFor(attribute);
  attr = attribute;
}

void Painter::placeCursor(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row);
  out += ';';
  appendNumber(out, std::min(column, Screen::kColumns));
  out += 'H';
}

void Painter::paint(std::string& out, const Screen& screen, const Damage& damage) {
  // Erasing and scrolling fill with the background in force: make it black.
  if ((damage.cleared || damage.scrolled > 0) && attr < 0) setAttribute(out, screen.attribute());
  bool eraseAll = damage.cleared || damage.scrolled >= Screen::kPrintRows;
  if (eraseAll) {
    for (int row = 1; row <= Screen::kPrintRows; ++row) {
      placeCursor(out, row, 1);
      out += "\x1b[2K";
    }
  }
  if (damage.scrolled > 0 && damage.scrolled < Screen::kPrintRows) {
    placeCursor(out, Screen::kPrintRows, 1);
    out.append(static_cast<size_t>(damage.scrolled), '\n');
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    const Span& span = damage.dirty[row - 1];
    if (span.empty()) continue;
    placeCursor(out, row, span.first);
    for (int column = span.first; column <= span.last; ++column) {
      const Cell& cell = screen.cell(row, column);
      setAttribute(out, cell.attr);
      out += cp437Utf8(cell.ch);
    }
  }
}

bool wantInteractive(int inFd, int outFd) {
  if (!isatty(inFd) || !isatty(outFd)) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

std::unique_ptr<Console> openTerminalConsole(int inFd, int outFd, bool color) {
  return std::make_unique<TerminalConsole>(inFd, outFd, color);
}

}  // namespace vox
