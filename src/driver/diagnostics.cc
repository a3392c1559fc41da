#include "driver/diagnostics.h"

#include "base/cp437.h"
#include "host/file_system.h"

namespace vox {

void Diagnostics::failure(std::string_view message) { add("voxtally: " + std::string(message)); }

void Diagnostics::warning(std::string_view message, bool onScreen) {
  for (const Warning& w : warnings_)
    if (w.text == message) return;
  warnings_.push_back({std::string(message), onScreen});
  add("voxtally: warning: " + std::string(message));
}

std::vector<std::string> Diagnostics::takeUnshown() {
  std::vector<std::string> texts;
  for (Warning& w : warnings_) {
    if (w.shown) continue;
    w.shown = true;
    texts.push_back(w.text);
  }
  return texts;
}

void Diagnostics::add(std::string line) {
  lines_.push_back(std::move(line));
  if (fd_ < 0) return;
  // Names in the messages are code page 437, as on the screen.
  std::string bytes = toUtf8(lines_.back()) + "\n";
  writeAll(fd_, bytes);  // standard error is gone: nothing to tell it
}

Diagnostics& diagnostics() {
  static Diagnostics instance;
  return instance;
}

}  // namespace vox
