#include "files/file_name.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "host/errors.h"
#include "host/file_system.h"
#include "host/process.h"

namespace vox {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

/// True for the bytes that no name may hold anywhere.
bool isBadNameByte(unsigned char c) {
  if (c < 32 || c == 127) return true;
  return kBadNameCharacters.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string badCharacterRule(unsigned char c) {
  if (c < 32 || c == 127) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("DOS names take no control characters (byte ") + kHex[c >> 4] +
           kHex[c & 15] + " here)";
  }
  return std::string("DOS names do not take the character ") + static_cast<char>(c);
}

namespace {

/// One component in short-name form, appended to `out`. "." and ".." stay
/// as they are; an empty component stays empty.
void normalizeComponent(std::string_view name, std::string& out) {
  if (name.empty() || name == "." || name == "..") {
    out += name;
    return;
  }
  if (name[0] == '.')
    refuse(ErrorCode::BadFileName,
           "A part of a DOS name does not begin with a dot: " + std::string(name));
  std::size_t dot = name.find('.');
  std::string_view base = name, ext;
  if (dot != std::string_view::npos) {
    if (name.find('.', dot + 1) != std::string_view::npos)
      refuse(ErrorCode::BadFileName,
             "A part of a DOS name holds at most one dot: " + std::string(name));
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  } else if (name.size() > 8) {
    ext = name.substr(8);
  }
  // A base over eight characters is cut like the extension is: the host
  // file system keeps only the short form.
  if (base.size() > 8) base = base.substr(0, 8);
  if (ext.size() > 3) ext = ext.substr(0, 3);
  for (char c : base) out += upper(c);
  if (!ext.empty()) {
    out += '.';
    for (char c : ext) out += upper(c);
  }
}

bool caseEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string joinPath(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path = dir;
  const char separator = pathSeparator();
  if (path.back() != separator && path.back() != '/') path += separator;
  path += name;
  return path;
}

bool isDirectory(const std::string& path) {
  FileInfo info;
  return describePath(path, &info) == 0 && info.isDirectory();
}

/// The host entry of `dir` that the capital name `name` (code page 437)
/// stands for: the entry spelled as its UTF-8 form when there is one, else
/// an entry whose name, decoded from UTF-8, equals it ignoring ASCII case.
/// When several entries differ only in case and none is exact, the first in
/// byte order is taken, so the choice never depends on the order of the
/// directory. With `wantDir` only directories count.
std::optional<std::string> findEntry(const std::string& dir, const std::string& name,
                                     bool wantDir) {
  const std::string exact = toUtf8(name);
  FileInfo info;
  const int error = describePath(joinPath(dir, exact), &info);
  if (error == 0) {
    if (!wantDir || info.isDirectory()) return exact;
  } else if (error != ENOENT && error != ENOTDIR) {
    // It may well exist but cannot be looked at (no search permission, a
    // loop of links); opening it reports why.
    return exact;
  }
  const std::optional<std::vector<std::string>> entries = listDirectory(dir);
  if (!entries) return std::nullopt;
  std::optional<std::string> best;
  for (std::string_view entry : *entries) {
    // An entry that is not UTF-8, or holds a character the code page lacks,
    // decodes with a "?" that no name holds.
    if (entry == exact || !caseEqual(fromUtf8(entry), name)) continue;
    if (best && entry >= *best) continue;
    if (wantDir && !isDirectory(joinPath(dir, entry))) continue;
    best = std::string(entry);
  }
  return best;
}

}  // namespace

const char* driveMapping(char letter) {
  char var[] = "VOXTALLY_DRIVE_X";
  var[sizeof var - 2] = upper(letter);
  const char* value = environmentValue(var);
  if (!value || !*value) {
    var[sizeof var - 2] = static_cast<char>(upper(letter) - 'A' + 'a');
    value = environmentValue(var);
  }
  return value && *value ? value : nullptr;
}

namespace {

/// Why a name on drive `letter`, which no variable maps, cannot be reached.
std::string unmappedDriveReason(char letter) {
  const std::string d(1, upper(letter));
  const std::string variable = "VOXTALLY_DRIVE_" + d;
  // Set but empty, as from an unset shell variable in a crontab line.
  return "Drive " + d + ": is not mapped: " + variable +
         (environmentValue(variable.c_str()) ? " is empty" : " is not set");
}

}  // namespace

std::string normalizeDosName(std::string_view dosName) {
  if (dosName.empty()) fail(ErrorCode::BadFileNameOrNumber);
  for (std::size_t i = 0; i < dosName.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(dosName[i]);
    if (isBadNameByte(c)) refuse(ErrorCode::BadFileName, badCharacterRule(c));
    if (c == ':' && !(i == 1 && isAsciiLetter(dosName[0])))
      refuse(ErrorCode::BadFileName, "A : stands in a DOS name only after its drive letter (C:)");
  }
  std::string out;
  std::string_view rest = dosName;
  if (rest.size() >= 2 && rest[1] == ':') {
    out += upper(rest[0]);
    out += ':';
    rest.remove_prefix(2);
  }
  for (;;) {
    std::size_t sep = rest.find('\\');
    normalizeComponent(rest.substr(0, sep), out);
    if (sep == std::string_view::npos) break;
    out += '\\';
    rest.remove_prefix(sep + 1);
  }
  if (out.size() > kMaxDosPath)
    refuse(ErrorCode::BadFileName, "A DOS path has at most " + std::to_string(kMaxDosPath) +
                                       " characters; this one has " + std::to_string(out.size()));
  return out;
}

std::string hostPath(std::string_view dosName) {
  const std::string name = normalizeDosName(dosName);
  std::string_view rest = name;
  std::string root;       // host directory the name starts from; "" is the current one
  bool anchored = false;  // ".." may not climb above `root`
  if (rest.size() >= 2 && rest[1] == ':') {
    bool backslash = rest.size() > 2 && rest[2] == '\\';
    const char* mapped = driveMapping(rest[0]);
    // Unmapped, a drive is the host's own where the host has drives.
    if (!mapped) mapped = hostDrive(rest[0]);
    if (!mapped)
      refuse(backslash ? ErrorCode::PathNotFound : ErrorCode::DeviceUnavailable,
             unmappedDriveReason(rest[0]));
    root = mapped;
    FileInfo info;
    if (int error = describePath(root, &info)) failHost(ErrorCode::PathNotFound, error, root);
    if (!info.isDirectory()) failHost(ErrorCode::PathNotFound, ENOTDIR, root);
    anchored = true;
    rest.remove_prefix(backslash ? 3 : 2);
  } else if (!rest.empty() && rest[0] == '\\') {
    root = std::string(1, pathSeparator());
    anchored = true;
    rest.remove_prefix(1);
  }

  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    std::size_t sep = rest.find('\\');
    parts.push_back(rest.substr(0, sep));
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
    if (rest.empty()) parts.push_back({});  // a trailing "\": the directory itself
  }

