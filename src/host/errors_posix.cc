// Which of a POSIX host's errors say that it cannot do a thing at all.
#include <cerrno>
#include <cstring>

#include "host/errors.h"

namespace vox {

std::string hostErrorText(int hostErrno) { return std::strerror(hostErrno); }

bool isUnsupported(int hostErrno) {
  return hostErrno == EOPNOTSUPP || hostErrno == ENOTSUP || hostErrno == EISDIR ||
         hostErrno == EINVAL;
}

}  // namespace vox
