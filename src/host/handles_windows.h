// Between the Windows files of the host layer only: names in UTF-16, the
// host's errors as the error numbers every host reports, and the program's
// FileInfo of an open handle. Included by *_windows.cc alone.
//
// Every file the program opens is a Win32 handle, made with the wide
// CreateFileW and wrapped in a C runtime descriptor (_open_osfhandle) so
// that Descriptor owns it; reads and writes go to the handle itself
// (ReadFile, WriteFile), so the runtime's text mode never touches a byte.
//
// A file's identity is its volume's serial number and its file index.
// Where the host gives no usable pair (either is 0, as on some network
// shares and file systems) it is the file's whole normalised path instead
// (links followed, short names made long), in capitals as Windows compares
// names: names of one file are then one where they make one path, and a
// hard link is another file. A DOS device, which has no file index, is
// known by the device its name stands for.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/descriptor.h"
#include "host/file_info.h"

namespace vox {

/// `utf8` as UTF-16, for the wide API; bytes that are no UTF-8 become U+FFFD.
std::wstring wideOf(std::string_view utf8);

/// `wide` as UTF-8.
std::string utf8Of(std::wstring_view wide);

/// `path` made whole as the host takes it (GetFullPathNameW): the current
/// directory, "." and ".."; `path` itself where it cannot.
std::wstring fullPathOf(const std::wstring& path);

/// `path` in the form the wide API takes at any length. A path whose
/// whole form (fullPathOf) is too long for the host's ordinary names
/// (MAX_PATH, less a file name's room in a directory) is given whole after
/// "\\?\" ("\\?\UNC\server\share\..." for "\\server\share\..."), the
/// form the host takes as it stands; any other path, a device's and one
/// in that form already among them, as it is. Only the API is given this
/// form: messages name the ordinary one.
std::wstring apiPath(const std::wstring& path);

/// True when the host takes the whole path `full` for one of its DOS
/// devices (CON, NUL, AUX, PRN, COM1 to COM9, LPT1 to LPT9, in any case,
/// with any extension, in any folder): fullPathOf gives it as "\\.\NAME".
bool isDosDevice(const std::wstring& full);

/// `name` in capitals, as Windows compares names without regard to case.
std::wstring upperCaseOf(std::wstring_view name);

/// The path the host reached the open `handle` by, its links followed and
/// its short names made long (GetFinalPathNameByHandleW), without the
/// "\\?\" in front; empty when it cannot tell.
std::wstring finalPathOf(HANDLE handle);

/// True when the volume serial number `serial` and the file index `index`
/// that the host reports tell a file from every other: neither is 0 (some
/// network shares and file systems report 0 for one or both, which would
/// make all their files one).
bool isNumbered(std::uint32_t serial, std::uint64_t index);

/// The identity of a file that the host numbers not: its whole path
/// `path` (finalPathOf) in capitals, as Windows compares names, so that
/// two names are one file where they are one path; a hard link is then
/// another file.
FileId identityByPath(std::wstring_view path);

/// The identity of the DOS device whose whole path (fullPathOf) is `full`
/// ("\\.\aux"): a device has no file index, so the name of the device
/// it stands for is its identity ("\DEVICE\SERIAL0", in capitals), or,
/// where the host does not tell, its own name in capitals ("\\.\AUX").
FileId deviceIdentity(const std::wstring& full);

/// The error number (<cerrno>'s names) of the Win32 error `error`.
int errnoOf(DWORD error);

/// The error number of GetLastError().
inline int lastErrno() { return errnoOf(::GetLastError()); }

/// The handle behind the descriptor `fd`; INVALID_HANDLE_VALUE for none.
HANDLE handleOf(int fd);

/// Wrap `handle` in a descriptor, into `file`; 0, or EMFILE (the handle
/// closed) when the runtime has no descriptor left.
int adoptHandle(HANDLE handle, bool forWriting, Descriptor* file);

/// What the open `handle` is; its identity by isNumbered and
/// identityByPath.
int describeHandle(HANDLE handle, FileInfo* info);

/// The handle's offset, kept while this lives and put back as it goes:
/// a read or write at an offset of its own moves the offset of a handle
/// that does not overlap. Keeps nothing when `keep` is false.
class OffsetKept {
 public:
  OffsetKept(HANDLE handle, bool keep);
  ~OffsetKept();
  OffsetKept(const OffsetKept&) = delete;
  OffsetKept& operator=(const OffsetKept&) = delete;

 private:
  HANDLE handle_;       ///< whose offset
  LARGE_INTEGER at_{};  ///< where it stood
  bool kept_ = false;   ///< `at_` was read and is to be put back
};

/// One ReadFile of up to `size` bytes (at most 1 GiB) from `handle`, at
/// `offset` when given, else at its offset (moved either way); `*got` 0 at
/// the end of a file, or of a pipe whose writer has gone.
int readOnce(HANDLE handle, char* into, std::size_t size, const std::uint64_t* offset,
             std::size_t* got);

/// One WriteFile of up to `size` bytes (at most 1 GiB) to `handle`, at
/// `offset` when given, else at its offset; `*put` what it took, more than
/// 0 when it returns 0 (a write that takes nothing is ENOSPC).
int writeOnce(HANDLE handle, const char* bytes, std::size_t size, const std::uint64_t* offset,
              std::size_t* put);

/// Cut or extend the file of `handle` to `size` bytes, its offset kept
/// (EINVAL for what is no file on a disk).
int cutHandle(HANDLE handle, std::uint64_t size);

/// Put the file of `handle` on the disk (EINVAL for what is no file on a disk).
int syncHandle(HANDLE handle);

/// Wait up to `seconds` for the pipe of `handle` to have bytes or to end;
/// true at once for what is no pipe.
bool waitPipeReadable(HANDLE handle, int seconds);

/// Put the console's modes, code pages and screen back as the program
/// found them, from any thread; nothing when it was not taken.
void restoreConsole();

/// Install, once, the handler of the console's stop events (Ctrl-C,
/// Ctrl-Break, the window closed): while a SignalHold lives it leaves a
/// note for stopIfAsked; otherwise the console is put back and the event
/// takes its default course (the process ends, STATUS_CONTROL_C_EXIT).
void installStopHandler();

/// While reading (setReading(true)), a Ctrl-Break is typed as Ctrl-C,
/// a key, instead of stopping the process.
void setBreakIsKey(bool isKey);

/// The share mode of every file the program opens: others may read, write,
/// rename and remove it meanwhile, as on POSIX hosts.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace vox
