// Message boxes over SDL: CP932 texts shown as UTF-8 in SDL_ShowMessageBox, over the game window
// when there is one. Without a display, or when the box cannot be shown, the text goes to standard
// error and the default answer is taken.
#pragma once
#include <string_view>

#include "platform/message_box.h"

struct SDL_Window;

namespace tessel::platform {

class SdlMessageBox : public MessageBox {
 public:
  // `parent`: the window the box belongs to; none for a box of its own.
  explicit SdlMessageBox(SDL_Window* parent = nullptr) : parent_(parent) {}
  void SetParent(SDL_Window* parent) { parent_ = parent; }

  void ShowMessage(std::string_view caption, std::string_view text) override;
  bool AskOkCancel(std::string_view caption, std::string_view text, bool default_ok) override;

 private:
  // The button chosen: 1 OK, 0 Cancel (also when the box is closed); -1 when no box could be shown.
  int Show(std::string_view caption, std::string_view text, bool with_cancel, bool default_ok);
  // Gives the keyboard focus back to the parent after a box, waiting briefly for it to arrive.
  void TakeFocusBack();

  SDL_Window* parent_;
  StderrMessageBox fallback_;
};

}  // namespace tessel::platform
