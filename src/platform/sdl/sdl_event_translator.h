// Turns SDL events into the engine's input events: mouse positions mapped into the picture (presses
// outside it dropped, moves held at its edge), keys
// and shift bits in Windows codes, double clicks, wheel, typed text and the window's events.
// Needs no window: the mapping of positions is handed in.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/input.h"
#include "platform/sdl/picture_fit.h"

namespace tessel::platform {

class SdlEventTranslator {
 public:
  // Maps a position in window coordinates to the picture.
  using PointMap = std::function<PicturePoint(int32_t x, int32_t y)>;

  explicit SdlEventTranslator(PointMap map) : map_(std::move(map)) {}

  // Appends the engine's events for `event` to `out`; nothing for events the engine does not use.
  // `mod` is the keyboard's modifier state (SDL_GetModState), used for the shift bits of mouse and
  // wheel events; key events carry their own.
  void Translate(const SDL_Event& event, uint16_t mod, std::vector<InputEvent>& out);

 private:
  void TranslateButton(const SDL_MouseButtonEvent& event, uint16_t mod, std::vector<InputEvent>& out);
  void TranslateWindow(const SDL_WindowEvent& event, std::vector<InputEvent>& out);

  PointMap map_;
  // SDL mask of the buttons pressed and not yet released, as the button events told.
  uint32_t held_buttons_ = 0;
  // SDL mask of the buttons whose press fell outside the picture: their releases are dropped too.
  uint32_t dropped_buttons_ = 0;
};

}  // namespace tessel::platform
