// The process on a Windows host.
#include <fcntl.h>
#include <io.h>

#include <cstdlib>
#include <map>
#include <string>

#include "host/handles_windows.h"

// After <windows.h>, which it needs.
#include <shellapi.h>

#include "host/process.h"
#include "host/streams.h"

namespace vox {

const char* environmentValue(const char* name) {
  // The environment in UTF-8, as read once for each name: the texts stay
  // where they are for the whole run, as getenv's do.
  static std::map<std::string, std::string> values;
  auto found = values.find(name);
  if (found == values.end()) {
    const wchar_t* wide = ::_wgetenv(wideOf(name).c_str());
    if (wide == nullptr) return nullptr;
    found = values.emplace(name, utf8Of(wide)).first;
  }
  return found->second.c_str();
}

std::vector<std::string> commandLineWords(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) words.push_back(utf8Of(wide[i]));
  ::LocalFree(wide);
  return words;
}

const char* hostDrive(char letter) {
  static char roots[26][4];
  char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  if (upper < 'A' || upper > 'Z') return nullptr;
  char* root = roots[upper - 'A'];
  root[0] = upper;
  root[1] = ':';
  root[2] = '\\';
  root[3] = '\0';
  return root;
}

char pathSeparator() { return '\\'; }

void prepareProcess() {
  // The standard streams in binary: no line end changed, no end at a
  // Ctrl-Z, the program's own rules byte for byte.
  for (int fd : {kStandardInput, kStandardOutput, kStandardError}) ::_setmode(fd, _O_BINARY);
  // A drive with no medium fails as not ready instead of asking in a box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace vox
