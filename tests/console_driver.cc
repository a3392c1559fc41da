// A small program on the console alone, for the terminal tests: a title,
// optionally a colour chart, then lines read at "> " and echoed back in
// brackets until "quit". Ctrl-C and the end of input stop it as they stop
// the program; its exit status is the stop's status.
#include <cstring>
#include <string>

#include "base/failure.h"
#include "console/console.h"

int main(int argc, char** argv) {
  bool chart = argc > 1 && std::strcmp(argv[1], "colors") == 0;
  int status = 0;
  {
    std::unique_ptr<vox::Console> console = vox::openConsole();
    try {
      console->clearScreen();
      console->setColor(11);
      console->writeLine("\xC5\xC5 console driver \xC5\xC5");
      if (chart) {
        for (int c = 0; c < 32; ++c) {
          console->setColor(c);
          console->writeZoned("colour " + std::to_string(c));
        }
        console->setColor(7);
        console->writeLine("");
      }
      for (;;) {
        console->setColor(15);
        std::string line = console->readLine("> ");
        console->setColor(10);
        console->writeLine("[" + line + "] " + std::to_string(line.size()));
        if (line == "quit") break;
      }
      console->setColor(7);
    } catch (const vox::ProgramStop& stop) {
      status = stop.status;
    }
  }
  return status;
}
