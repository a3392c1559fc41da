// Names in UTF-16, handles behind descriptors and what a handle is, for
// every Windows file of the host layer (host/handles_windows.h) and for the
// file system in memory's pass-through.
#include "host/handles_windows.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "host/faults.h"

namespace vox {

std::wstring wideOf(std::string_view utf8) {
  if (utf8.empty()) return {};
  int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string utf8Of(std::wstring_view wide) {
  if (wide.empty()) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

std::wstring fullPathOf(const std::wstring& path) {
  DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  // The current directory may have grown meanwhile.
  if (size == 0 || size >= full.size()) return path;
  full.resize(size);
  return full;
}

std::wstring apiPath(const std::wstring& path) {
  // The room CreateDirectoryW keeps for a file's 8.3 name: the shortest
  // length any call of the host refuses.
  constexpr std::size_t kLongPath = MAX_PATH - 12;
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
  const std::wstring full = fullPathOf(path);
  if (full.size() < kLongPath || full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\"))
    return path;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool isDosDevice(const std::wstring& full) {
  return full.rfind(L"\\\\.\\", 0) == 0 && full.size() > 4 &&
         full.find_first_of(L"\\/", 4) == std::wstring::npos;
}

std::wstring upperCaseOf(std::wstring_view name) {
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  std::wstring upper(name);
  // The invariant mapping is the one the host's own comparisons of names
  // follow (CompareStringOrdinal without regard to case).
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), size, upper.data(), size,
                      nullptr, nullptr, 0) != size) {
    upper = name;  // the letters of ASCII at least
    for (wchar_t& c : upper)
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return upper;
}

std::wstring finalPathOf(HANDLE handle) {
  DWORD size = ::GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  size = ::GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED);
  if (size == 0 || size >= path.size()) return {};
  path.resize(size);
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

bool isNumbered(std::uint32_t serial, std::uint64_t index) { return serial != 0 && index != 0; }

FileId identityByPath(std::wstring_view path) {
  FileId id;
  id.name = utf8Of(upperCaseOf(path));
  return id;
}

FileId deviceIdentity(const std::wstring& full) {
  // The device the name stands for, where the host tells: AUX is a link to
  // COM1 ("\DosDevices\COM1"), COM1 one to "\Device\Serial0". Asked of
  // the host's names alone: the device is not opened.
  std::wstring name = full.substr(4);
  std::wstring device = L"\\\\.\\" + name;
  for (int links = 0; links < 8; ++links) {
    wchar_t target[1024];
    if (::QueryDosDeviceW(name.c_str(), target, 1024) == 0) break;
    const std::wstring_view to = target;
    const std::wstring_view prefixes[] = {L"\\DosDevices\\", L"\\??\\"};
    const auto* prefix = std::find_if(std::begin(prefixes), std::end(prefixes),
                                      [&](std::wstring_view p) { return to.starts_with(p); });
    if (prefix == std::end(prefixes)) {
      device = to;
      break;
    }
    name = to.substr(prefix->size());
    device = L"\\\\.\\" + name;
  }
  return identityByPath(device);
}

HANDLE handleOf(int fd) {
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int adoptHandle(HANDLE handle, bool forWriting, Descriptor* file) {
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                             _O_BINARY | _O_NOINHERIT | (forWriting ? 0 : _O_RDONLY));
  if (fd < 0) {
    ::CloseHandle(handle);
    return EMFILE;
  }
  *file = Descriptor(fd);
  return 0;
}

int describeHandle(HANDLE handle, FileInfo* info) {
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  FileInfo result;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      result.kind = FileKind::Device;
      *info = result;
      return 0;
    case FILE_TYPE_PIPE:
      result.kind = FileKind::Pipe;
      *info = result;
      return 0;
    case FILE_TYPE_DISK:
      break;
    default:
      if (::GetLastError() != NO_ERROR) return lastErrno();
      *info = result;
      return 0;
  }
  BY_HANDLE_FILE_INFORMATION data;
  if (!::GetFileInformationByHandle(handle, &data)) return lastErrno();
  std::uint32_t serial = data.dwVolumeSerialNumber;
  std::uint64_t index =
      (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  if (filesUnnumbered()) {
    serial = 0;
    index = 0;
  }
  std::wstring path;
  if (!isNumbered(serial, index)) path = finalPathOf(handle);
  if (!path.empty()) {
    result.id = identityByPath(path);
  } else {
    // Numbered, or the host tells neither: the numbers it gave.
    result.id.volume = serial;
    result.id.index = index;
  }
  result.kind =
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory : FileKind::Regular;
  *info = result;
  return 0;
}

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

}  // namespace

OffsetKept::OffsetKept(HANDLE handle, bool keep) : handle_(handle) {
  LARGE_INTEGER zero{};
  kept_ = keep && ::SetFilePointerEx(handle, zero, &at_, FILE_CURRENT);
}

OffsetKept::~OffsetKept() {
  if (kept_) ::SetFilePointerEx(handle_, at_, nullptr, FILE_BEGIN);
}

int readOnce(HANDLE handle, char* into, std::size_t size, const std::uint64_t* offset,
             std::size_t* got) {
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

int writeOnce(HANDLE handle, const char* bytes, std::size_t size, const std::uint64_t* offset,
              std::size_t* put) {
  OVERLAPPED place = placeAt(offset ? *offset : 0);
  DWORD wrote = 0;
  if (!::WriteFile(handle, bytes, static_cast<DWORD>(std::min(size, kMostAtOnce)), &wrote,
                   offset ? &place : nullptr))
    return lastErrno();
  if (wrote == 0) return ENOSPC;
  *put = wrote;
  return 0;
}

int cutHandle(HANDLE handle, std::uint64_t size) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return EINVAL;
  OffsetKept kept(handle, true);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
    return lastErrno();
  return 0;
}

int syncHandle(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return EINVAL;
  return ::FlushFileBuffers(handle) ? 0 : lastErrno();
}

bool waitPipeReadable(HANDLE handle, int seconds) {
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

}  // namespace vox
