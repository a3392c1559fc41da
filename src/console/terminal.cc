#include "console/terminal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "base/failure.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/model_console.h"
#include "host/streams.h"
#include "host/terminal.h"

namespace vox {

namespace {

// A lone ESC is the Esc key, and a sequence cut off is dropped, when no byte
// follows for this long: long enough for a key's bytes split by a slow link
// (an arrow key is ESC [ D), short enough for the Esc key to clear at once.
constexpr int kSequenceWaitMs = 300;

// The interactive console.
class TerminalConsole : public ModelConsole {
 public:
  TerminalConsole(int inFd, int outFd, bool color) : terminal_(inFd, outFd) {
    painter_.color = color;
    learnWindowSize();
    updateRestore();
    // The scrolling region (none for a viewport). Setting it homes the
    // cursor, which is where the model starts.
    send(painter_.view.whole() ? "\x1b[1;24r" : "\x1b[r");
  }

  std::string readLine(std::string_view prompt) override;

 private:
  void send(const std::string& bytes) { terminal_.send(bytes); }
  void flush() override { flush(0); }
  /// Act on the signals' notes, show the model's changes, then ring the bell
  /// `bells` times.
  void flush(int bells);
  /// Act on the host's notes (a stop, a going on, a resize); true when the
  /// window must be drawn anew.
  bool takeNotes();
  void learnWindowSize();
  void updateRestore();
  bool readKeys();

  HostTerminal terminal_;  ///< first made, last gone: the terminal is put back after all else
  Painter painter_;
  KeyDecoder decoder_;
  // Keys read but not yet edited: what was typed after an Enter waits here
  // for the next readLine.
  std::deque<Key> keys_;
};

void TerminalConsole::learnWindowSize() {
  const WindowSize size = terminal_.windowSize();
  painter_.resize(size.rows, size.columns);
}

bool TerminalConsole::takeNotes() {
  if (!terminal_.takeNotes()) return false;
  learnWindowSize();
  return true;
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
  terminal_.setRestoreBytes(bytes);
}

bool TerminalConsole::readKeys() {
  std::vector<Key> keys;
  std::string bytes;
  while (keys_.empty()) {
    bytes.clear();
    switch (terminal_.waitForInput(decoder_.pending() ? kSequenceWaitMs : -1, bytes)) {
      case TerminalInput::Ended:
        return false;
      case TerminalInput::Notes:
        flush();  // acts on the notes
        continue;
      case TerminalInput::Timeout:
        decoder_.timeout(keys);
        break;
      case TerminalInput::Bytes:
        for (char byte : bytes) decoder_.feed(static_cast<unsigned char>(byte), keys);
        break;
    }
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
  terminal_.setReading(true);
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
        terminal_.setReading(false);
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
  if (!isTerminal(inFd) || !isTerminal(outFd)) return false;
  const char* term = terminalType();
  return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

std::unique_ptr<Console> openTerminalConsole(int inFd, int outFd, bool color) {
  return std::make_unique<TerminalConsole>(inFd, outFd, color);
}

}  // namespace vox
