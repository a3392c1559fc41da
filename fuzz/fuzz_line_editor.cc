// The keyboard: terminal bytes through the key decoder into the line
// editor, drawn on the screen model and painted as terminal output. The
// first input byte is the "no more bytes came in time" mark: wherever that
// value occurs later, the decoder times out instead of taking the byte.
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

  vox::Screen screen;
  screen.moveTo(20, 1 + size % 80);  // a line that starts anywhere, also near the bottom
  vox::Painter painter;
  painter.color = (size & 2) != 0;
  std::string out;
  vox::KeyDecoder decoder;
  auto editor = std::make_unique<vox::LineEditor>();
  auto view = std::make_unique<vox::LineView>(screen);
  std::vector<vox::Key> keys;

  auto fresh = [&] {
    editor = std::make_unique<vox::LineEditor>();
    view = std::make_unique<vox::LineView>(screen);
  };

  for (std::size_t i = 1; i <= size; ++i) {
    keys.clear();
    if (i == size)
      decoder.timeout(keys);  // the input ends: whatever is pending is finished
    else if (data[i] == timeoutMark)
      decoder.timeout(keys);
    else
      decoder.feed(data[i], keys);
    for (const vox::Key& key : keys) {
      vox::EditResult result = editor->apply(key);
      check(editor->line().size() <= vox::LineEditor::kLimit, "a line holds at most 255");
      check(editor->cursor() <= editor->line().size(), "the cursor stays within the line");
      check(!(result.accepted && result.broke), "Enter and Ctrl-C are different keys");
      if (result.accepted) {
        view->finish(*editor);
        fresh();
      } else if (result.broke) {
        view->breakOff(*editor, "*Break*");
        fresh();
      } else {
        view->show(*editor);
      }
      check(screen.row() >= 1 && screen.row() <= vox::Screen::kPrintRows, "cursor row in 1 to 24");
      check(screen.column() >= 1 && screen.column() <= vox::Screen::kColumns + 1,
            "cursor column in 1 to 81");
    }
    if (!keys.empty()) {
      out.clear();
      painter.paint(out, screen, screen.takeDamage());
      painter.placeCursor(out, screen.row(), screen.column());
      if (!painter.color)
        check(out.find("\x1b[0;") == std::string::npos, "no colours without colour");
    }
  }
  check(!decoder.pending(), "nothing is pending after a timeout");
  return 0;
}
