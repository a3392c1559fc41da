// The tree in memory, its descriptors and what tests do with it.
#include <cerrno>
#include <stdexcept>

#include "host/memory_store.h"
#include "host/path_steps.h"

namespace vox::memory_host {

namespace {

/// The volume number of every file in memory.
constexpr std::uint64_t kVolume = 0x6D656D;

/// The node at `path` for a test, which must be there.
std::shared_ptr<Node> mustResolve(const std::string& path) {
  int error = 0;
  std::shared_ptr<Node> node = resolve(path, &error);
  if (!node) throw std::runtime_error("no file in memory at " + path);
  return node;
}

/// Put `node` at `path` for a test, in a directory that must be there.
void place(const std::string& path, std::shared_ptr<Node> node) {
  int error = 0;
  std::shared_ptr<Node> dir;
  std::string name;
  resolve(path, &error, &dir, &name);
  if (!dir || name.empty()) throw std::runtime_error("no directory in memory for " + path);
  if (node->kind == FileKind::Directory) node->parent = dir;
  dir->entries[name] = std::move(node);
}

}  // namespace

Store& store() {
  static Store* made = [] {
    auto* s = new Store;
    s->root = std::make_shared<Node>();
    s->root->kind = FileKind::Directory;
    s->root->index = s->nextIndex++;
    s->root->owner = s->root->group = s->user;
    s->root->mode = 0755;
    s->root->parent = s->root;
    s->current = s->root;
    return s;
  }();
  return *made;
}

std::shared_ptr<Node> makeNode(FileKind kind, unsigned mode) {
  Store& s = store();
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->index = s.nextIndex++;
  node->owner = s.user;
  node->group = s.user;
  node->mode = mode & ~022u & 07777;
  return node;
}

FileInfo infoOf(const Node& node) {
  FileInfo info;
  info.id = {kVolume, node.index};
  info.kind = node.kind;
  info.owner = node.owner;
  info.group = node.group;
  info.mode = node.mode;
  return info;
}

int addDescriptor(std::shared_ptr<OpenFile> file) {
  Store& s = store();
  while (s.open.count(s.nextFd)) ++s.nextFd;
  const int fd = s.nextFd++;
  s.open[fd] = std::move(file);
  return fd;
}

bool closeDescriptor(int fd) {
  Store& s = store();
  auto it = s.open.find(fd);
  if (it == s.open.end()) return false;
  const std::shared_ptr<OpenFile> file = std::move(it->second);
  s.open.erase(it);
  if (file.use_count() == 1 && file->access != Access::Path)
    touch(file->dir, file->name, file->wrote);
  return true;
}

OpenFile* openFileOf(int fd) {
  Store& s = store();
  auto it = s.open.find(fd);
  return it == s.open.end() ? nullptr : it->second.get();
}

bool mayAccess(const Node& node, unsigned want) {
  const unsigned user = store().user;
  if (user == 0) return true;
  const unsigned bits = node.owner == user   ? (node.mode >> 6) & 7
                        : node.group == user ? (node.mode >> 3) & 7
                                             : node.mode & 7;
  return (bits & want) == want;
}

std::shared_ptr<Node> resolve(const std::string& path, int* error, std::shared_ptr<Node>* dirOut,
                              std::string* nameOut) {
  Store& s = store();
  std::shared_ptr<Node> dir = path.starts_with('/') ? s.root : s.current;
  std::vector<std::string> todo;
  pushComponents(path, todo);
  int links = 0;
  std::shared_ptr<Node> at = dir;
  std::string lastName;
  while (!todo.empty()) {
    std::string name = std::move(todo.back());
    todo.pop_back();
    if (!mayAccess(*dir, 1)) {
      *error = EACCES;
      return nullptr;
    }
    if (name == ".") {
      at = dir;
      continue;
    }
    if (name == "..") {
      dir = dir->parent.lock();
      at = dir;
      continue;
    }
    auto it = dir->entries.find(name);
    if (it == dir->entries.end()) {
      *error = ENOENT;
      if (todo.empty()) {
        if (dirOut) *dirOut = dir;
        if (nameOut) *nameOut = name;
      }
      return nullptr;
    }
    at = it->second;
    lastName = name;
    if (at->kind == FileKind::Link) {
      if (++links > kMaxLinks) {
        *error = ELOOP;
        return nullptr;
      }
      if (at->bytes.starts_with('/')) dir = s.root;
      pushComponents(at->bytes, todo);
      at = dir;
      continue;
    }
    if (todo.empty()) {
      if (dirOut) *dirOut = dir;
      if (nameOut) *nameOut = name;
      return at;
    }
    if (at->kind != FileKind::Directory) {
      *error = ENOTDIR;
      return nullptr;
    }
    dir = at;
  }
  if (dirOut) *dirOut = at->parent.lock();
  if (nameOut) *nameOut = ".";
  return at;
}

void touch(const std::shared_ptr<Node>& dir, const std::string& name, bool written) {
  if (!dir) return;
  (written ? dir->touched.written : dir->touched.read).push_back(name);
}

void reset() {
  Store& s = store();
  s.open.clear();
  s.nextFd = kFirstMemoryFd;
  s.root = makeNode(FileKind::Directory, 0755);
  s.root->parent = s.root;
  s.current = s.root;
}

void setUser(unsigned user) { store().user = user; }

void makeDirectories(const std::string& path, unsigned mode) {
  Store& s = store();
  std::shared_ptr<Node> dir = path.starts_with('/') ? s.root : s.current;
  std::vector<std::string> todo;
  pushComponents(path, todo);
  while (!todo.empty()) {
    std::string name = std::move(todo.back());
    todo.pop_back();
    std::shared_ptr<Node>& entry = dir->entries[name];
    if (!entry) {
      entry = makeNode(FileKind::Directory, 0);
      entry->mode = mode & 07777;
      entry->parent = dir;
    }
    if (entry->kind != FileKind::Directory) throw std::runtime_error("not a directory: " + path);
    dir = entry;
  }
}

void setCurrent(const std::string& path) {
  std::shared_ptr<Node> node = mustResolve(path);
  if (node->kind != FileKind::Directory) throw std::runtime_error("not a directory: " + path);
  store().current = node;
}

void putFile(const std::string& path, const std::string& bytes, unsigned mode,
             std::optional<unsigned> owner) {
  std::shared_ptr<Node> node = makeNode(FileKind::Regular, 0);
  node->mode = mode & 07777;
  node->bytes = bytes;
  if (owner) node->owner = node->group = *owner;
  place(path, std::move(node));
}

void putLink(const std::string& path, const std::string& target, std::optional<unsigned> owner) {
  std::shared_ptr<Node> node = makeNode(FileKind::Link, 0);
  node->mode = 0777;
  node->bytes = target;
  if (owner) node->owner = node->group = *owner;
  place(path, std::move(node));
}

void putPipe(const std::string& path, std::optional<std::string> coming, unsigned mode,
             std::optional<unsigned> owner) {
  std::shared_ptr<Node> node = makeNode(FileKind::Pipe, 0);
  node->mode = mode & 07777;
  node->writer = coming.has_value();
  node->bytes = coming.value_or("");
  if (owner) node->owner = node->group = *owner;
  place(path, std::move(node));
}

void putDevice(const std::string& path, std::optional<unsigned> owner) {
  std::shared_ptr<Node> node = makeNode(FileKind::Device, 0);
  node->mode = 0666;
  node->owner = node->group = owner.value_or(0);
  place(path, std::move(node));
}

void setMode(const std::string& path, unsigned mode, std::optional<unsigned> owner,
             std::optional<unsigned> group) {
  std::shared_ptr<Node> node = mustResolve(path);
  node->mode = mode & 07777;
  if (owner) node->owner = node->group = *owner;
  if (group) node->group = *group;
}

std::optional<std::string> contents(const std::string& path) {
  int error = 0;
  const unsigned user = store().user;
  store().user = 0;
  std::shared_ptr<Node> node = resolve(path, &error);
  store().user = user;
  if (!node || node->kind != FileKind::Regular) return std::nullopt;
  return node->bytes;
}

std::vector<std::string> names(const std::string& path) {
  std::vector<std::string> found;
  for (const auto& [name, node] : mustResolve(path)->entries) found.push_back(name);
  return found;
}

int openDescriptors() { return static_cast<int>(store().open.size()); }

bool isOpen(const std::string& path) {
  int error = 0;
  std::shared_ptr<Node> node = resolve(path, &error);
  if (!node) return false;
  for (const auto& [fd, file] : store().open)
    if (file->node == node) return true;
  return false;
}

Touched takeTouched(const std::string& path) {
  std::shared_ptr<Node> dir = mustResolve(path);
  Touched touched = std::move(dir->touched);
  dir->touched = {};
  return touched;
}

}  // namespace vox::memory_host
