// The file calls over the tree in memory (host/memory_host.h). A descriptor
// below kFirstMemoryFd is the host's own and goes to the host
// (host/memory_passthrough.h).
#include <algorithm>
#include <cerrno>

#include "host/descriptor.h"
#include "host/faults.h"
#include "host/file_system.h"
#include "host/memory_passthrough.h"
#include "host/memory_store.h"

namespace vox {

using memory_host::Access;
using memory_host::kFirstMemoryFd;
using memory_host::Node;
using memory_host::OpenFile;
using memory_host::openFileOf;
using memory_host::store;

namespace {

/// True when `fd` is the host's own rather than a file in memory.
bool isHostFd(int fd) { return fd >= 0 && fd < kFirstMemoryFd; }

/// Open the file `path` leads to for `access`, making it when `create`.
int openPath(const std::string& path, Access access, bool create, Descriptor* file) {
  int error = 0;
  std::shared_ptr<Node> dir;
  std::string name;
  // For a missing entry resolve returns no node, yet dir and name can then say where it would
  // stand. A file is made only on ENOENT with dir set; another error goes back as it came.
  std::shared_ptr<Node> node = memory_host::resolve(path, &error, &dir, &name);
  if (!node) {
    if (!create || error != ENOENT || !dir) return error;
    if (!memory_host::mayAccess(*dir, 3)) return EACCES;
    node = memory_host::makeNode(FileKind::Regular, 0666);
    dir->entries[name] = node;
    memory_host::touch(dir, name, true);
  } else {
    if (node->kind == FileKind::Directory && access != Access::Read) return EISDIR;
    if (!memory_host::mayAccess(*node, access == Access::Read ? 4 : 2)) return EACCES;
    // A pipe in memory has no reader, so opening it to write fails as a POSIX open that does not
    // wait would.
    if (node->kind == FileKind::Pipe && access == Access::Write) return ENXIO;
  }
  auto open = std::make_shared<OpenFile>();
  open->node = node;
  open->dir = dir;
  open->name = name;
  open->access = access;
  open->wrote = access != Access::Read;
  *file = Descriptor(memory_host::addDescriptor(std::move(open)));
  return 0;
}

/// The file (no directory) open at `fd` for `write` or reading; its host
/// error otherwise.
OpenFile* regularOpen(int fd, bool write, int* error) {
  // Despite the name, pipes and devices pass too, so callers look at the kind themselves. The
  // directory test comes before the test of reading or writing: a directory open for reading gives
  // EISDIR when asked to write, which cutTo turns into EINVAL.
  OpenFile* file = openFileOf(fd);
  if (!file || file->access == Access::Path) {
    *error = EBADF;
    return nullptr;
  }
  if (file->node->kind == FileKind::Directory) {
    *error = EISDIR;
    return nullptr;
  }
  const bool may = write ? file->access != Access::Read : file->access != Access::Write;
  if (!may) {
    *error = EBADF;
    return nullptr;
  }
  return file;
}

/// Read into `into` from `file` at `offset`.
std::size_t readFrom(const OpenFile& file, char* into, std::size_t size, std::uint64_t offset) {
  const std::string& bytes = file.node->bytes;
  // Without this test the unsigned subtraction below would wrap for an offset past the end. With
  // 10 bytes, offset 8 and size 5, 2 bytes are read.
  if (offset >= bytes.size()) return 0;
  const std::size_t n = std::min<std::size_t>(size, bytes.size() - offset);
  std::copy_n(bytes.data() + offset, n, into);
  return n;
}

/// Read into `into` from the pipe or device `node`, as the host would.
int readSpecial(Node& node, char* into, std::size_t size, std::size_t* got) {
  if (node.kind != FileKind::Pipe) return EIO;
  // What the writer sent is taken once; then the writer has gone.
  *got = std::min(size, node.bytes.size());
  std::copy_n(node.bytes.data(), *got, into);
  node.bytes.erase(0, *got);
  // A read that finds nothing is the end of the pipe: from then on waitReadable answers false. A
  // read of size 0 tells nothing and leaves the writer.
  if (*got == 0 && size > 0) node.writer = false;
  return 0;
}

/// Write all of `bytes` to `fd` at `offset` (at its own offset when none),
/// each piece as the host would, faults planned taken by a file in memory.
int writeWhole(int fd, std::string_view bytes, std::optional<std::uint64_t> offset,
               std::size_t* done) {
  std::size_t put = 0;
  int error = 0;
  OpenFile* file = nullptr;
  if (!isHostFd(fd)) file = regularOpen(fd, true, &error);
  if (file && file->node->kind != FileKind::Regular) {
    // A device drops what it is given; nobody reads a pipe.
    if (file->node->kind == FileKind::Pipe) error = EPIPE;
    if (done) *done = error ? 0 : bytes.size();
    return error;
  }
  while (error == 0 && put < bytes.size()) {
    std::size_t size = bytes.size() - put;
    if (int fault = file ? takeFault(HostCall::Write, &size) : 0) {
      // takeFault has already removed the fault it returned, so the next pass goes on with the
      // same bytes.
      if (fault == EINTR) continue;
      error = fault;
      break;
    }
    // A planned short write sets size without knowing what is left: 100 planned with 10 bytes left
    // comes back to 10, while 4 planned writes 4 and leaves 6 to the next pass.
    size = std::min(size, bytes.size() - put);
    if (isHostFd(fd)) {
      const std::uint64_t at = offset ? *offset + put : 0;
      std::size_t n = 0;
      error = memory_host::hostWrite(fd, bytes.data() + put, size, offset ? &at : nullptr, &n);
      put += n;
      continue;
    }
    std::string& into = file->node->bytes;
    const std::uint64_t at = offset ? *offset + put : file->offset;
    // A write past the end fills the gap with zeros: 2 bytes at offset 10 of a 3-byte file make it
    // 12 long, with bytes 3 to 9 zero.
    if (into.size() < at + size) into.resize(at + size, '\0');
    std::copy_n(bytes.data() + put, size, into.data() + at);
    // A write at a given offset leaves the file's own alone. Otherwise it moves piece by piece, so
    // after a failure it stands just after the bytes written.
    if (!offset) file->offset += size;
    put += size;
  }
  if (done) *done = put;
  return error;
}

}  // namespace

void Descriptor::reset() {
  if (isHostFd(fd_))
    memory_host::hostClose(fd_);
  else if (fd_ >= 0)
    memory_host::closeDescriptor(fd_);
  fd_ = -1;
}

Descriptor Descriptor::duplicate() const {
  if (fd_ < 0) return Descriptor();
  if (isHostFd(fd_)) return Descriptor(memory_host::hostDuplicate(fd_));
  auto it = store().open.find(fd_);
  if (it == store().open.end()) return Descriptor();
  // Both descriptors lead to one OpenFile, so a read through one moves the offset of the other,
  // and a lock taken through one is held by both.
  return Descriptor(memory_host::addDescriptor(it->second));
}

int openForReading(const std::string& path, Descriptor* file) {
  return openPath(path, Access::Read, false, file);
}

int openForWriting(const std::string& path, Descriptor* file) {
  return openPath(path, Access::Write, true, file);
}

int describe(int fd, FileInfo* info) {
  if (isHostFd(fd)) return memory_host::hostDescribe(fd, info);
  // This asks openFileOf rather than regularOpen, so that directories and Access::Path descriptors
  // can be described too.
  OpenFile* file = openFileOf(fd);
  if (!file) return EBADF;
  *info = memory_host::infoOf(*file->node);
  return 0;
}

int describePath(const std::string& path, FileInfo* info) {
  int error = 0;
  std::shared_ptr<Node> node = memory_host::resolve(path, &error);
  if (!node) return error;
  *info = memory_host::infoOf(*node);
  return 0;
}

int readSome(int fd, char* into, std::size_t size, std::size_t* got) {
  if (isHostFd(fd)) return memory_host::hostRead(fd, into, size, nullptr, got);
  int error = 0;
  OpenFile* file = regularOpen(fd, false, &error);
  if (!file) return error;
  if (file->node->kind != FileKind::Regular) return readSpecial(*file->node, into, size, got);
  *got = readFrom(*file, into, size, file->offset);
  file->offset += *got;
  return 0;
}

int readAt(int fd, char* into, std::size_t size, std::uint64_t offset, std::size_t* got) {
  if (isHostFd(fd)) return memory_host::hostRead(fd, into, size, &offset, got);
  int error = 0;
  OpenFile* file = regularOpen(fd, false, &error);
  if (!file) return error;
  // A pipe has no positions to read at; unlike readSome, this leaves its bytes untaken.
  if (file->node->kind == FileKind::Pipe) return ESPIPE;
  if (file->node->kind != FileKind::Regular) return EIO;
  *got = readFrom(*file, into, size, offset);
  return 0;
}

int writeAll(int fd, std::string_view bytes, std::size_t* done) {
  return writeWhole(fd, bytes, std::nullopt, done);
}

int writeAt(int fd, std::string_view bytes, std::uint64_t offset, std::size_t* done) {
  return writeWhole(fd, bytes, offset, done);
}

int cutTo(int fd, std::uint64_t size) {
  if (isHostFd(fd)) return memory_host::hostCut(fd, size);
  int fault;
  while ((fault = takeFault(HostCall::Cut)) == EINTR) {
  }
  if (fault) return fault;
  int error = 0;
  OpenFile* file = regularOpen(fd, true, &error);
  if (!file) return error == EISDIR ? EINVAL : error;
  if (file->node->kind != FileKind::Regular) return EINVAL;
  // The offset stays where it was: after a cut to 0 with the offset at 10, writeAll of 3 bytes
  // makes the file 13 long, the first 10 zero.
  file->node->bytes.resize(size, '\0');
  return 0;
}

int syncToDisk(int fd) {
  if (isHostFd(fd)) return memory_host::hostSync(fd);
  if (int fault = takeFault(HostCall::Sync)) return fault;
  return openFileOf(fd) ? 0 : EBADF;
}

int closeChecked(Descriptor& file) {
  // The number is released first, so that whatever the close reports, the destructor of `file`
  // does not close it again.
  const int fd = file.release();
  if (fd < 0) return 0;
  int error = 0;
  if (isHostFd(fd)) {
    error = memory_host::hostClose(fd);
  } else {
    const int fault = takeFault(HostCall::Close);
    // The descriptor is closed even when a fault is planned, so a test's error leaves nothing
    // open; the fault then takes the place of EBADF.
    if (!memory_host::closeDescriptor(fd)) error = EBADF;
    if (fault != 0) error = fault;
  }
  return error == EINTR ? 0 : error;
}

std::optional<std::uint64_t> skipHole(int fd) {
  if (isHostFd(fd)) return std::nullopt;
  // A file in memory holds its bytes in full, zeros included, so there is no hole to pass over.
  return 0;
}

bool waitReadable(int fd, int seconds) {
  if (isHostFd(fd)) return memory_host::hostWaitReadable(fd, seconds);
  // Nothing else runs meanwhile: a pipe without a writer stays silent.
  const OpenFile* file = openFileOf(fd);
  return !file || file->node->kind != FileKind::Pipe || file->node->writer;
}

void blockAgain(int fd) {
  if (isHostFd(fd)) memory_host::hostBlockAgain(fd);
}

bool lockExclusive(int fd, int) {
  OpenFile* file = openFileOf(fd);
  if (!file) return true;
  // Nobody else runs meanwhile: a lock held now is held for ever.
  for (const auto& [other, open] : store().open)
    if (open.get() != file && open->node == file->node && open->locked) return false;
  // The flag is on the OpenFile, so the same open file can lock again, also through a duplicate,
  // while a second open of the same node is refused.
  file->locked = true;
  return true;
}

std::optional<std::vector<std::string>> listDirectory(const std::string& dir) {
  int error = 0;
  std::shared_ptr<Node> node = memory_host::resolve(dir.empty() ? "." : dir, &error);
  // Listing asks for the same permission on the directory as opening it for reading does in
  // openPath.
  if (!node || node->kind != FileKind::Directory || !memory_host::mayAccess(*node, 4))
    return std::nullopt;
  std::vector<std::string> names;
  for (const auto& [name, entry] : node->entries) names.push_back(name);
  return names;
}

}  // namespace vox
