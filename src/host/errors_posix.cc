// Which of a POSIX host's errors say that it cannot do a thing at all.
#include <cerrno>

#include "host/errors.h"

namespace vox {

bool isUnsupported(int hostErrno) {
  return hostErrno == EOPNOTSUPP || hostErrno == ENOTSUP || hostErrno == EISDIR ||
         hostErrno == EINVAL;
}

}  // namespace vox
