// The host's error numbers in the program's terms: one map for every host,
// as each host reports its errors by the names of <cerrno> (a Windows host
// maps its own to them, host/handles_windows.h).
#include "host/errors.h"

#include <cerrno>
#include <string>

#include "host/current_directory.h"

namespace vox {

void failHost(ErrorCode error, int hostErrno, std::string_view hostPath) {
  throw Failure(error, hostErrno, absolutePath(hostPath), {}, hostErrorText(hostErrno));
}

void failFor(int hostErrno, FileStep step, std::string_view hostPath) {
  failHost(errorCodeFor(hostErrno, step), hostErrno, hostPath);
}

ErrorCode errorCodeFor(int hostErrno, FileStep step) {
  // What the host says about the medium or the name means the same at
  // every step.
  switch (hostErrno) {
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorCode::PathFileAccessError;
    case ENOTDIR:
    case ELOOP:
      return ErrorCode::PathNotFound;
    case ENAMETOOLONG:
      return ErrorCode::BadFileName;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
      return ErrorCode::PermissionDenied;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return ErrorCode::DiskNotReady;
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return ErrorCode::DiskMediaError;
#endif
    case EIO:
      return ErrorCode::DeviceIoError;
    default:
      break;
  }
#ifdef EDQUOT
  const bool full = hostErrno == ENOSPC || hostErrno == EDQUOT;
#else
  const bool full = hostErrno == ENOSPC;  // a host without quotas' own number
#endif
  switch (step) {
    case FileStep::OpenRead:
      return ErrorCode::FileNotFound;
    case FileStep::OpenWrite:
      // With O_CREAT a missing entry can only be a directory on the way.
      return hostErrno == ENOENT ? ErrorCode::PathNotFound : ErrorCode::TooManyFiles;
    case FileStep::Read:
      return ErrorCode::DeviceIoError;
    case FileStep::Write:
      return full || hostErrno == EFBIG ? ErrorCode::DiskFull : ErrorCode::DeviceIoError;
    case FileStep::Replace:
      if (full) return ErrorCode::DiskFull;
      if (hostErrno == EMFILE || hostErrno == ENFILE) return ErrorCode::TooManyFiles;
      return ErrorCode::PathFileAccessError;
  }
  return ErrorCode::DeviceIoError;
}

}  // namespace vox
