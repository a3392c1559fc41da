// The keyboard: terminal bytes through the key decoder into the line
// editor, drawn on the screen model and painted as terminal output. The
// first input byte is the "no more bytes came in time" mark: wherever that
// value occurs later, the decoder times out instead of taking the byte.
// As in the program, the bytes come in reads: every key of a read is
// edited, then the line is drawn and painted once. A read ends at a
// timeout, at the input's end, or after 16 bytes less the mark's low four
// bits (1 to 16), so that some inputs have a read per byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "fuzz_support.h"

using voxfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t timeoutMark = data[0];
  const std::size_t readSize = 16 - (timeoutMark & 15);

  vox::Screen screen;
  // Mostly a cleared screen, as the program's prompts have it, where only
  // the cells that change are painted; now and then one never cleared.
  if ((size & 12) != 0) screen.clear();
  screen.moveTo(20, 1 + size % 80);  // a line that starts anywhere, also near the bottom
  vox::Painter painter;
  painter.color = (size & 2) != 0;
  std::string out;
  vox::KeyDecoder decoder;
  auto editor = std::make_unique<vox::LineEditor>();
  auto view = std::make_unique<vox::LineView>(screen);
  std::vector<vox::Key> keys;

  auto cursorFits = [&] {
    check(screen.row() >= 1 && screen.row() <= vox::Screen::kPrintRows, "cursor row in 1 to 24");
    check(screen.column() >= 1 && screen.column() <= vox::Screen::kColumns + 1,
          "cursor column in 1 to 81");
  };
  auto paint = [&] {
    out.clear();
    painter.paint(out, screen, screen.takeDamage());
    painter.placeCursor(out, screen.row(), screen.column());
    if (!painter.color)
      check(out.find("\x1b[0;") == std::string::npos, "no colours without colour");
  };
  auto fresh = [&] {
    editor = std::make_unique<vox::LineEditor>();
    view = std::make_unique<vox::LineView>(screen);
  };

  std::size_t bytesRead = 0;  // of the read under way
  bool edited = false;        // keys edited since the line was last drawn
  bool drawn = false;         // drawn since the last paint
  for (std::size_t i = 1; i <= size; ++i) {
    keys.clear();
    bool readEnds = true;
    if (i == size)
      decoder.timeout(keys);  // the input ends: whatever is pending is finished
    else if (data[i] == timeoutMark)
      decoder.timeout(keys);
    else {
      decoder.feed(data[i], keys);
      readEnds = ++bytesRead == readSize;
    }
    for (const vox::Key& key : keys) {
      vox::EditResult result = editor->apply(key);
      check(editor->line().size() <= vox::LineEditor::kLimit, "a line holds at most 255");
      check(editor->cursor() <= editor->line().size(), "the cursor stays within the line");
      check(!(result.accepted && result.broke), "Enter and Ctrl-C are different keys");
      edited = true;
      if (result.accepted || result.broke) {
        // The line ends here; the keys after it go to the next line.
        if (result.accepted)
          view->finish(*editor);
        else
          view->breakOff(*editor, "*Break*");
        cursorFits();
        fresh();
        edited = false;
        drawn = true;
      }
    }
    if (!readEnds) continue;
    bytesRead = 0;
    if (edited) {
      view->show(*editor);
      cursorFits();
      edited = false;
      drawn = true;
    }
    if (drawn) paint();
    drawn = false;
  }
  check(!decoder.pending(), "nothing is pending after a timeout");
  return 0;
}
