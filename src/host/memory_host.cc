// The tree in memory, its descriptors and what tests do with it.
#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "host/memory_passthrough.h"
#include "host/memory_store.h"
#include "host/path_steps.h"

namespace vox::memory_host {

namespace {

/// The volume number of every file in memory.
constexpr std::uint64_t kVolume = 0x6D656D;

/// A new node of `s` of `kind` with `mode` (less a umask of 022), owned by its user.
std::shared_ptr<Node> newNode(Store& s, FileKind kind, unsigned mode) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->index = s.nextIndex++;
  node->owner = s.user;
  node->group = s.user;
  // 0666 becomes 0644 and 01777 becomes 01755, so a caller that needs its exact mode sets
  // node->mode afterwards.
  node->mode = mode & ~022u & 07777;
  return node;
}

/// Make the directory at the tree path `path` and each one missing on the
/// way, with `mode`, owned by the user of `s`; the directory.
std::shared_ptr<Node> makeTreeDirectories(Store& s, const std::string& path, unsigned mode) {
  std::shared_ptr<Node> dir = path.starts_with('/') ? s.root : s.current;
  std::string done = path.starts_with('/') ? "/" : "";
  std::vector<std::string> todo;
  pushComponents(path, todo);
  while (!todo.empty()) {
    std::string name = std::move(todo.back());
    todo.pop_back();
    done = joinPath(done, name);
    // A missing name gets a null entry here, filled in below through the reference; an existing
    // directory keeps its mode and owner.
    std::shared_ptr<Node>& entry = dir->entries[name];
    if (!entry) {
      // The mode is assigned directly, past the umask in newNode, so a shared directory asked for
      // as 01777 stays writable by everybody.
      entry = newNode(s, FileKind::Directory, 0);
      entry->mode = mode & 07777;
      // A drive's root is its own parent, as "/" is.
      entry->parent = isTopOfTree(done) ? entry : dir;
    }
    if (entry->kind != FileKind::Directory) throw std::runtime_error("not a directory: " + path);
    dir = entry;
  }
  return dir;
}

/// `s` as a reset leaves it: no descriptor, an empty tree but for the
/// directory the host starts in, which is the current one.
void startOver(Store& s) {
  // Only the tree and the descriptors start afresh: the user and the next file index carry over,
  // so a file made after a reset has a new identity.
  s.open.clear();
  s.nextFd = kFirstMemoryFd;
  s.root = newNode(s, FileKind::Directory, 0755);
  s.root->parent = s.root;
  // The root stands in as current directory until the start directory exists; where that is "/",
  // the next call returns the root itself.
  s.current = s.root;
  s.current = makeTreeDirectories(s, startDirectory(), 0755);
}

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
  // The error is ignored because ENOENT on the last name is the usual case of a new file; what
  // counts is whether the walk reached a directory to hold it.
  resolve(path, &error, &dir, &name);
  if (!dir || name.empty()) throw std::runtime_error("no directory in memory for " + path);
  if (node->kind == FileKind::Directory) node->parent = dir;
  dir->entries[name] = std::move(node);
}

}  // namespace

// Made on first use and never destroyed. The set-up works on the Store it is handed, since calling
// store() or makeNode() from inside it would enter this initialisation again.
Store& store() {
  static Store* made = [] {
    auto* s = new Store;
    startOver(*s);
    return s;
  }();
  return *made;
}

std::shared_ptr<Node> makeNode(FileKind kind, unsigned mode) {
  return newNode(store(), kind, mode);
}

// The identity is the fixed volume and the node's index, so two names of one node compare as the
// same file.
FileInfo infoOf(const Node& node) {
  FileInfo info;
  info.id.volume = kVolume;
  info.id.index = node.index;
  info.kind = node.kind;
  info.owner = node.owner;
  info.group = node.group;
  info.mode = node.mode;
  return info;
}

// A closed descriptor's number is not given out again by this counter until a reset, so a stale
// number finds nothing instead of another file.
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
  // Taken out of the table before the entry is erased, so the open file outlives the erase and the
  // count below leaves the table's reference out.
  const std::shared_ptr<OpenFile> file = std::move(it->second);
  s.open.erase(it);
  // Duplicates share one OpenFile; a count of 1 means this was the last of them, so a file is
  // recorded once, however many descriptors it had.
  if (file.use_count() == 1 && file->access != Access::Path)
    touch(file->dir, file->name, file->wrote);
  return true;
}

// The pointer is borrowed from the table: it is null for an unknown number and must not be kept
// past the close of the file's last descriptor.
OpenFile* openFileOf(int fd) {
  Store& s = store();
  auto it = s.open.find(fd);
  return it == s.open.end() ? nullptr : it->second.get();
}

bool mayAccess(const Node& node, unsigned want) {
  const unsigned user = store().user;
  if (user == 0) return true;
  // The first class that matches decides alone, as in POSIX: with mode 0077 the owner gets nothing
  // although everybody else gets 7. For a group member, mode 0640 gives 4, so reading (4) passes
  // and writing (2) fails.
  const unsigned bits = node.owner == user   ? (node.mode >> 6) & 7
                        : node.group == user ? (node.mode >> 3) & 7
                                             : node.mode & 7;
  return (bits & want) == want;
}

