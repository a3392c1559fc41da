// The host's terminal: its modes, its size, the bytes typed at it, and the
// notes that the host leaves for a resize, a stop and a going on.
//
// While a HostTerminal lives the terminal is in the program's raw modes
// (no echo, no line editing, Ctrl-Z no stop key; Ctrl-C the interrupt,
// or a key while setReading(true)). The host's resize, stop and continue
// signals only leave notes, and wake a waiting waitForInput; the console
// acts on them through takeNotes. The terminal's modes and the bytes of
// setRestoreBytes come back when it is destroyed, at exit, at a stop, and on
// the interrupt, the other stop signals and the crash signals (which then
// take their default course: the process ends by the signal). One lives at
// a time.
#pragma once

#include <string>
#include <string_view>

namespace vox {

/// A terminal window's size; 0 x 0 when the host cannot tell.
struct WindowSize {
  int rows = 0;     ///< rows of characters
  int columns = 0;  ///< columns of characters
};

/// What waitForInput brought.
enum class TerminalInput {
  Bytes,    ///< typed bytes
  Timeout,  ///< nothing within the time given
  Notes,    ///< a note came (or the wait was interrupted): takeNotes()
  Ended,    ///< the terminal is gone: nothing more will come
};

/// The interactive terminal at `inFd` (keys) and `outFd` (the screen).
class HostTerminal {
 public:
  /// Take the terminal into the program's modes, and the signals' course.
  HostTerminal(int inFd, int outFd);
  HostTerminal(const HostTerminal&) = delete;
  HostTerminal& operator=(const HostTerminal&) = delete;
  /// Put the terminal back and give the signals their old course.
  ~HostTerminal();

  /// Send `bytes` to the screen, in one write where the host lets; a
  /// terminal that has gone loses them.
  void send(std::string_view bytes);
  /// The window's size now.
  WindowSize windowSize() const;
  /// While `reading`, Ctrl-C is a key; otherwise the interrupt.
  void setReading(bool reading);
  /// The bytes that put the screen back (its scrolling region, colours,
  /// the cursor below the program's last line), sent when the terminal is
  /// put back. Up to 96 bytes are kept.
  void setRestoreBytes(std::string_view bytes);
  /// Act on the notes: a stop asked puts the terminal back and stops the
  /// process until it goes on. True when the window must be drawn anew
  /// (after a resize or a going on), the program's modes taken again.
  bool takeNotes();
  /// Wait up to `timeoutMs` milliseconds (-1: with no limit) for typed
  /// bytes, which are appended to `bytes`.
  TerminalInput waitForInput(int timeoutMs, std::string& bytes);

 private:
  int in_;                ///< the keys' descriptor
  int out_;               ///< the screen's descriptor
  bool reading_ = false;  ///< a line is being read: Ctrl-C is a key
};

}  // namespace vox
