// A virtual game controller plugged into the SDL window's input on the dummy video driver: the
// fixture of the tests that press a pad's buttons and read the keys the input makes of them.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/input.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"

namespace tessel::platform {

class VirtualPadTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Plugs in a virtual controller of every standard button and axis (SDL gives it its mapping) and
  // waits until the input has opened it.
  void PlugIn();
  // The next key event, waiting for it as the frame driver does (at most ten seconds).
  std::optional<InputEvent> NextKey();
  void SetButton(SDL_GameControllerButton button, bool down);
  // Closes and detaches the controller.
  void Unplug();

  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlInput> input_;
  int device_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace tessel::platform
