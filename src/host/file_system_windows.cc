// The file calls on a Windows host: Win32 handles, opened by wide names.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

#include "host/faults.h"
#include "host/file_system.h"
#include "host/handles_windows.h"

namespace vox {

void Descriptor::reset() {
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
}

Descriptor Descriptor::duplicate() const { return Descriptor(fd_ < 0 ? -1 : ::_dup(fd_)); }

namespace {

int openPath(const std::string& path, DWORD access, DWORD disposition, Descriptor* file) {
  HANDLE handle = ::CreateFileW(apiPath(wideOf(path)).c_str(), access, kShareAll, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastErrno();
  return adoptHandle(handle, access & GENERIC_WRITE, file);
}

// Where the handle's offset stands, to be put back after a read or write
// at an offset of its own (which moves it on a handle that does not
// overlap).
std::optional<LARGE_INTEGER> offsetOf(HANDLE handle) {
  LARGE_INTEGER zero{}, at{};
  if (!::SetFilePointerEx(handle, zero, &at, FILE_CURRENT)) return std::nullopt;
  return at;
}

void putOffsetBack(HANDLE handle, std::optional<LARGE_INTEGER> at) {
  if (at) ::SetFilePointerEx(handle, *at, nullptr, FILE_BEGIN);
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

// Write `bytes` from `offset` (none: at the handle's offset).
int writeFrom(int fd, std::string_view bytes, const std::uint64_t* offset, std::size_t* done) {
  HANDLE handle = handleOf(fd);
  std::size_t put = 0;
  int error = 0;
  while (put < bytes.size()) {
    DWORD wrote = 0;
    std::size_t most = bytes.size() - put;
    if (int fault = takeFault(HostCall::Write, &most)) {
      if (fault == EINTR) continue;  // made again, as the host's own
      error = fault;
      break;
    }
    DWORD size = static_cast<DWORD>(std::min<std::size_t>({bytes.size() - put, most, 1u << 30}));
    OVERLAPPED place = offset ? at(*offset + put) : OVERLAPPED{};
    if (!::WriteFile(handle, bytes.data() + put, size, &wrote, offset ? &place : nullptr)) {
      error = lastErrno();
      break;
    }
    if (wrote == 0) {
      error = ENOSPC;
      break;
    }
    put += wrote;
  }
  if (done) *done = put;
  return error;
}

int readFrom(int fd, char* into, std::size_t size, const std::uint64_t* offset, std::size_t* got) {
  HANDLE handle = handleOf(fd);
  DWORD read = 0;
  DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  OVERLAPPED place = offset ? at(*offset) : OVERLAPPED{};
  if (!::ReadFile(handle, into, want, &read, offset ? &place : nullptr)) {
    DWORD error = ::GetLastError();
    // The end of a file read at an offset, and of a pipe whose writer has gone.
    if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE) return errnoOf(error);
    read = 0;
  }
  *got = read;
  return 0;
}

}  // namespace

int openForReading(const std::string& path, Descriptor* file) {
  return openPath(path, GENERIC_READ, OPEN_EXISTING, file);
}

int openForWriting(const std::string& path, Descriptor* file) {
  return openPath(path, GENERIC_WRITE, OPEN_ALWAYS, file);
}

int describe(int fd, FileInfo* info) { return describeHandle(handleOf(fd), info); }

int describePath(const std::string& path, FileInfo* info) {
  const std::wstring wide = wideOf(path);
  const std::wstring full = fullPathOf(wide);
  if (isDosDevice(full)) {
    // Not opened: opening a port may wait for it or raise its modem's lines.
    *info = FileInfo{};
    info->kind = FileKind::Device;
    info->id = deviceIdentity(full);
    return 0;
  }
  // No access asked: the file's information only, whoever holds it.
  HANDLE handle = ::CreateFileW(apiPath(wide).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastErrno();
  int error = describeHandle(handle, info);
  ::CloseHandle(handle);
  return error;
}

int readSome(int fd, char* into, std::size_t size, std::size_t* got) {
  return readFrom(fd, into, size, nullptr, got);
}

int readAt(int fd, char* into, std::size_t size, std::uint64_t offset, std::size_t* got) {
  HANDLE handle = handleOf(fd);
  auto before = offsetOf(handle);
  int error = readFrom(fd, into, size, &offset, got);
  putOffsetBack(handle, before);
  return error;
}

int writeAll(int fd, std::string_view bytes, std::size_t* done) {
  return writeFrom(fd, bytes, nullptr, done);
}

int writeAt(int fd, std::string_view bytes, std::uint64_t offset, std::size_t* done) {
  HANDLE handle = handleOf(fd);
  auto before = offsetOf(handle);
  int error = writeFrom(fd, bytes, &offset, done);
  putOffsetBack(handle, before);
  return error;
}

int cutTo(int fd, std::uint64_t size) {
  HANDLE handle = handleOf(fd);
  int fault;
  while ((fault = takeFault(HostCall::Cut)) == EINTR) {
  }
  if (fault != 0) return fault;
  if (::GetFileType(handle) != FILE_TYPE_DISK) return EINVAL;
  auto before = offsetOf(handle);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  int error = 0;
  if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
    error = lastErrno();
  putOffsetBack(handle, before);
  return error;
}

int syncToDisk(int fd) {
  if (int fault = takeFault(HostCall::Sync)) return fault;
  HANDLE handle = handleOf(fd);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return EINVAL;
  return ::FlushFileBuffers(handle) ? 0 : lastErrno();
}

int closeChecked(Descriptor& file) {
  int fd = file.release();
  if (fd < 0) return 0;
  const int fault = takeFault(HostCall::Close);
  // Closed whatever the fault: no descriptor is left open.
  if (::_close(fd) == 0 && fault == 0) return 0;
  const int error = fault != 0 ? fault : errno;
  return error == EINTR ? 0 : error;
}

std::optional<std::uint64_t> skipHole(int) { return std::nullopt; }

bool waitReadable(int fd, int seconds) {
  HANDLE handle = handleOf(fd);
  if (::GetFileType(handle) != FILE_TYPE_PIPE) return true;
  for (int waited = 0; waited <= seconds * 1000; waited += 10) {
    DWORD available = 0;
    if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return true;
    if (available > 0) return true;
    ::Sleep(10);
  }
  return false;
}

void blockAgain(int) {}

bool lockExclusive(int fd, int seconds) {
  HANDLE handle = handleOf(fd);
  for (int waited = 0;; waited += 100) {
    OVERLAPPED whole{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                     MAXDWORD, &whole))
      return true;
    DWORD error = ::GetLastError();
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return true;
    if (error != ERROR_LOCK_VIOLATION || waited >= seconds * 1000) return false;
    ::Sleep(100);
  }
}

std::optional<std::vector<std::string>> listDirectory(const std::string& dir) {
  std::string pattern = dir.empty() ? std::string(".") : dir;
  if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(apiPath(wideOf(pattern)).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<std::string> names;
  do {
    std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8Of(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

}  // namespace vox
