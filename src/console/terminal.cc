#include "console/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "base/failure.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/model_console.h"

namespace vox {

namespace {

// A lone ESC is the Esc key, and a sequence cut off is dropped, when no byte
// follows for this long: long enough for a key's bytes split by a slow link
// (an arrow key is ESC [ D), short enough for the Esc key to clear at once.
constexpr int kSequenceWaitMs = 300;

void writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// ---------------------------------------------------------------------------
// What a signal handler needs to put the terminal back: the saved modes and
// the bytes to send, kept ready in one of two buffers so a handler never
// sees a half-written one.

struct RestoreState {
  int inFd = -1;
  int outFd = -1;
  bool haveModes = false;
  termios saved{};
  char bytes[2][96] = {};
  volatile sig_atomic_t length[2] = {0, 0};
  volatile sig_atomic_t current = 0;
  volatile sig_atomic_t armed = 0;
};

RestoreState gRestore;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};
// Signals that only leave a note for the console to act on.
constexpr int kNoteSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// The notes, and a pipe whose read end wakes a waiting readLine.
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gStopAsked = 0;
volatile sig_atomic_t gContinued = 0;
int gWake[2] = {-1, -1};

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

void onNote(int sig) {
  int savedErrno = errno;
  if (sig == SIGWINCH) gResized = 1;
  if (sig == SIGTSTP) gStopAsked = 1;
  if (sig == SIGCONT) gContinued = 1;
  if (gWake[1] >= 0) {
    char byte = 0;
    (void)!::write(gWake[1], &byte, 1);  // a full pipe wakes the reader already
  }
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
  // File reads and writes elsewhere go on after a note; a waiting readLine
  // is woken by the pipe.
  action.sa_handler = onNote;
  action.sa_flags = SA_RESTART;
  for (int sig : kNoteSignals) sigaction(sig, &action, &gOldActions[sig]);
}

void removeHandlers() {
  for (int sig : kStopSignals) sigaction(sig, &gOldActions[sig], nullptr);
  for (int sig : kCrashSignals) sigaction(sig, &gOldActions[sig], nullptr);
  for (int sig : kNoteSignals) sigaction(sig, &gOldActions[sig], nullptr);
}

void openWakePipe() {
  if (gWake[0] >= 0 || ::pipe(gWake) != 0) return;
  for (int fd : gWake) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

void closeWakePipe() {
  for (int& fd : gWake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void drainWakePipe() {
  char buf[64];
  while (gWake[0] >= 0 && ::read(gWake[0], buf, sizeof buf) > 0) {
  }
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
      programModes_.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl-Z is no stop key here
      readingModes_ = programModes_;
      readingModes_.c_lflag &= ~static_cast<tcflag_t>(ISIG);  // Ctrl-C is a key
    }
    modes_ = &programModes_;
    learnWindowSize();
    gResized = 0;
    gStopAsked = 0;
    gContinued = 0;
    openWakePipe();
    updateRestore();
    installHandlers();
    static bool atExitSet = false;
    if (!atExitSet) std::atexit(restoreTerminal);  // should the console outlive main
    atExitSet = true;
    gRestore.armed = 1;
    setModes(programModes_);
    // The scrolling region (none for a viewport). Setting it homes the
    // cursor, which is where the model starts.
    send(painter_.view.whole() ? "\x1b[1;24r" : "\x1b[r");
  }

  ~TerminalConsole() override {
    restoreTerminal();
    removeHandlers();
    closeWakePipe();
  }

  std::string readLine(std::string_view prompt) override;

 private:
  void send(const std::string& bytes) { writeAll(out_, bytes.data(), bytes.size()); }
  void flush() override { flush(0); }
  /// Act on the signals' notes, show the model's changes, then ring the bell
  /// `bells` times.
  void flush(int bells);
  /// Act on the notes left by signals; true when the window must be drawn
  /// anew.
  bool takeNotes();
  /// Put the terminal back and stop until continued; takeNotes() takes it again.
  void suspend();
  void learnWindowSize();
  void updateRestore();
  bool readKeys();
  void setModes(const termios& modes) {
    modes_ = &modes;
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
  const termios* modes_ = nullptr;  // the modes in force
};

void TerminalConsole::learnWindowSize() {
  winsize size{};
  if (::ioctl(out_, TIOCGWINSZ, &size) != 0) size = winsize{};
  painter_.resize(size.ws_row, size.ws_col);
}

bool TerminalConsole::takeNotes() {
  if (gStopAsked) {
    gStopAsked = 0;
    suspend();
  }
  if (!gContinued && !gResized) return false;
  // Continued after a stop (ours or another's), or resized: the window may
  // be anything now, and the terminal's modes those of the shell.
  gContinued = 0;
  gResized = 0;
  if (gRestore.haveModes) tcsetattr(in_, TCSANOW, modes_);
  learnWindowSize();
  return true;
}

void TerminalConsole::suspend() {
  restoreTerminal();
  struct sigaction standard, ours;
  std::memset(&standard, 0, sizeof standard);
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, &ours);
  raise(SIGTSTP);  // the process stops here until it is continued
  sigaction(SIGTSTP, &ours, nullptr);
  gRestore.armed = 1;
  gContinued = 1;  // taken again as after any continue
}

void TerminalConsole::flush(int bells) {
  std::string out;
  if (takeNotes()) {
    screen_.takeDamage();  // the whole model is drawn anyway
    painter_.repaint(out, screen_);
  } else {
    painter_.paint(out, screen_, screen_.takeDamage());
  }
  painter_.placeCursor(out, screen_.row(), screen_.column());
  out.append(static_cast<size_t>(bells), '\a');
  send(out);
  updateRestore();
}

void TerminalConsole::updateRestore() {
  // The notice erased, full scrolling region (this homes the cursor),
  // default colours, the cursor where the model has it, a line end if the
  // row has text, and the rest of the window erased, so the shell's output
  // comes on the line below the program's last one and meets nothing stale.
  std::string bytes;
  if (painter_.noticeShown()) bytes += "\x1b[1;1H\x1b[2K";
  bytes += "\x1b[r";
  bytes += "\x1b[0m";  // also after colour content without colours
  painter_.placeCursor(bytes, screen_.row(), screen_.column());
  if (screen_.column() != 1) bytes += "\r\n";
  bytes += "\x1b[J";
  int spare = 1 - gRestore.current;
  size_t size = std::min(bytes.size(), sizeof gRestore.bytes[spare]);
  std::memcpy(gRestore.bytes[spare], bytes.data(), size);
  gRestore.length[spare] = static_cast<sig_atomic_t>(size);
  gRestore.current = spare;
}

bool TerminalConsole::readKeys() {
  std::vector<Key> keys;
  while (keys_.empty()) {
    pollfd p[2] = {{in_, POLLIN, 0}, {gWake[0], POLLIN, 0}};
    int wait = decoder_.pending() ? kSequenceWaitMs : -1;
    int ready = poll(p, gWake[0] >= 0 ? 2 : 1, wait);
    if (ready < 0 && errno != EINTR) return false;
    if (ready < 0 || (p[1].revents & POLLIN)) {
      drainWakePipe();
      flush();  // acts on the notes
      continue;
    }
    if (ready == 0) {
      decoder_.timeout(keys);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
      keys.clear();
      continue;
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
    if (!readKeys()) throw ProgramStop{kExitFailure, StopReason::InputEnded};
    int bells = 0;
    while (!keys_.empty()) {
      Key key = keys_.front();
      keys_.pop_front();
      EditResult result = editor.apply(key);
      if (result.bell) ++bells;
      if (result.broke) {
        view.breakOff(editor, "*Break*");
        flush(bells);
        throw ProgramStop{kExitOk, StopReason::Break};
      }
      if (result.accepted) {
        view.finish(editor);
        painter_.dismissNotice();  // the user has seen it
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

bool wantInteractive(int inFd, int outFd) {
  if (!isatty(inFd) || !isatty(outFd)) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

std::unique_ptr<Console> openTerminalConsole(int inFd, int outFd, bool color) {
  return std::make_unique<TerminalConsole>(inFd, outFd, color);
}

}  // namespace vox
