/*
 * Carries out one key at a time on a line of text and reports whether to ring the bell, accept the
 * line or stop. apply() is the way in: its first switch returns for keys that leave the insert
 * mode alone, and the rest go on to the second. Characters, Tab's spaces and Right at the end all
 * go through type(), which refuses to grow a full line. The cursor stays between 0 and the line's
 * length, as the indexing and erasing require.
 */
#include "console/line_editor.h"

#include <algorithm>

namespace vox {

namespace {

bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

EditResult LineEditor::apply(const Key& key) {
  EditResult result;
  switch (key.code) {
    case KeyCode::Char:
      return type(key.ch);
    case KeyCode::Unmappable:
    case KeyCode::AltKey:  // refused; the line and the mode stay
      result.bell = true;
      return result;
    case KeyCode::Ignored:
      return result;
    // The keys that keep the mode.
    case KeyCode::Backspace:
      backspace();
      return result;
    case KeyCode::Del:
      deleteUnderCursor();
      return result;
    case KeyCode::Tab:
      // From cursor 3 this is 5 spaces; on a tab stop, such as 8, it is a full 8, never 0.
      return typeSpaces(8 - cursor_ % 8);
    case KeyCode::Ins:
      insert_ = !insert_;
      return result;
    default:
      break;
  }
  // Up and Down get here too, so they end insert mode though they only ring the bell.
  insert_ = false;
  switch (key.code) {
    case KeyCode::Enter:
      result.accepted = true;
      break;
    case KeyCode::Break:
      result.broke = true;
      break;
    case KeyCode::Left:
      left();
      break;
    case KeyCode::Right:
      result = right();
      break;
    case KeyCode::Home:
      cursor_ = 0;
      break;
    case KeyCode::End:
      cursor_ = line_.size();
      break;
    case KeyCode::CtrlLeft:
      wordLeft();
      break;
    case KeyCode::CtrlRight:
      wordRight();
      break;
    case KeyCode::CtrlEnd:
      line_.erase(cursor_);
      break;
    case KeyCode::Esc:
      line_.clear();
      cursor_ = 0;
      break;
    case KeyCode::Up:
    case KeyCode::Down:
      result.bell = true;
      break;
    default:
      break;
  }
  return result;
}

EditResult LineEditor::type(unsigned char ch) {
  EditResult result;
  // At the end there is no character to replace, so overwrite mode appends there too.
  bool grows = insert_ || cursor_ == line_.size();
  if (grows && line_.size() >= kLimit) {
    result.bell = true;
    return result;
  }
  if (grows)
    line_.insert(cursor_, 1, static_cast<char>(ch));
  else
    line_[cursor_] = static_cast<char>(ch);
  ++cursor_;
  return result;
}

EditResult LineEditor::typeSpaces(size_t count) {
  // The whole run of spaces goes in, or none of it.
  size_t overwritten = insert_ ? 0 : std::min(count, line_.size() - cursor_);
  EditResult result;
  // Checked before the first space, since type() alone would stop partway. At the end of 250
  // characters, 250 + 6 - 0 = 256 is refused.
  if (line_.size() + count - overwritten > kLimit) {
    result.bell = true;
    return result;
  }
  for (size_t i = 0; i < count; ++i) type(' ');
  return result;
}

EditResult LineEditor::right() {
  if (cursor_ < line_.size()) {
    ++cursor_;
    return EditResult{};
  }
  return type(' ');
}

void LineEditor::left() {
  if (cursor_ > 0) --cursor_;
}

// Looks at the character before the cursor: in "ab, cd" from 4 it skips the gap to 2, then the
// word to 0.
void LineEditor::wordLeft() {
  while (cursor_ > 0 && !isWordChar(line_[cursor_ - 1])) --cursor_;
  while (cursor_ > 0 && isWordChar(line_[cursor_ - 1])) --cursor_;
}

void LineEditor::wordRight() {
  // Past the rest of this word, then past the gap to the next one; with no
  // word after it the cursor ends at the end of the line.
  while (cursor_ < line_.size() && isWordChar(line_[cursor_])) ++cursor_;
  while (cursor_ < line_.size() && !isWordChar(line_[cursor_])) ++cursor_;
}

void LineEditor::backspace() {
  if (cursor_ == 0) {
    deleteUnderCursor();
    return;
  }
  --cursor_;
  line_.erase(cursor_, 1);
}

void LineEditor::deleteUnderCursor() {
  if (cursor_ < line_.size()) line_.erase(cursor_, 1);
}

}  // namespace vox
