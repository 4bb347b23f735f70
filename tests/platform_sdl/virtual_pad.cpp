// The virtual game controller fixture.
#include "virtual_pad.h"

#include <chrono>
#include <cstdlib>

namespace tessel::platform {

// gtest runs this before each test; a failed ASSERT here returns from SetUp and the test body is
// then skipped.
void VirtualPadTest::SetUp() {
  // The video driver has to be chosen before the window starts SDL video, and the third argument
  // replaces any value the environment already holds, so no display is needed.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The dummy window never has the keyboard focus, without which SDL holds controller events back.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  std::string error;
  window_ = SdlWindow::Create(std::nullopt, PresentPath::kSurface, &error);
  ASSERT_TRUE(window_) << error;
  input_ = std::make_unique<SdlInput>(*window_);
  // PlugIn relies on this: the input, built from the window, must have started the game controller
  // subsystem.
  ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER)) << "the input starts the controllers";
}

// Unplug runs first, while the input and SDL are still up, and then the input and the window are
// destroyed in the reverse of their creation.
void VirtualPadTest::TearDown() {
  Unplug();
  input_.reset();
  window_.reset();
}

void VirtualPadTest::PlugIn() {
  // Value-initialising the descriptor leaves every field not set below, such as the callbacks and
  // the hat count, at zero.
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // One axis and one button for each standard controller element lets SDL give the device its
  // standard mapping, which the next check requires.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Tessel test pad";
  device_ = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device_, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(device_));
  // This handle is what SetButton writes through; the input opens its own game controller on the
  // same device.
  joystick_ = SDL_JoystickOpen(device_);
  ASSERT_NE(joystick_, nullptr) << SDL_GetError();
  // The input opens the controller when it meets the added event; presses before that are lost.
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
  // Each pass drains the queue so the input sees the device-added event, then waits up to 10 ms;
  // the loop ends once a controller for this instance exists or ten seconds have gone.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  InputEvent event;
  while (SDL_GameControllerFromInstanceID(id) == nullptr && std::chrono::steady_clock::now() < deadline) {
    while (input_->PollEvent(event)) {
    }
    input_->WaitEvent(10);
  }
  ASSERT_NE(SDL_GameControllerFromInstanceID(id), nullptr) << "the input opened the controller";
}

// Events that are not key down or key up are consumed and dropped; with no key within ten seconds
// the result is empty.
std::optional<InputEvent> VirtualPadTest::NextKey() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  InputEvent event;
  while (std::chrono::steady_clock::now() < deadline) {
    while (input_->PollEvent(event)) {
      if (event.kind == InputEventKind::kKeyDown || event.kind == InputEventKind::kKeyUp) return event;
    }
    input_->WaitEvent(10);
  }
  return std::nullopt;
}

void VirtualPadTest::SetButton(SDL_GameControllerButton button, bool down) {
  // SDL returns 0 on success; on failure the ASSERT ends only this helper, so the calling test
  // goes on unless it checks for a fatal failure.
  ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0), 0) << SDL_GetError();
}

// Both fields are reset, so a second call, as in TearDown after a test that already unplugged,
// closes and detaches nothing.
void VirtualPadTest::Unplug() {
  if (joystick_) SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  if (device_ >= 0) {
    EXPECT_EQ(SDL_JoystickDetachVirtual(device_), 0) << SDL_GetError();
  }
  device_ = -1;
}

}  // namespace tessel::platform
