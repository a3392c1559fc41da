// Between the memory files of the host layer only: the tree in memory and
// its open descriptors (host/memory_host.h). Included by *_memory.cc alone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/file_info.h"
#include "host/memory_host.h"

namespace vox::memory_host {

/// One file of the tree: a directory, a regular file, a link, a named
/// pipe or a device.
struct Node {
  FileKind kind = FileKind::Regular;                     ///< what it is
  std::uint64_t index = 0;                               ///< its number, for its FileId
  unsigned owner = 0;                                    ///< its owner
  unsigned group = 0;                                    ///< its group
  unsigned mode = 0;                                     ///< its permission bits
  std::string bytes;                                     ///< a file's bytes, a link's target
  bool writer = false;                                   ///< a pipe: a writer sends `bytes`
  std::map<std::string, std::shared_ptr<Node>> entries;  ///< a directory's names
  std::weak_ptr<Node> parent;                            ///< a directory's parent ("/" its own)
  Touched touched;                                       ///< a directory's events not yet taken
};

/// How a descriptor has its file open.
enum class Access { Path, Read, Write, ReadWrite };

/// One open file, shared by a descriptor and its duplicates.
struct OpenFile {
  std::shared_ptr<Node> node;    ///< the file
  std::shared_ptr<Node> dir;     ///< the directory it was opened in, for events; may be null
  std::string name;              ///< its name there
  Access access = Access::Path;  ///< what it may do
  std::uint64_t offset = 0;      ///< where reads and writes go
  bool wrote = false;            ///< opened for writing (its close is a write event)
  bool locked = false;           ///< holds the file's exclusive lock
};

/// The tree, the current directory and the descriptors.
struct Store {
  std::shared_ptr<Node> root;                     ///< "/"
  std::shared_ptr<Node> current;                  ///< the current directory
  std::map<int, std::shared_ptr<OpenFile>> open;  ///< descriptors of memory files
  int nextFd = kFirstMemoryFd;                    ///< the next number tried
  std::uint64_t nextIndex = 1;                    ///< the next file's number
  unsigned user = 1000;                           ///< the process's user
};

/// The one store (made on first use).
Store& store();

/// A new node of `kind` with `mode` (less a umask of 022), owned by the user.
std::shared_ptr<Node> makeNode(FileKind kind, unsigned mode);

/// What the host would report of `node`.
FileInfo infoOf(const Node& node);

/// A new descriptor for `file`.
int addDescriptor(std::shared_ptr<OpenFile> file);

/// Close memory descriptor `fd`; false when it is none. The last
/// descriptor of an open file closes it, an event of its directory.
bool closeDescriptor(int fd);

/// The open file of memory descriptor `fd`, or null.
OpenFile* openFileOf(int fd);

/// True when the user may do `want` (4 read, 2 write, 1 search) to `node`.
bool mayAccess(const Node& node, unsigned want);

/// The node that `path` leads to, every link followed, and into `error`
/// the host error when none (ENOENT, ENOTDIR, ELOOP, EACCES).
std::shared_ptr<Node> resolve(const std::string& path, int* error,
                              std::shared_ptr<Node>* dir = nullptr, std::string* name = nullptr);

/// Note that `name` in `dir` was read (`written` false) or written.
void touch(const std::shared_ptr<Node>& dir, const std::string& name, bool written);

}  // namespace vox::memory_host
