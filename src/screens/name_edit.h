// NameEdit: the text of one single-line edit of the name dialog as CP932 characters, with its caret,
// the input method's composition shown at the caret, and the first character in view.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class NameEdit {
 public:
  using Characters = std::vector<std::string>;  // CP932, one or two bytes each

  const Characters& Text() const { return text_; }
  size_t Length() const { return text_.size(); }
  std::string Cp932() const;
  // Replaces the text (CP932); the caret goes to its end and a composition is dropped.
  void SetCp932(std::string_view cp932);

  // Caret: the number of characters before it.
  size_t Caret() const { return caret_; }
  void SetCaret(size_t caret);
  void Insert(const Characters& characters);
  // Each returns whether the text or the caret changed.
  bool DeleteBefore();
  bool DeleteAfter();
  bool MoveLeft();
  bool MoveRight();
  bool MoveHome();
  bool MoveEnd();

  // The input method's composition (shown, not part of the text) and its cursor within it.
  const Characters& Composition() const { return composition_; }
  bool Composing() const { return !composition_.empty(); }
  void SetComposition(Characters characters, size_t cursor);
  void ClearComposition() { SetComposition({}, 0); }

  // What the edit shows: the text with the composition at the caret, and the caret's place in it.
  Characters Shown() const;
  size_t ShownCaret() const { return caret_ + composition_cursor_; }

  // First character of Shown() in view; the dialog scrolls it so that the caret stays in view.
  size_t first_shown = 0;

 private:
  Characters text_;
  size_t caret_ = 0;
  Characters composition_;
  size_t composition_cursor_ = 0;
};

}  // namespace tessel
