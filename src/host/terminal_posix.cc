// The terminal on a POSIX host: termios, the signals and a self-pipe that
// wakes the key reader.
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

#include "host/file_system.h"
#include "host/terminal.h"

namespace vox {

namespace {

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

// The modes of the program: raw, and while a line is read, Ctrl-C a key.
termios gProgramModes{};
termios gReadingModes{};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};
// Signals that only leave a note for the console to act on.
constexpr int kNoteSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// The notes, and a pipe whose read end wakes a waiting reader.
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
    writeAll(gRestore.outFd,
             std::string_view(gRestore.bytes[which], static_cast<size_t>(gRestore.length[which])));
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
  // File reads and writes elsewhere go on after a note; a waiting reader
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

}  // namespace

HostTerminal::HostTerminal(int inFd, int outFd) : in_(inFd), out_(outFd) {
  gRestore.inFd = inFd;
  gRestore.outFd = outFd;
  gRestore.haveModes = tcgetattr(inFd, &gRestore.saved) == 0;
  if (gRestore.haveModes) {
    gProgramModes = gRestore.saved;
    gProgramModes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    gProgramModes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    gProgramModes.c_cflag |= CS8;
    gProgramModes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    gProgramModes.c_cc[VMIN] = 1;
    gProgramModes.c_cc[VTIME] = 0;
    gProgramModes.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl-Z is no stop key here
    gReadingModes = gProgramModes;
    gReadingModes.c_lflag &= ~static_cast<tcflag_t>(ISIG);  // Ctrl-C is a key
  }
  gResized = 0;
  gStopAsked = 0;
  gContinued = 0;
  openWakePipe();
  gRestore.length[0] = 0;
  gRestore.length[1] = 0;
  installHandlers();
  static bool atExitSet = false;
  if (!atExitSet) std::atexit(restoreTerminal);  // should the terminal outlive main
  atExitSet = true;
  gRestore.armed = 1;
  setReading(false);
}

HostTerminal::~HostTerminal() {
  restoreTerminal();
  removeHandlers();
  closeWakePipe();
}

void HostTerminal::send(std::string_view bytes) { writeAll(out_, bytes); }

WindowSize HostTerminal::windowSize() const {
  winsize size{};
  if (::ioctl(out_, TIOCGWINSZ, &size) != 0) size = winsize{};
  return {size.ws_row, size.ws_col};
}

void HostTerminal::setReading(bool reading) {
  reading_ = reading;
  if (gRestore.haveModes) tcsetattr(in_, TCSANOW, reading ? &gReadingModes : &gProgramModes);
}

void HostTerminal::setRestoreBytes(std::string_view bytes) {
  int spare = 1 - gRestore.current;
  size_t size = std::min(bytes.size(), sizeof gRestore.bytes[spare]);
  std::memcpy(gRestore.bytes[spare], bytes.data(), size);
  gRestore.length[spare] = static_cast<sig_atomic_t>(size);
  gRestore.current = spare;
}

bool HostTerminal::takeNotes() {
  if (gStopAsked) {
    gStopAsked = 0;
    // Put the terminal back and stop until continued; taken again below.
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
  if (!gContinued && !gResized) return false;
  // Continued after a stop (ours or another's), or resized: the window may
  // be anything now, and the terminal's modes those of the shell.
  gContinued = 0;
  gResized = 0;
  if (gRestore.haveModes) tcsetattr(in_, TCSANOW, reading_ ? &gReadingModes : &gProgramModes);
  return true;
}

TerminalInput HostTerminal::waitForInput(int timeoutMs, std::string& bytes) {
  pollfd p[2] = {{in_, POLLIN, 0}, {gWake[0], POLLIN, 0}};
  int ready = poll(p, gWake[0] >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0 && errno != EINTR) return TerminalInput::Ended;
  if (ready < 0 || (p[1].revents & POLLIN)) {
    drainWakePipe();
    return TerminalInput::Notes;
  }
  if (ready == 0) return TerminalInput::Timeout;
  char buf[64];
  ssize_t n;
  do n = ::read(in_, buf, sizeof buf);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return TerminalInput::Ended;
  bytes.append(buf, static_cast<size_t>(n));
  return TerminalInput::Bytes;
}

}  // namespace vox
