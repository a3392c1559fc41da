// The part that every console shares: output goes to a screen model, which
// decides every line break, and is then shown by the host's flush().
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/screen.h"

namespace vox {

/// A console drawing on a screen model; hosts show the model in flush().
class ModelConsole : public Console {
 public:
  /// Not copyable: a copy's screen_ would still name the original's model.
  ModelConsole(const ModelConsole&) = delete;
  ModelConsole& operator=(const ModelConsole&) = delete;

  void setColor(int color) override { screen_.setColor(color); }
  void setColorContent(bool on) override { screen_.setColorContent(on); }
  void clearScreen() override {
    screen_.clear();
    flush();
  }
  void write(std::string_view text) override {
    screen_.write(text);
    flush();
  }
  void writeLine(std::string_view text) override {
    screen_.writeLine(text);
    flush();
  }
  void writeZoned(std::string_view text) override {
    screen_.writeZoned(text);
    flush();
  }

 protected:
  /// A console on a model of its own.
  ModelConsole() : screen_(own_) {}
  /// A console on `screen`, which outlives it.
  explicit ModelConsole(Screen& screen) : screen_(screen) {}
  /// Show what changed in the model since the last flush.
  virtual void flush() {}

 private:
  Screen own_;

 protected:
  /// The model in use: its own or the one given.
  Screen& screen_;
};

}  // namespace vox
