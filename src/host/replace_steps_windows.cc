// The steps of replacing a file whole on a Windows host. There are no
// unnamed files: the new bytes go to a hidden file beside the old one
// (".NAME.XXXXXX", hidden), opened so that it may be renamed while open,
// given the old file's own permissions (a DACL set on it rather than
// inherited from its folder) and put on the disk. Closed then (ReplaceFileW
// opens it for itself alone, so a handle still open fails it with a
// sharing violation), it is put by ReplaceFileW in place of the old file,
// keeping the old file's attributes, ACL and short name. Where it is not
// tried (another program holds the old file open against a rename) or
// fails before anything moved, MoveFileExW with write-through renames it
// over the old file, the old attributes given first. A new name is taken
// by the same rename.
#include <cerrno>

#include "host/handles_windows.h"

// After <windows.h>, which it needs.
#include <aclapi.h>

#include "host/faults.h"
#include "host/replace_steps.h"

namespace vox {

namespace {

// The whole path of `name` in the directory that `at` holds, for the API.
std::wstring besideTarget(const WalkedPath& at, const std::string& name) {
  std::wstring path = wideOf(at.path);
  std::size_t slash = path.find_last_of(L"\\/");
  std::wstring dir = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
  return apiPath(dir + wideOf(name));
}

// True when the file at `path` may be renamed now: no other program holds
// it open without FILE_SHARE_DELETE. ReplaceFileW moves the old file aside
// first, and where that fails some hosts (wine) leave a temporary file of
// their own behind.
bool mayBeMoved(const std::wstring& path) {
  HANDLE handle =
      ::CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

}  // namespace

int createUnnamed(const WalkedPath&, unsigned, Descriptor*) {
  if (int fault = takeFault(HostCall::CreateUnnamed)) return fault;
  return ENOTSUP;
}

int createExclusive(const WalkedPath& at, const std::string& name, unsigned, Descriptor* file) {
  // WRITE_DAC: the old file's permissions may be given to it.
  HANDLE handle =
      ::CreateFileW(besideTarget(at, name).c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC,
                    kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastErrno();
  return adoptHandle(handle, true, file);
}

bool takeOwnerAndAttributes(int fd, const WalkedPath& old) {
  // A DACL the old file inherits from its folder, the new one inherits
  // too; one set on the file itself is given to the new file.
  PSECURITY_DESCRIPTOR security = nullptr;
  PACL dacl = nullptr;
  std::wstring oldPath = apiPath(wideOf(old.path));
  if (::GetNamedSecurityInfoW(oldPath.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &security) != ERROR_SUCCESS)
    return true;  // nothing to be had: the new file keeps its folder's
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  bool given = true;
  if (::GetSecurityDescriptorControl(security, &control, &revision) &&
      (control & SE_DACL_PROTECTED)) {
    given = ::SetSecurityInfo(handleOf(fd), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
  }
  ::LocalFree(security);
  return given;
}

int checkWritable(const WalkedPath& walked) {
  std::wstring path = apiPath(wideOf(walked.path));
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return EACCES;
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastErrno();
  ::CloseHandle(handle);
  return 0;
}

int linkIn(const WalkedPath&, int, const std::string&) {
  if (int fault = takeFault(HostCall::Link)) return fault;
  return ENOTSUP;
}

int renameOver(const WalkedPath& at, const std::string& from, const std::string& to) {
  if (int fault = takeFault(HostCall::Rename)) return fault;
  std::wstring source = besideTarget(at, from);
  std::wstring target = besideTarget(at, to);
  DWORD old = ::GetFileAttributesW(target.c_str());
  if (old != INVALID_FILE_ATTRIBUTES && mayBeMoved(target)) {
    if (::ReplaceFileW(target.c_str(), source.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr)) {
      // The old file's attributes, whatever the host left.
      if (::GetFileAttributesW(target.c_str()) != old) ::SetFileAttributesW(target.c_str(), old);
      return 0;
    }
    DWORD error = ::GetLastError();
    // The old file stays where ReplaceFileW failed before it moved anything.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
      return errnoOf(error);
  }
  // The attributes the file is to have, given before it takes the name.
  ::SetFileAttributesW(source.c_str(),
                       old != INVALID_FILE_ATTRIBUTES ? old : FILE_ATTRIBUTE_NORMAL);
  if (::MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  int error = lastErrno();
  ::SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return error;
}

void removeName(const WalkedPath& at, const std::string& name) {
  std::wstring path = besideTarget(at, name);
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(path.c_str());
}

std::uint64_t runSeed() {
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  return (static_cast<std::uint64_t>(counter.QuadPart) * 0x9E3779B97F4A7C15ull) ^
         (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^ ::GetTickCount64();
}

}  // namespace vox
