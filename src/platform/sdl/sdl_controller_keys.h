// Game controllers as keys: SDL game controllers opened as they are plugged in, their buttons, D-pad
// and left stick turned into the engine's key downs and ups, and the arrows repeated while held.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/input.h"

namespace tessel::platform {

// Time a held arrow waits before it repeats, then between repeats, in milliseconds.
inline constexpr uint32_t kControllerRepeatDelayMs = 400;
inline constexpr uint32_t kControllerRepeatIntervalMs = 80;
// How far the left stick must lean (of 32767) to press its arrow, and how far back to release it.
inline constexpr int kStickPress = 16000;
inline constexpr int kStickRelease = 12000;

// The key a controller button gives; 0 for buttons without one.
int VirtualKeyFromControllerButton(uint8_t button);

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
  void Repeat(uint32_t now_ms, std::vector<InputEvent>& out);
  // Milliseconds from `now_ms` until the next repeat; none while no arrow is held.
  std::optional<uint32_t> MsUntilRepeat(uint32_t now_ms) const;
  // Closes every open controller, releasing nothing (the source is going away).
  void CloseAll();

 private:
  // An input of a controller that is pressed: a button, or a direction of the left stick.
  struct Held {
    SDL_JoystickID controller;
    int input;  // SDL_GameControllerButton, or kStickInput + axis * 2 + (positive ? 1 : 0)
    int key;
  };
  static constexpr int kStickInput = 1000;

  void Press(SDL_JoystickID controller, int input, int key, uint32_t stamp, std::vector<InputEvent>& out);
  void Release(SDL_JoystickID controller, int input, std::vector<InputEvent>& out);
  void Stick(SDL_JoystickID controller, uint8_t axis, int value, uint32_t stamp, std::vector<InputEvent>& out);
  void Emit(InputEventKind kind, int key, std::vector<InputEvent>& out) const;
  bool CtrlHeld() const;

  std::vector<SDL_GameController*> open_;
  std::vector<Held> held_;
  // The arrow that repeats: the last one pressed, while it is held.
  struct Repeating {
    SDL_JoystickID controller;
    int input;
    int key;
    uint32_t next_ms;
  };
  std::optional<Repeating> repeat_;
};

}  // namespace tessel::platform
