// voxtally: questionnaire statistics for bulletin-board sysops.
#include <cstdio>

#include "base/cp437.h"
#include "base/failure.h"
#include "console/console.h"
#include "console/terminal.h"
#include "driver/command_tail.h"
#include "driver/diagnostics.h"
#include "driver/long_options.h"
#include "driver/run.h"
#include "host/process.h"
#include "host/streams.h"

int main(int argc, char** argv) {
  // A write past a file size limit fails as a full disk would, and a
  // standard stream whose reader has gone loses the rest of its lines.
  vox::prepareProcess();
  // The words in UTF-8 on every host.
  std::vector<std::string> words = vox::commandLineWords(argc, argv);
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  vox::Arguments args = vox::splitArguments(static_cast<int>(words.size()), pointers.data());
  if (!args.error.empty()) {
    // Before the console is opened: the terminal and every file stay as
    // they are.
    std::fputs(("voxtally: " + args.error + "\n").c_str(), stderr);
    return vox::kExitUsage;
  }
  if (args.alone != nullptr) {
    // --help and --version print and stop before the console is opened:
    // the terminal and VOXTALLY.CFG stay as they are.
    std::string text = vox::standAloneText(*args.alone);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fputs("voxtally: cannot write to standard output\n", stderr);
      return 1;
    }
    return 0;
  }
  // On the screen's own terminal the screen's message is all there is.
  if (vox::wantInteractive(vox::kStandardInput, vox::kStandardOutput) &&
      vox::sameTerminal(vox::kStandardOutput, vox::kStandardError))
    vox::diagnostics() = vox::Diagnostics(-1);
  for (const std::string& warning : args.warnings) vox::diagnostics().warning(warning);
  std::unique_ptr<vox::Console> console = vox::openConsole();
  // The arguments are the host's UTF-8; the program works in code page 437,
  // as it does with typed input.
  int status =
      vox::runProgram(*console, vox::fromUtf8(vox::joinArguments(args.words)), args.values);
  console.reset();  // puts the terminal back as it was
  return status;
}
