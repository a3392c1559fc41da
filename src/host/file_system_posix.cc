// The file calls on a POSIX host.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/descriptor.h"
#include "host/file_system.h"

namespace vox {

void Descriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Descriptor Descriptor::duplicate() const {
  return Descriptor(fd_ < 0 ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
}

}  // namespace vox
