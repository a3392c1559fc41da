// What the tree in memory takes from a Windows host: its descriptors (C
// runtime descriptors of Win32 handles) passed through to the handles
// themselves, so that no text mode touches a byte, and its paths: drives,
// "\" or "/" between names.
#include <io.h>

#include <algorithm>
#include <cerrno>

#include "host/handles_windows.h"
#include "host/memory_passthrough.h"
#include "host/path_steps.h"

namespace vox::memory_host {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

int hostRead(int fd, char* into, std::size_t size, const std::uint64_t* offset, std::size_t* got) {
  HANDLE handle = handleOf(fd);
  OffsetKept kept(handle, offset != nullptr);
  return readOnce(handle, into, size, offset, got);
}

int hostWrite(int fd, const char* bytes, std::size_t size, const std::uint64_t* offset,
              std::size_t* put) {
  HANDLE handle = handleOf(fd);
  OffsetKept kept(handle, offset != nullptr);
  return writeOnce(handle, bytes, size, offset, put);
}

int hostDescribe(int fd, FileInfo* info) { return describeHandle(handleOf(fd), info); }

int hostCut(int fd, std::uint64_t size) { return cutHandle(handleOf(fd), size); }

int hostSync(int fd) { return syncHandle(handleOf(fd)); }

int hostClose(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

int hostDuplicate(int fd) { return ::_dup(fd); }

bool hostWaitReadable(int fd, int seconds) { return waitPipeReadable(handleOf(fd), seconds); }

void hostBlockAgain(int) {}

bool hostJudgesLinks() { return false; }

namespace {

/// The drive of the current directory, as its directory of "/" ("C:").
std::string currentDrive() {
  const std::string current = currentTreePath();
  const std::size_t end = current.find('/', 1);
  return current.size() >= 3 ? current.substr(1, end == std::string::npos ? end : end - 1) : "C:";
}

}  // namespace

std::string treePath(std::string_view hostPath) {
  std::string path(hostPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':' && isLetter(path[0])) {
    std::string drive = "/";
    drive += static_cast<char>(path[0] & ~0x20);
    drive += ':';
    const std::string rest = path.substr(2);
    if (rest.empty()) return drive;
    return rest.starts_with('/') ? drive + rest : drive + "/" + rest;
  }
  if (path.starts_with('/')) return "/" + currentDrive() + path;
  return path;
}

std::string hostText(std::string_view path) {
  std::string text(path);
  if (text.size() >= 3 && text[0] == '/' && text[2] == ':' &&
      (text.size() == 3 || text[3] == '/')) {
    text.erase(0, 1);
    if (text.size() == 2) text += '/';
  }
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

bool isTopOfTree(std::string_view done) {
  return done == "/" || (done.size() == 3 && done[0] == '/' && done[2] == ':');
}

std::string startDirectory() { return "/C:"; }

bool isWholeHostPath(std::string_view hostPath) { return isWholeWindowsPath(hostPath); }

}  // namespace vox::memory_host
