// The walk from held directories over the tree in memory: the same steps
// as on a POSIX host, each component looked up in the directory held, links
// judged by the rule for protected links where the host judges them (not
// on Windows, which follows every link). There is no /proc. Paths are the
// host's; the walk goes by their tree form (host/memory_passthrough.h) and
// names what it reached in the host's form again.
#include <cerrno>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "host/current_directory.h"
#include "host/link_rule.h"
#include "host/memory_passthrough.h"
#include "host/memory_store.h"
#include "host/path_steps.h"
#include "host/walk.h"

namespace vox {

using memory_host::Access;
using memory_host::Node;
using memory_host::OpenFile;

namespace {

/// A descriptor that holds `node` without reading or writing it.
Descriptor hold(std::shared_ptr<Node> node) {
  auto open = std::make_shared<OpenFile>();
  open->node = std::move(node);
  return Descriptor(memory_host::addDescriptor(std::move(open)));
}

/// The node that the memory descriptor `fd` holds.
std::shared_ptr<Node> nodeOf(const Descriptor& fd) {
  OpenFile* open = memory_host::openFileOf(fd.get());
  return open ? open->node : nullptr;
}

}  // namespace

bool isSharedDir(const FileInfo& info) {
  return memory_host::hostJudgesLinks() && (info.mode & kStickyBit) && (info.mode & kOthersWrite);
}

unsigned effectiveUser() { return memory_host::store().user; }

WalkedPath walkPath(const std::string& hostPath, FileStep step) {
  using memory_host::hostText;
  memory_host::Store& s = memory_host::store();
  const std::string path = memory_host::treePath(hostPath);
  WalkedPath end;
  const bool absolute = path.starts_with('/');
  std::string done = absolute ? "/" : "";
  std::shared_ptr<Node> dir = absolute ? s.root : s.current;
  std::vector<std::string> todo;
  pushComponents(path, todo);
  int links = 0;
  auto missingDirectory = [&](int err, const std::string& at) {
    if (err == ENOENT || err == ENOTDIR) failHost(ErrorCode::PathNotFound, err, hostText(at));
    failFor(err, step, hostText(at));
  };
  while (!todo.empty()) {
    std::string name = std::move(todo.back());
    todo.pop_back();
    const bool last = todo.empty();
    if (name == "." || name == "..") {
      if (name == "..") {
        if (!memory_host::mayAccess(*dir, 1)) failFor(EACCES, step, hostText(joinPath(done, "..")));
        dir = dir->parent.lock();
        if (!memory_host::isTopOfTree(done)) done = parentOf(done);
      }
      if (!last) continue;
      name = ".";
    }
    const std::string next = joinPath(done, name);
    if (!memory_host::mayAccess(*dir, 1)) failFor(EACCES, step, hostText(next));
    std::shared_ptr<Node> here;
    if (name == ".") {
      here = dir;
    } else {
      auto it = dir->entries.find(name);
      if (it != dir->entries.end()) here = it->second;
    }
    if (!here) {
      if (last) {
        end.dir = hold(dir);
        end.dirInfo = memory_host::infoOf(*dir);
        end.name = name;
        end.path = hostText(next);
        return end;
      }
      missingDirectory(ENOENT, next);
    }
    if (here->kind == FileKind::Link) {
      if (++links > kMaxLinks) failFor(ELOOP, step, hostText(next));
      if (memory_host::hostJudgesLinks() &&
          !linkMayBeFollowed(here->owner, dir->mode, dir->owner, s.user))
        refuse(ErrorCode::PathFileAccessError,
               fromUtf8(absolutePath(hostText(next))) +
                   " is another user's link in a shared directory: not followed");
      const std::string target = memory_host::treePath(here->bytes);
      if (target.empty()) failFor(ENOENT, step, hostText(next));
      if (target.starts_with('/')) {
        dir = s.root;
        done = "/";
      }
      pushComponents(target, todo);
      if (todo.empty()) todo.push_back(".");
      continue;
    }
    if (here->kind == FileKind::Directory && !last) {
      dir = here;
      done = next;
      continue;
    }
    if (!last) missingDirectory(ENOTDIR, next);
    end.dir = hold(dir);
    end.dirInfo = memory_host::infoOf(*dir);
    end.name = name;
    end.path = hostText(next);
    end.exists = true;
    end.info = memory_host::infoOf(*here);
    end.object = hold(here);
    return end;
  }
  // Only "." and ".." (or nothing): the directory itself.
  end.path = done.empty() ? "." : hostText(done);
  end.name = ".";
  end.exists = true;
  end.info = memory_host::infoOf(*dir);
  end.dirInfo = end.info;
  end.object = hold(dir);
  end.dir = hold(dir);
  return end;
}

Descriptor openWalked(const WalkedPath& walked, OpenAccess access, FileStep step) {
  std::shared_ptr<Node> dir = nodeOf(walked.dir);
  if (!dir) failFor(EBADF, step, walked.path);
  std::shared_ptr<Node> node;
  if (walked.name == ".") {
    node = dir;
  } else {
    auto it = dir->entries.find(walked.name);
    if (it == dir->entries.end()) failFor(ENOENT, step, walked.path);
    node = it->second;
  }
  if (node->kind == FileKind::Link) failFor(ELOOP, step, walked.path);
  if (node->kind == FileKind::Directory && access != OpenAccess::Read)
    failFor(EISDIR, step, walked.path);
  const unsigned want = access == OpenAccess::Read ? 4 : access == OpenAccess::Write ? 2 : 6;
  if (!memory_host::mayAccess(*node, want)) failFor(EACCES, step, walked.path);
  // Nobody reads a pipe in memory: opened only for writing, it has no reader.
  if (node->kind == FileKind::Pipe && access == OpenAccess::Write)
    failFor(ENXIO, step, walked.path);
  if (memory_host::infoOf(*node).id != walked.info.id)
    refuse(ErrorCode::PathFileAccessError,
           fromUtf8(absolutePath(walked.path)) + " was replaced while it was opened");
  auto open = std::make_shared<OpenFile>();
  open->node = node;
  open->dir = dir;
  open->name = walked.name;
  open->access = access == OpenAccess::Read    ? Access::Read
                 : access == OpenAccess::Write ? Access::Write
                                               : Access::ReadWrite;
  open->wrote = access != OpenAccess::Read;
  return Descriptor(memory_host::addDescriptor(std::move(open)));
}

}  // namespace vox
