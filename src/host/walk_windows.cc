// Reaching a file on a Windows host: the name made whole (GetFullPathNameW:
// the current directory, "." and ".." as Windows takes them), the
// directory that holds it held open so that it can be neither renamed nor
// removed meanwhile, and the file itself opened to learn what it is (and
// closed again: `object` stays empty). A
// symbolic link or junction is followed by the host; the name written is
// then the one the link leads to, so that a replacement goes beside the
// file itself, as on POSIX hosts. There is no rule for protected links. A
// name that the host takes for one of its DOS devices (CON, NUL, COM1...)
// is a device, and is not opened to learn so; it is known by the device
// its name stands for.
#include <cerrno>

#include "base/failure.h"
#include "host/file_system.h"
#include "host/handles_windows.h"
#include "host/walk.h"

namespace vox {

namespace {

// The directory part and the last name of a whole path; no name for a
// drive's root.
void split(const std::wstring& full, std::wstring& dir, std::wstring& name) {
  std::size_t slash = full.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    dir = L".";
    name = full;
    return;
  }
  name = full.substr(slash + 1);
  dir = full.substr(0, slash);
  // "C:" alone is the drive's current directory: the root is "C:\".
  if (dir.size() == 2 && dir[1] == L':') dir += L'\\';
  if (dir.empty()) dir = full.substr(0, 1);
}

HANDLE openObject(const std::wstring& path, DWORD access, DWORD share) {
  return ::CreateFileW(apiPath(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool isSharedDir(const FileInfo&) { return false; }

unsigned effectiveUser() { return 0; }

WalkedPath walkPath(const std::string& path, FileStep step) {
  WalkedPath walked;
  std::wstring full = fullPathOf(wideOf(path));
  if (isDosDevice(full)) {
    // A device, whatever it answers: not opened here, as opening a port
    // may wait for it or raise its modem's lines. An input is refused as
    // a device; an output is written to it directly, as on POSIX hosts.
    walked.path = utf8Of(full);
    walked.name = utf8Of(full.substr(4));
    walked.exists = true;
    walked.info.kind = FileKind::Device;
    walked.info.id = deviceIdentity(full);
    return walked;
  }
  std::wstring dir, name;
  split(full, dir, name);
  // The file itself, when it is there: links followed.
  HANDLE object = name.empty() ? INVALID_HANDLE_VALUE : openObject(full, 0, kShareAll);
  if (object != INVALID_HANDLE_VALUE) {
    std::wstring final = finalPathOf(object);
    if (!final.empty()) {
      full = final;
      split(full, dir, name);
    }
  } else if (!name.empty()) {
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
      failFor(errnoOf(error), step, utf8Of(full));
  }
  walked.path = utf8Of(full);
  walked.name = utf8Of(name);
  // The holding directory, held: others may read and write in it, but
  // not rename or remove it while the run goes on.
  HANDLE held = openObject(dir, 0, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (held == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (object != INVALID_HANDLE_VALUE) ::CloseHandle(object);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY)
      failHost(ErrorCode::PathNotFound, ENOENT, walked.path);
    failFor(errnoOf(error), step, walked.path);
  }
  if (int error = adoptHandle(held, false, &walked.dir)) failFor(error, step, walked.path);
  if (int error = describe(walked.dir.get(), &walked.dirInfo)) failFor(error, step, walked.path);
  if (!walked.dirInfo.isDirectory()) failHost(ErrorCode::PathNotFound, ENOTDIR, walked.path);
  if (object != INVALID_HANDLE_VALUE) {
    // Looked at and let go: Windows renames nothing over a file that is
    // open, whoever holds it.
    int error = describeHandle(object, &walked.info);
    ::CloseHandle(object);
    if (error) failFor(error, step, walked.path);
    walked.exists = true;
  } else if (name.empty()) {
    walked.exists = true;
    walked.info = walked.dirInfo;
  }
  return walked;
}

Descriptor openWalked(const WalkedPath& walked, OpenAccess access, FileStep step) {
  if (walked.ownFd >= 0) {
    Descriptor own(walked.ownFd);
    Descriptor copy = own.duplicate();
    own.release();
    if (!copy.isOpen()) failFor(EMFILE, step, walked.path);
    return copy;
  }
  DWORD rights = access == OpenAccess::Read    ? GENERIC_READ
                 : access == OpenAccess::Write ? GENERIC_WRITE
                                               : GENERIC_READ | GENERIC_WRITE;
  HANDLE handle = ::CreateFileW(apiPath(wideOf(walked.path)).c_str(), rights, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) failFor(lastErrno(), step, walked.path);
  Descriptor opened;
  if (int error = adoptHandle(handle, access != OpenAccess::Read, &opened))
    failFor(error, step, walked.path);
  // Still the file walked to.
  FileInfo now;
  if (walked.exists && walked.info.isRegular() &&
      (describe(opened.get(), &now) != 0 || now.id != walked.info.id))
    fail(ErrorCode::PathFileAccessError);
  return opened;
}

}  // namespace vox
