// DOS file names: the short-name form and the host path of arbitrary
// names, with drive C mapped to a small scratch tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "files/file_name.h"
#include "fuzz_support.h"

using voxfuzz::check;
using voxfuzz::checkCode;

namespace {

/// The drive root: WC/SURVEY.ANS, Data/Mixed.Lst, OUT/ and a file "FILE".
const std::string& driveRoot() {
  static const std::string root = [] {
    std::string r = voxfuzz::scratchDir() + "/drive";
    std::filesystem::create_directories(r + "/WC");
    std::filesystem::create_directories(r + "/Data");
    std::filesystem::create_directories(r + "/OUT");
    voxfuzz::writeFile(r + "/WC/SURVEY.ANS", "");
    voxfuzz::writeFile(r + "/Data/Mixed.Lst", "");
    voxfuzz::writeFile(r + "/FILE", "");
    ::setenv("VOXTALLY_DRIVE_C", r.c_str(), 1);
    ::unsetenv("VOXTALLY_DRIVE_D");
    ::unsetenv("VOXTALLY_DRIVE_d");
    return r;
  }();
  return root;
}

/// True when the host path, taken apart lexically, stays inside `root`.
bool staysInside(const std::string& path, const std::string& root) {
  std::filesystem::path rel = std::filesystem::path(path).lexically_relative(root);
  if (rel.empty()) return false;
  for (const auto& part : rel)
    if (part == "..") return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = driveRoot();
  std::string_view name(reinterpret_cast<const char*>(data), size);

  std::string normal;
  try {
    normal = vox::normalizeDosName(name);
  } catch (const vox::Failure& f) {
    checkCode(f.code(), {52, 64}, "normalizeDosName");
    return 0;
  }
  check(normal.size() <= vox::kMaxDosPath, "a normal name fits the path limit");
  try {
    check(vox::normalizeDosName(normal) == normal, "the short-name form is its own short form");
  } catch (const vox::Failure&) {
    check(false, "the short-name form is itself a good name");
  }

  std::string host;
  try {
    host = vox::hostPath(name);
  } catch (const vox::Failure& f) {
    checkCode(f.code(), {68, 76}, "hostPath of a good name");
    return 0;
  }
  check(!host.empty(), "a host path is never empty");
  // A name on drive C never reaches outside the directory it is mapped to.
  if (normal.size() >= 2 && normal[0] == 'C' && normal[1] == ':')
    check(staysInside(host, root), "a drive name stays inside its drive");
  return 0;
}
