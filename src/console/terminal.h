// The interactive host: the screen model mirrored onto an ANSI/xterm
// terminal in raw mode, and readLine's line editor at the keyboard.
//
// In a window of 80 x 25 or more the terminal's scrolling region is rows 1
// to 24, so it scrolls exactly as the model does; a smaller window shows the
// part of the model that holds the cursor (console/painter.h). Everything
// else is drawn by absolute cursor positioning. Colours 0-7 are the
// terminal's eight colours of the same names (SGR 30-37), 8-15 their bright
// forms (SGR 90-97), 16-31 the same with blink (SGR 5), always on black (SGR
// 40); without colour (NO_COLOR) only colour content is, and everything else
// is in the terminal's own colours (SGR 0). Each console operation and each
// editor step is one write(), with one bell ("\a") per refused key. Keys
// typed past an Enter are kept for the next readLine, as a keyboard buffer
// keeps them.
//
// Signals: SIGWINCH, SIGTSTP and SIGCONT only set flags (and wake the key
// reader); the next console operation, or the waiting readLine at once,
// acts on them: a resize sets the scrolling region again and redraws the
// window from the model; a stop puts the terminal back and stops the
// process; going on takes the terminal again and redraws, setting every
// colour anew. Ctrl-Z is an
// ordinary key in raw mode and stops nothing. The terminal's modes, full
// scrolling region and default colours, with the rows below the program's
// last line erased, come back when the console is destroyed, at exit, and
// on the stop and crash signals (the signal then takes its default course).
// Ctrl-C outside readLine is SIGINT: it puts the terminal back and ends the
// process by the signal.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_editor.h"
#include "console/painter.h"
#include "console/screen.h"

namespace vox {

/// The line of readLine on the screen model. It begins at the cursor where
/// the view is made (column 81 there: on the next row, once typed into) and
/// moves up with the rows when a growing line scrolls the screen; a shorter
/// line blanks what the longer one covered.
class LineView {
 public:
  /// A view of a line that begins at `screen`'s cursor.
  explicit LineView(Screen& screen);
  /// Draw the editor's line; the cursor on the editor's cursor.
  void show(const LineEditor& editor);
  /// Enter: draw the line, the cursor behind its end, then a line end.
  void finish(const LineEditor& editor);
  /// Ctrl-C: draw the line and write `text` at the editor's cursor.
  void breakOff(const LineEditor& editor, std::string_view text);

 private:
  void draw(const std::string& line);
  void moveToIndex(size_t index, bool behindEnd);

  Screen& screen_;
  int row_;
  int column_;
  size_t shown_ = 0;  // characters the line covered when last drawn
};

/// True when the console for this process should be the interactive one:
/// `inFd` and `outFd` are terminals and TERM is set and not "dumb".
bool wantInteractive(int inFd, int outFd);

/// The interactive console on terminal `inFd`/`outFd`; `color` false sends no
/// colour sequences.
std::unique_ptr<Console> openTerminalConsole(int inFd, int outFd, bool color);

}  // namespace vox
