// Names in UTF-16, handles behind descriptors and what a handle is, for
// every Windows file of the host layer (host/handles_windows.h) and for the
// file system in memory's pass-through.
#include "host/handles_windows.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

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
  full.resize(size);
  return full;
}

bool isDosDevice(const std::wstring& full) {
  return full.rfind(L"\\\\.\\", 0) == 0 && full.size() > 4 &&
         full.find_first_of(L"\\/", 4) == std::wstring::npos;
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
  result.id.volume = data.dwVolumeSerialNumber;
  result.id.index = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  result.kind =
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory : FileKind::Regular;
  *info = result;
  return 0;
}

}  // namespace vox
