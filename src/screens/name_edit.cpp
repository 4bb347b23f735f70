// Editing of one name edit's characters.
#include "screens/name_edit.h"

#include <algorithm>

#include "screens/name_text.h"

namespace tessel {

std::string NameEdit::Cp932() const {
  std::string joined;
  for (const std::string& character : text_) joined += character;
  return joined;
}

void NameEdit::SetCp932(std::string_view cp932) {
  text_ = SplitCp932Characters(cp932);
  // The caret goes after the last character and the view scrolls back to the first; the dialog
  // later scrolls it to keep the caret in view.
  caret_ = text_.size();
  first_shown = 0;
  ClearComposition();
}

// Clamped to the text: for example, 10 on a 4-character text gives 4.
void NameEdit::SetCaret(size_t caret) { caret_ = std::min(caret, text_.size()); }

void NameEdit::Insert(const Characters& characters) {
  // Characters are inserted at the caret and the caret moves past them: "AB|C" with two inserted
  // gives a caret of 4.
  text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(caret_), characters.begin(), characters.end());
  caret_ += characters.size();
}

bool NameEdit::DeleteBefore() {
  if (caret_ == 0) return false;
  // The caret steps back first, so the erase removes the character that was before it.
  --caret_;
  text_.erase(text_.begin() + static_cast<std::ptrdiff_t>(caret_));
  return true;
}

bool NameEdit::DeleteAfter() {
  if (caret_ >= text_.size()) return false;
  // The caret does not move; the character after it is removed.
  text_.erase(text_.begin() + static_cast<std::ptrdiff_t>(caret_));
  return true;
}

bool NameEdit::MoveLeft() {
  if (caret_ == 0) return false;
  --caret_;
  return true;
}

bool NameEdit::MoveRight() {
  if (caret_ >= text_.size()) return false;
  ++caret_;
  return true;
}

bool NameEdit::MoveHome() {
  const bool moved = caret_ != 0;
  caret_ = 0;
  return moved;
}

bool NameEdit::MoveEnd() {
  const bool moved = caret_ != text_.size();
  caret_ = text_.size();
  return moved;
}

void NameEdit::SetComposition(Characters characters, size_t cursor) {
  composition_ = std::move(characters);
  composition_cursor_ = std::min(cursor, composition_.size());
}

NameEdit::Characters NameEdit::Shown() const {
  Characters shown = text_;
  // The composition is not part of text_; it is only spliced in at the caret for drawing, so
  // clearing it leaves the text as it was.
  shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(caret_), composition_.begin(), composition_.end());
  return shown;
}

}  // namespace tessel