  // The path is built as a list of host components so that ".." undoes the
  // step before it instead of following links back out.
  std::vector<std::string> steps;
  int climbed = 0;  // leading ".." of a name relative to the current directory
  auto current = [&] {
    std::string path = root;
    for (int i = 0; i < climbed; ++i) path = joinPath(path, "..");
    for (const std::string& s : steps) path = joinPath(path, s);
    return path;
  };

  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    bool last = i + 1 == parts.size();
    if (part.empty()) {
      if (last) break;
      fail(ErrorCode::PathNotFound);  // "\\" in the middle names no directory
    }
    if (part == ".") continue;
    if (part == "..") {
      if (!steps.empty()) {
        steps.pop_back();
      } else if (anchored) {
        fail(ErrorCode::PathNotFound);
      } else {
        ++climbed;
        if (!isDirectory(current())) failHost(ErrorCode::PathNotFound, ENOENT, current());
      }
      continue;
    }
    std::string want(part);
    std::string dir = current();
    std::optional<std::string> found = findEntry(dir, want, !last);
    if (!last) {
      if (!found) {
        // As the host would have said it: an entry that is no directory, or
        // the directory that is not there.
        if (std::optional<std::string> entry = findEntry(dir, want, false))
          failHost(ErrorCode::PathNotFound, ENOTDIR, joinPath(dir, *entry));
        failHost(ErrorCode::PathNotFound, ENOENT, joinPath(dir, toUtf8(want)));
      }
      steps.push_back(*found);
    } else {
      steps.push_back(found ? *found : toUtf8(want));
    }
  }
  std::string path = current();
  return path.empty() ? "." : path;
}

}  // namespace vox
