#include "driver/diagnostics.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/cp437.h"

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
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // standard error is gone: nothing to tell it
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool sameTerminal(int outFd, int errFd) {
  struct stat out, err;
  if (!::isatty(outFd) || !::isatty(errFd)) return false;
  if (::fstat(outFd, &out) != 0 || ::fstat(errFd, &err) != 0) return false;
  return out.st_rdev == err.st_rdev;
}

Diagnostics& diagnostics() {
  static Diagnostics instance;
  return instance;
}

}  // namespace vox
