// The steps of replacing a file over the tree in memory: unnamed files,
// linking in and renaming in the held directory, owner and mode taken over.
#include <cerrno>

#include "host/faults.h"
#include "host/memory_store.h"
#include "host/replace_steps.h"

namespace vox {

using memory_host::Access;
using memory_host::Node;
using memory_host::OpenFile;

namespace {

/// The directory that the walk `at` holds; null when it holds none.
std::shared_ptr<Node> heldDir(const WalkedPath& at) {
  OpenFile* open = memory_host::openFileOf(at.dir.get());
  return open ? open->node : nullptr;
}

/// A new regular file in `dir` with `mode`, open for reading and writing.
Descriptor openNew(const std::shared_ptr<Node>& dir, const std::string& name, unsigned mode) {
  auto open = std::make_shared<OpenFile>();
  open->node = memory_host::makeNode(FileKind::Regular, mode);
  open->dir = dir;
  open->name = name;
  open->access = Access::ReadWrite;
  // Makes the last close a write event of `dir`. The node is in no directory yet: entering it
  // under a name is left to the caller.
  open->wrote = true;
  return Descriptor(memory_host::addDescriptor(std::move(open)));
}

/// True when the user may take the name of `entry` away in `dir`: in a
/// sticky directory only the owner of the one or the other may (and root).
bool mayUnlink(const Node& dir, const Node& entry) {
  const unsigned user = memory_host::store().user;
  // In a directory of mode 01777 owned by 0, user 1000 may take away its own file but not one of
  // user 1001.
  return !(dir.mode & kStickyBit) || user == 0 || user == dir.owner || user == entry.owner;
}

}  // namespace

int createUnnamed(const WalkedPath& at, unsigned mode, Descriptor* file) {
  if (int fault = takeFault(HostCall::CreateUnnamed)) return fault;
  std::shared_ptr<Node> dir = heldDir(at);
  if (!dir) return EBADF;
  // 3 asks for write (2) and search (1) together, the same right that creating a named file needs.
  if (!memory_host::mayAccess(*dir, 3)) return EACCES;
  *file = openNew(dir, "", mode);
  return 0;
}

int createExclusive(const WalkedPath& at, const std::string& name, unsigned mode,
                    Descriptor* file) {
  std::shared_ptr<Node> dir = heldDir(at);
  if (!dir) return EBADF;
  if (!memory_host::mayAccess(*dir, 3)) return EACCES;
  if (dir->entries.count(name)) return EEXIST;
  *file = openNew(dir, name, mode);
  // The entry and the open file share one node, so bytes written through the descriptor show under
  // the name at once.
  dir->entries[name] = memory_host::openFileOf(file->get())->node;
  memory_host::touch(dir, name, true);
  return 0;
}

bool takeOwnerAndAttributes(int fd, const WalkedPath& old) {
  OpenFile* open = memory_host::openFileOf(fd);
  if (!open) return false;
  Node& made = *open->node;
  const FileInfo& was = old.info;
  // Only root gives files away. makeNode made this one the user's, so for user 1000 an old file of
  // owner 0 ends here, before any field has changed.
  if ((made.owner != was.owner || made.group != was.group) && memory_host::store().user != 0)
    return false;
  made.owner = was.owner;
  made.group = was.group;
  made.mode = was.mode & 07777;
  return true;
}

int checkWritable(const WalkedPath& walked) {
  OpenFile* open = memory_host::openFileOf(walked.object.get());
  if (!open) {
    std::shared_ptr<Node> dir = heldDir(walked);
    // The empty iterator only gives the expression a type when there is no directory; the next
    // line tests `dir` first, so it is never compared.
    auto it = dir ? dir->entries.find(walked.name) : decltype(dir->entries.end()){};
    if (!dir || it == dir->entries.end()) return ENOENT;
    return memory_host::mayAccess(*it->second, 2) ? 0 : EACCES;
  }
  return memory_host::mayAccess(*open->node, 2) ? 0 : EACCES;
}

int linkIn(const WalkedPath& at, int fd, const std::string& name) {
  if (int fault = takeFault(HostCall::Link)) return fault;
  std::shared_ptr<Node> dir = heldDir(at);
  OpenFile* open = memory_host::openFileOf(fd);
  if (!dir || !open) return EBADF;
  if (!memory_host::mayAccess(*dir, 3)) return EACCES;
  if (dir->entries.count(name)) return EEXIST;
  dir->entries[name] = open->node;
  memory_host::touch(dir, name, true);
  return 0;
}

int renameOver(const WalkedPath& at, const std::string& from, const std::string& to) {
  if (int fault = takeFault(HostCall::Rename)) return fault;
  std::shared_ptr<Node> dir = heldDir(at);
  if (!dir) return EBADF;
  if (!memory_host::mayAccess(*dir, 3)) return EACCES;
  auto it = dir->entries.find(from);
  if (it == dir->entries.end()) return ENOENT;
  // After the lookup, so a missing name still gives ENOENT, and before touch, so renaming a file
  // to itself notes no event.
  if (from == to) return 0;
  auto target = dir->entries.find(to);
  // The rename takes away both names, so the sticky rule has to allow each of them.
  if (!mayUnlink(*dir, *it->second)) return EPERM;
  if (target != dir->entries.end() && !mayUnlink(*dir, *target->second)) return EPERM;
  if (target != dir->entries.end() && target->second->kind == FileKind::Directory)
    return it->second->kind == FileKind::Directory ? ENOTEMPTY : EISDIR;
  // Moved out first, as erasing the entry destroys its pointer. A replaced node lives on while a
  // descriptor holds it, so readers of the old file keep its bytes.
  std::shared_ptr<Node> node = std::move(it->second);
  dir->entries.erase(it);
  dir->entries[to] = std::move(node);
  memory_host::touch(dir, to, true);
  return 0;
}

void removeName(const WalkedPath& at, const std::string& name) {
  std::shared_ptr<Node> dir = heldDir(at);
  if (!dir || !memory_host::mayAccess(*dir, 3)) return;
  auto it = dir->entries.find(name);
  if (it != dir->entries.end() && mayUnlink(*dir, *it->second)) dir->entries.erase(it);
}

std::uint64_t runSeed() {
  static std::uint64_t seed = 0x5eed;
  // The start is fixed, so each run draws the same numbers in the same order; the odd step,
  // wrapping at 64 bits, keeps them distinct for 2^64 calls.
  return seed += 0x9E3779B97F4A7C15ull;
}

}  // namespace vox
