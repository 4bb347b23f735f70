// Game controllers as keys, the same for the window and for scripted runs: what each button stands
// for, the left stick as arrows, Ctrl held while its button is, and the repeat of a held arrow.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace tessel::platform {

// Controller buttons, numbered as SDL's game controller interface numbers them.
namespace pad {
inline constexpr uint8_t kA = 0;
inline constexpr uint8_t kB = 1;
inline constexpr uint8_t kX = 2;
inline constexpr uint8_t kY = 3;
inline constexpr uint8_t kBack = 4;
inline constexpr uint8_t kGuide = 5;
inline constexpr uint8_t kStart = 6;
inline constexpr uint8_t kLeftStick = 7;
inline constexpr uint8_t kRightStick = 8;
inline constexpr uint8_t kLeftShoulder = 9;
inline constexpr uint8_t kRightShoulder = 10;
inline constexpr uint8_t kDpadUp = 11;
inline constexpr uint8_t kDpadDown = 12;
inline constexpr uint8_t kDpadLeft = 13;
inline constexpr uint8_t kDpadRight = 14;
// The left stick's axes, numbered as SDL numbers them.
inline constexpr uint8_t kLeftX = 0;
inline constexpr uint8_t kLeftY = 1;
}  // namespace pad

// Time a held arrow waits before it repeats, then between repeats, in milliseconds.
inline constexpr uint32_t kControllerRepeatDelayMs = 400;
inline constexpr uint32_t kControllerRepeatIntervalMs = 80;
// How far the left stick must lean (of 32767) to press its arrow, and how far back to release it.
inline constexpr int kStickPress = 16000;
inline constexpr int kStickRelease = 12000;

// The key a controller button gives; 0 for buttons without one.
int VirtualKeyFromControllerButton(uint8_t button);
// The name scripts give a button that stands for a key (A, B, X, Y, Back, Start, LeftShoulder,
// RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight); empty for the others.
std::string_view ControllerButtonName(uint8_t button);

// The held inputs of every controller and the key events they give. `controller` tells controllers
// apart; `stamp` and `now_ms` are milliseconds of one clock.
class ControllerKeys {
 public:
  // A button pressed or released.
  void Button(int32_t controller, uint8_t button, bool down, uint32_t stamp, std::vector<InputEvent>& out);
  // A stick axis moved to `value` (-32768..32767); only the left stick gives keys.
  void Stick(int32_t controller, uint8_t axis, int value, uint32_t stamp, std::vector<InputEvent>& out);
  // Releases what the controller held (it was unplugged).
  void ReleaseAll(int32_t controller, std::vector<InputEvent>& out);
  // The repeats of the held arrow that are due at `now_ms`.
  void Repeat(uint32_t now_ms, std::vector<InputEvent>& out);
  // Milliseconds from `now_ms` until the next repeat; none while no arrow is held.
  std::optional<uint32_t> MsUntilRepeat(uint32_t now_ms) const;

 private:
  // An input of a controller that is pressed: a button, or a direction of the left stick.
  struct Held {
    int32_t controller;
    int input;  // a button, or kStickInput + axis * 2 + (positive ? 1 : 0)
    int key;
  };
  static constexpr int kStickInput = 1000;

  void Press(int32_t controller, int input, int key, uint32_t stamp, std::vector<InputEvent>& out);
  void Release(int32_t controller, int input, std::vector<InputEvent>& out);
  void Emit(InputEventKind kind, int key, std::vector<InputEvent>& out) const;
  bool CtrlHeld() const;

  std::vector<Held> held_;
  // The arrow that repeats: the last one pressed, while it is held.
  struct Repeating {
    int32_t controller;
    int input;
    int key;
    uint32_t next_ms;
  };
  std::optional<Repeating> repeat_;
};

}  // namespace tessel::platform
