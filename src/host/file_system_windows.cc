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
  // adoptHandle closes the handle itself when it fails, so nothing is left to close here.
  return adoptHandle(handle, access & GENERIC_WRITE, file);
}

// Write `bytes` from `offset` (none: at the handle's offset).
int writeFrom(int fd, std::string_view bytes, const std::uint64_t* offset, std::size_t* done) {
  HANDLE handle = handleOf(fd);
  std::size_t put = 0;
  int error = 0;
  // Empty `bytes` make no call at all. writeOnce takes at most 1 GiB, so 2.5 GiB needs at least
  // three passes, and its 0 means that some bytes were taken, so the loop moves on.
  while (put < bytes.size()) {
    std::size_t most = bytes.size() - put;
    if (int fault = takeFault(HostCall::Write, &most)) {
      if (fault == EINTR) continue;  // made again, as the host's own
      error = fault;
      break;
    }
    const std::uint64_t at = offset ? *offset + put : 0;
    std::size_t wrote = 0;
    error = writeOnce(handle, bytes.data() + put, std::min(bytes.size() - put, most),
                      offset ? &at : nullptr, &wrote);
    if (error != 0) break;
    put += wrote;
  }
  if (done) *done = put;
  return error;
}

}  // namespace

int openForReading(const std::string& path, Descriptor* file) {
  return openPath(path, GENERIC_READ, OPEN_EXISTING, file);
}

int openForWriting(const std::string& path, Descriptor* file) {
  // OPEN_ALWAYS makes a missing file but does not empty one already there; a shorter text needs
  // cutTo as well.
  return openPath(path, GENERIC_WRITE, OPEN_ALWAYS, file);
}

int describe(int fd, FileInfo* info) { return describeHandle(handleOf(fd), info); }

// Directories are described as well: CreateFileW opens them only with FILE_FLAG_BACKUP_SEMANTICS.
int describePath(const std::string& path, FileInfo* info) {
  const std::wstring wide = wideOf(path);
  const std::wstring full = fullPathOf(wide);
  if (isDosDevice(full)) {
    // Not opened: opening a port may wait for it or raise its modem's lines.
    *info = FileInfo{};
    info->kind = FileKind::Device;
    // describeHandle gives a device no identity, so it is made from the name here: where AUX links
    // to COM1, and that to "\Device\Serial0", both names give "\DEVICE\SERIAL0".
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
  return readOnce(handleOf(fd), into, size, nullptr, got);
}

int readAt(int fd, char* into, std::size_t size, std::uint64_t offset, std::size_t* got) {
  HANDLE handle = handleOf(fd);
  // ReadFile at an offset moves the handle's own offset too. `kept` notes it before the read and
  // puts it back on return, so the next readSome goes on from where it stood.
  OffsetKept kept(handle, true);
  return readOnce(handle, into, size, &offset, got);
}

int writeAll(int fd, std::string_view bytes, std::size_t* done) {
  return writeFrom(fd, bytes, nullptr, done);
}

int writeAt(int fd, std::string_view bytes, std::uint64_t offset, std::size_t* done) {
  // Lives through the whole loop of writeFrom, so the offset is put back once, after the last pass
  // or an error.
  OffsetKept kept(handleOf(fd), true);
  return writeFrom(fd, bytes, &offset, done);
}

int cutTo(int fd, std::uint64_t size) {
  int fault;
  // EINTR asks again with the file untouched; another fault returns before the cut.
  while ((fault = takeFault(HostCall::Cut)) == EINTR) {
  }
  if (fault != 0) return fault;
  return cutHandle(handleOf(fd), size);
}

int syncToDisk(int fd) {
  if (int fault = takeFault(HostCall::Sync)) return fault;
  return syncHandle(handleOf(fd));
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

// No hole is looked for: the offset stays, and the answer is the one for a host that cannot tell.
std::optional<std::uint64_t> skipHole(int) { return std::nullopt; }

bool waitReadable(int fd, int seconds) { return waitPipeReadable(handleOf(fd), seconds); }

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
    // Time is counted in pauses, not read from a clock: `seconds` of 1 gives tries at 0, 100 and
    // so on to 1000, 11 in all, and 0 gives one. An error other than a held lock ends the wait at
    // once.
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
  // FindFirstFileW has already filled `found` with the first entry, so that one is handled before
  // the next is asked for.
  do {
    std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8Of(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

}  // namespace vox
