// Game controllers as keys: SDL game controllers opened as they are plugged in, and their events
// handed to the controller-to-key mapping that scripted runs use too (platform/controller_keys.h).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/controller_keys.h"
#include "platform/input.h"

namespace tessel::platform {

class SdlControllerKeys {
 public:
  SdlControllerKeys() = default;
  // Closes the controllers still open.
  ~SdlControllerKeys();
  SdlControllerKeys(const SdlControllerKeys&) = delete;
  SdlControllerKeys& operator=(const SdlControllerKeys&) = delete;

  // Handles a controller event (added, removed, button, axis), appending its key events to `out`;
  // false for any other event. Adding opens the controller; removing closes it and releases what
  // it held.
  bool Translate(const SDL_Event& event, std::vector<InputEvent>& out);
  // The repeats of the held arrow that are due at `now_ms` (SDL_GetTicks time, as event stamps).
  void Repeat(uint32_t now_ms, std::vector<InputEvent>& out) { keys_.Repeat(now_ms, out); }
  // Milliseconds from `now_ms` until the next repeat; none while no arrow is held.
  std::optional<uint32_t> MsUntilRepeat(uint32_t now_ms) const { return keys_.MsUntilRepeat(now_ms); }
  // Closes every open controller, releasing nothing (the source is going away).
  void CloseAll();

 private:
  std::vector<SDL_GameController*> open_;
  ControllerKeys keys_;
};

}  // namespace tessel::platform
