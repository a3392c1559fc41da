// Extended attributes and POSIX ACLs for tests, through the host's calls
// alone (no ACL tools needed).
#pragma once

#include <sys/xattr.h>

#include <cstdint>
#include <string>

namespace voxtest {

/// A POSIX access ACL as the host keeps it in system.posix_acl_access:
/// owner rw, user `user` rw, owning group r, mask rw, others nothing.
inline std::string aclGranting(std::uint32_t user) {
  std::string acl;
  auto put = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // the format's version
  const std::uint32_t none = 0xFFFFFFFF;
  // Tag, permissions, id: user_obj, user, group_obj, mask, other.
  const std::uint32_t entries[][3] = {
      {0x01, 6, none}, {0x02, 6, user}, {0x04, 4, none}, {0x10, 6, none}, {0x20, 0, none}};
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
  }
  return acl;
}

/// Give `path` the attribute user.board "main" and the ACL of aclGranting
/// for `user`; false (errno set) where the file system keeps neither.
inline bool giveAttributes(const std::string& path, std::uint32_t user) {
  const std::string acl = aclGranting(user);
  return ::setxattr(path.c_str(), "user.board", "main", 4, 0) == 0 &&
         ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
}

/// The value of attribute `name` of `path`, or "<none>".
inline std::string attribute(const std::string& path, const char* name) {
  char value[256];
  ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(n));
}

}  // namespace voxtest
