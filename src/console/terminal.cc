#include "console/terminal.h"

namespace vox {

// Placeholder until the interactive host lands: everything is a transcript.
bool wantInteractive(int, int) { return false; }

std::unique_ptr<Console> openTerminalConsole(int inFd, int outFd, bool) {
  return openTranscriptConsole(inFd, outFd);
}

}  // namespace vox
