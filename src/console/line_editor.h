// The line editor of readLine: one line of at most 255 code page 437
// characters, a cursor (0 to the line's length) and the insert mode.
//
// A pure state machine fed with keys; it starts empty in overwrite mode.
// Printable keys replace the character under the cursor (overwrite) or push
// the rest right (insert); a key that would make the line longer than 255
// sounds the bell and changes nothing. Every editing key except Backspace,
// Del, Tab and Ins switches back to overwrite mode. Word moves see words as
// runs of A-Z, a-z and 0-9. Tab stops are every 8 positions from the start
// of the input.
#pragma once

#include <cstddef>
#include <string>

#include "console/keys.h"

namespace vox {

/// What one key did.
struct EditResult {
  bool bell = false;      ///< sound the bell
  bool accepted = false;  ///< Enter: the line is done
  bool broke = false;     ///< Ctrl-C: stop the program
};

/// The state of one readLine.
class LineEditor {
 public:
  static constexpr size_t kLimit = 255;  ///< most characters a line holds

  /// Carry out `key`.
  EditResult apply(const Key& key);

  /// The line so far.
  const std::string& line() const { return line_; }
  /// The cursor: the index of the character under it.
  size_t cursor() const { return cursor_; }
  /// True in insert mode, false in overwrite mode.
  bool insertMode() const { return insert_; }

 private:
  EditResult type(unsigned char ch);
  EditResult typeSpaces(size_t count);
  EditResult right();
  void left();
  void wordLeft();
  void wordRight();
  void backspace();
  void deleteUnderCursor();

  std::string line_;
  size_t cursor_ = 0;
  bool insert_ = false;
};

}  // namespace vox