// Walks the path one name at a time from the root or the current directory, following every link,
// the last name's too. When only the last name is missing it returns null with ENOENT but still
// fills dirOut and nameOut, which is how place() creates files: "/board/NEW" gives the directory
// /board and "NEW", while "/none/NEW" leaves both untouched.
std::shared_ptr<Node> resolve(const std::string& hostPath, int* error,
                              std::shared_ptr<Node>* dirOut, std::string* nameOut) {
  Store& s = store();
  const std::string path = treePath(hostPath);
  std::shared_ptr<Node> dir = path.starts_with('/') ? s.root : s.current;
  std::vector<std::string> todo;
  pushComponents(path, todo);
  // Counted over the whole walk, so two links that name each other end in ELOOP instead of looping
  // for ever.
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
      // Goes to the real parent of the directory reached, not back along the text: if /a links to
      // /b/c, "/a/.." is /b. A root is its own parent, so the walk stays there.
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
      const std::string target = treePath(at->bytes);
      // A relative target goes on from the directory holding the link, which dir still is.
      if (target.starts_with('/')) dir = s.root;
      // The target's names go on top of those still to do, so they are walked first and the rest
      // of the path follows from where they lead.
      pushComponents(target, todo);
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
  // Reached when the path has no names or its last step was "." or "..", so there is no entry name
  // to report.
  if (dirOut) *dirOut = at->parent.lock();
  if (nameOut) *nameOut = ".";
  return at;
}

void touch(const std::shared_ptr<Node>& dir, const std::string& name, bool written) {
  if (!dir) return;
  (written ? dir->touched.written : dir->touched.read).push_back(name);
}

void reset() { startOver(store()); }

void setUser(unsigned user) { store().user = user; }

void makeDirectories(const std::string& path, unsigned mode) {
  Store& s = store();
  makeTreeDirectories(s, treePath(path), mode);
}

void setCurrent(const std::string& path) {
  std::shared_ptr<Node> node = mustResolve(path);
  if (node->kind != FileKind::Directory) throw std::runtime_error("not a directory: " + path);
  store().current = node;
}

void putFile(const std::string& path, const std::string& bytes, unsigned mode,
             std::optional<unsigned> owner) {
  // A fresh node takes over the name, so a descriptor open on the former file keeps that file and
  // its bytes.
  std::shared_ptr<Node> node = makeNode(FileKind::Regular, 0);
  node->mode = mode & 07777;
  node->bytes = bytes;
  if (owner) node->owner = node->group = *owner;
  place(path, std::move(node));
}

void putLink(const std::string& path, const std::string& target, std::optional<unsigned> owner) {
  std::shared_ptr<Node> node = makeNode(FileKind::Link, 0);
  node->mode = 0777;
  // Kept as given and not looked up: a target may be missing, and resolve() turns it into the
  // tree's form when it follows the link.
  node->bytes = target;
  if (owner) node->owner = node->group = *owner;
  place(path, std::move(node));
}

void putPipe(const std::string& path, std::optional<std::string> coming, unsigned mode,
             std::optional<unsigned> owner) {
  std::shared_ptr<Node> node = makeNode(FileKind::Pipe, 0);
  node->mode = mode & 07777;
  // An empty string and no value differ: "" is a writer that sends nothing and ends, no value is a
  // pipe without a writer.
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
  // The owner's number becomes the group's first, then an explicit group replaces it: owner 5
  // alone gives 5 and 5, owner 5 with group 7 gives 5 and 7.
  if (owner) node->owner = node->group = *owner;
  if (group) node->group = *group;
}

std::optional<std::string> contents(const std::string& path) {
  int error = 0;
  const unsigned user = store().user;
  // The walk runs as root so that a test can read a file its simulated user may not reach; the
  // user is put back before returning.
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
  // Compares nodes, not names: a file replaced since it was opened no longer counts as open at
  // this path.
  for (const auto& [fd, file] : store().open)
    if (file->node == node) return true;
  return false;
}

// Nodes do not know their names, so each parent is searched for the entry holding the node, up to
// the root. From /board/data this collects "data", "board", joined in reverse below.
std::string currentTreePath() {
  Store& s = store();
  std::vector<std::string> names;
  for (std::shared_ptr<Node> node = s.current; node != s.root;) {
    std::shared_ptr<Node> up = node->parent.lock();
    // Without this step a drive's root would be searched for among its own entries, and be taken
    // for removed.
    if (up == node) up = s.root;  // a drive's root
    if (!up) return {};
    auto named = std::find_if(up->entries.begin(), up->entries.end(),
                              [&](const auto& entry) { return entry.second == node; });
    if (named == up->entries.end()) return {};  // removed
    names.push_back(named->first);
    node = up;
  }
  std::string path = "/";
  for (auto name = names.rbegin(); name != names.rend(); ++name) path = joinPath(path, *name);
  return path;
}

Touched takeTouched(const std::string& path) {
  std::shared_ptr<Node> dir = mustResolve(path);
  Touched touched = std::move(dir->touched);
  // A moved-from vector has no promised content, so the record is emptied explicitly for the next
  // call.
  dir->touched = {};
  return touched;
}

}  // namespace vox::memory_host
