// The Console: every screen and prompt of the program goes through it.
//
// It keeps a 25 x 80 screen model (console/screen.h) that decides every
// cursor move, line end, wrap and scroll, and mirrors it onto the host:
// an interactive terminal (raw mode, ANSI colours) or a plain transcript
// (pipes, files, cron: text with "\n" line ends and no escape sequences).
// Texts are code page 437 bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vox {

class Screen;

/// The program's one console.
class Console {
 public:
  virtual ~Console() = default;
  /// Later output uses foreground `color`; fails with 5 outside 0 to 31.
  virtual void setColor(int color) = 0;
  /// Clear rows 1 to 24 and put the cursor at row 1, column 1.
  virtual void clearScreen() = 0;
  /// Text at the cursor, by the fit rule; no line end.
  virtual void write(std::string_view text) = 0;
  /// Text, then a line end.
  virtual void writeLine(std::string_view text) = 0;
  /// Text, then on to the next print zone (columns 1, 15, 29, 43, 57).
  virtual void writeZoned(std::string_view text) = 0;
  /// Mark what is written from now on as colour content (`on`): text whose
  /// colours are its content, shown in colour also on a screen without
  /// colours (NO_COLOR); or end the mark.
  virtual void setColorContent(bool on) = 0;
  /// Show `prompt`, edit one line at the keyboard, end the line; the edited
  /// text exactly. Ctrl-C writes "*Break*" and stops with status 0; the end
  /// of input stops at once with status 1.
  virtual std::string readLine(std::string_view prompt) = 0;
};

/// The console for this process: interactive when stdin and stdout are
/// terminals and TERM is not "dumb", else a transcript. The terminal is put
/// back as it was when the console is destroyed, and on the signals that
/// stop the program.
std::unique_ptr<Console> openConsole();

/// A transcript console reading keyboard lines from `inFd` and writing the
/// transcript to `outFd`, whatever they are.
std::unique_ptr<Console> openTranscriptConsole(int inFd, int outFd);

/// A console that draws on `screen` alone, for tests: each readLine takes the
/// next of `lines` (code page 437, as if typed and accepted with Enter), and
/// stops with status 1 when they have run out. `screen` must outlive it.
std::unique_ptr<Console> openScreenConsole(Screen& screen, std::vector<std::string> lines);

}  // namespace vox
