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

/// The most bytes one call reads or writes.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

/// Where `offset` is, for a read or write at an offset of its own.
OVERLAPPED placeAt(std::uint64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

/// The handle's offset, to be put back after a call at an offset of its
/// own (which moves it on a handle that does not overlap).
class OffsetKept {
 public:
  OffsetKept(HANDLE handle, bool keep) : handle_(handle) {
    LARGE_INTEGER zero{};
    kept_ = keep && ::SetFilePointerEx(handle, zero, &at_, FILE_CURRENT);
  }
  ~OffsetKept() {
    if (kept_) ::SetFilePointerEx(handle_, at_, nullptr, FILE_BEGIN);
  }
  OffsetKept(const OffsetKept&) = delete;
  OffsetKept& operator=(const OffsetKept&) = delete;

 private:
  HANDLE handle_;
  LARGE_INTEGER at_{};
  bool kept_ = false;
};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

int hostRead(int fd, char* into, std::size_t size, const std::uint64_t* offset, std::size_t* got) {
  HANDLE handle = handleOf(fd);
  OffsetKept kept(handle, offset != nullptr);
  OVERLAPPED place = placeAt(offset ? *offset : 0);
  DWORD read = 0;
  if (!::ReadFile(handle, into, static_cast<DWORD>(std::min(size, kMostAtOnce)), &read,
                  offset ? &place : nullptr)) {
    const DWORD error = ::GetLastError();
    // The end of a file read at an offset, and of a pipe whose writer has gone.
    if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE) return errnoOf(error);
    read = 0;
  }
  *got = read;
  return 0;
}

int hostWrite(int fd, const char* bytes, std::size_t size, const std::uint64_t* offset,
              std::size_t* put) {
  HANDLE handle = handleOf(fd);
  OffsetKept kept(handle, offset != nullptr);
  OVERLAPPED place = placeAt(offset ? *offset : 0);
  DWORD wrote = 0;
  if (!::WriteFile(handle, bytes, static_cast<DWORD>(std::min(size, kMostAtOnce)), &wrote,
                   offset ? &place : nullptr))
    return lastErrno();
  if (wrote == 0) return ENOSPC;
  *put = wrote;
  return 0;
}

int hostDescribe(int fd, FileInfo* info) { return describeHandle(handleOf(fd), info); }

int hostCut(int fd, std::uint64_t size) {
  if (::GetFileType(handleOf(fd)) != FILE_TYPE_DISK) return EINVAL;
  return ::_chsize_s(fd, static_cast<__int64>(size));
}

int hostSync(int fd) {
  HANDLE handle = handleOf(fd);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return EINVAL;
  return ::FlushFileBuffers(handle) ? 0 : lastErrno();
}

int hostClose(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

int hostDuplicate(int fd) { return ::_dup(fd); }

bool hostWaitReadable(int fd, int seconds) {
  HANDLE handle = handleOf(fd);
  if (::GetFileType(handle) != FILE_TYPE_PIPE) return true;
  const ULONGLONG until = ::GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  for (;;) {
    DWORD available = 0;
    // A pipe whose writer has gone ends: readable too.
    if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0)
      return true;
    if (::GetTickCount64() >= until) return false;
    ::Sleep(10);
  }
}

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
