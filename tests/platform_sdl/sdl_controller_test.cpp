// Game controllers as keys: the button and stick table, the repeat of a held arrow on given times,
// and a virtual controller plugged into the SDL window's input on the dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/sdl/sdl_controller_keys.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "virtual_pad.h"

namespace tessel::platform {
namespace {

constexpr SDL_JoystickID kPad = 7;

SDL_Event ButtonEvent(uint8_t button, bool down, uint32_t stamp = 0) {
  SDL_Event event{};
  event.cbutton.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  event.cbutton.which = kPad;
  event.cbutton.button = button;
  event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.cbutton.timestamp = stamp;
  return event;
}

SDL_Event AxisEvent(uint8_t axis, int16_t value, uint32_t stamp = 0) {
  SDL_Event event{};
  event.caxis.type = SDL_CONTROLLERAXISMOTION;
  event.caxis.which = kPad;
  event.caxis.axis = axis;
  event.caxis.value = value;
  event.caxis.timestamp = stamp;
  return event;
}

// The events as "down 13", "up 13" (with " ctrl" when the shift bits hold Ctrl).
std::vector<std::string> Describe(const std::vector<InputEvent>& events) {
  std::vector<std::string> text;
  for (const InputEvent& e : events) {
    std::string line = e.kind == InputEventKind::kKeyDown ? "down " : e.kind == InputEventKind::kKeyUp ? "up " : "? ";
    line += std::to_string(e.key);
    if (e.shift & shift::kCtrl) line += " ctrl";
    text.push_back(line);
  }
  return text;
}

TEST(SdlControllerKeys, EachButtonPressesAndReleasesItsKey) {
  struct Case {
    SDL_GameControllerButton button;
    int key;  // 0: the button gives nothing
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, vk::kUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, vk::kDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, vk::kLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, vk::kRight},
      {SDL_CONTROLLER_BUTTON_A, vk::kEnter},
      {SDL_CONTROLLER_BUTTON_B, vk::kEscape},
      {SDL_CONTROLLER_BUTTON_X, 'H'},
      {SDL_CONTROLLER_BUTTON_Y, 'A'},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, vk::kPageUp},
      {SDL_CONTROLLER_BUTTON_START, vk::kEscape},
      {SDL_CONTROLLER_BUTTON_BACK, 'S'},
      {SDL_CONTROLLER_BUTTON_GUIDE, 0},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    SdlControllerKeys keys;
    std::vector<InputEvent> out;
    EXPECT_TRUE(keys.Translate(ButtonEvent(c.button, true), out));
    EXPECT_TRUE(keys.Translate(ButtonEvent(c.button, false), out));
    const std::vector<std::string> expected =
        c.key == 0 ? std::vector<std::string>{}
                   : std::vector<std::string>{"down " + std::to_string(c.key), "up " + std::to_string(c.key)};
    EXPECT_EQ(Describe(out), expected);
  }
  // Other events are not the controllers'.
  SdlControllerKeys keys;
  std::vector<InputEvent> out;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  EXPECT_FALSE(keys.Translate(key, out));
  EXPECT_TRUE(out.empty());
}

TEST(SdlControllerKeys, TheRightShoulderHoldsCtrlUntilReleased) {
  SdlControllerKeys keys;
  std::vector<InputEvent> out;
  keys.Translate(ButtonEvent(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true), out);
  keys.Translate(ButtonEvent(SDL_CONTROLLER_BUTTON_A, true), out);
  keys.Translate(ButtonEvent(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true), out);  // no second down
  keys.Translate(ButtonEvent(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false), out);
  keys.Translate(ButtonEvent(SDL_CONTROLLER_BUTTON_A, false), out);
  EXPECT_EQ(Describe(out), (std::vector<std::string>{"down 17 ctrl", "down 13 ctrl", "up 17", "up 13"}));
}

TEST(SdlControllerKeys, TheLeftStickLeansPastItsDeadZoneAsArrows) {
  struct Step {
    uint8_t axis;
    int16_t value;
    std::vector<std::string> events;
  };
  const Step steps[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 15000, {}},  // inside the dead zone
      {SDL_CONTROLLER_AXIS_LEFTX, 20000, {"down 39"}},
      {SDL_CONTROLLER_AXIS_LEFTX, 13000, {}},  // back a little: still held
      {SDL_CONTROLLER_AXIS_LEFTX, 11000, {"up 39"}},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, {"down 37"}},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, {"up 37", "down 39"}},  // straight across
      {SDL_CONTROLLER_AXIS_LEFTY, -20000, {"down 38"}},          // up is negative
      {SDL_CONTROLLER_AXIS_LEFTY, 20000, {"up 38", "down 40"}},
      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, {}},  // the other stick and the triggers give nothing
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, {}},
      {SDL_CONTROLLER_AXIS_LEFTY, 0, {"up 40"}},
      {SDL_CONTROLLER_AXIS_LEFTX, 0, {"up 39"}},
  };
  SdlControllerKeys keys;
  for (const Step& step : steps) {
    std::vector<InputEvent> out;
    EXPECT_TRUE(keys.Translate(AxisEvent(step.axis, step.value), out));
    EXPECT_EQ(Describe(out), step.events) << int(step.axis) << " " << step.value;
  }
}

TEST(SdlControllerKeys, AHeldArrowRepeatsAfterItsDelayThenAtItsInterval) {
  SdlControllerKeys keys;
  std::vector<InputEvent> out;
  EXPECT_EQ(keys.MsUntilRepeat(0), std::nullopt);
  keys.Translate(ButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true, 1000), out);
  out.clear();
  struct Step {
    uint32_t now;
    int repeats;
    uint32_t until_next;
  };
  const Step steps[] = {
      {1000, 0, 400}, {1399, 0, 1},  {1400, 1, 80},
      {1479, 0, 1},   {1480, 1, 80}, {2000, 1, 80},  // a late poll gives one repeat, not a burst
  };
  for (const Step& step : steps) {
    keys.Repeat(step.now, out);
    EXPECT_EQ(static_cast<int>(out.size()), step.repeats) << step.now;
    for (const InputEvent& e : out) EXPECT_EQ(Describe({e}), std::vector<std::string>{"down 40"});
    EXPECT_EQ(keys.MsUntilRepeat(step.now), step.until_next) << step.now;
    out.clear();
  }
  // Buttons that are not arrows never repeat; the last arrow pressed is the one that repeats.
  keys.Translate(ButtonEvent(SDL_CONTROLLER_BUTTON_A, true, 2010), out);
  keys.Translate(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, -30000, 2020), out);
  out.clear();
  keys.Repeat(2420, out);
  EXPECT_EQ(Describe(out), std::vector<std::string>{"down 37"});
  // Released, it stops; the D-pad still held does not take the repeat back.
  keys.Translate(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0, 2430), out);
  EXPECT_EQ(keys.MsUntilRepeat(2430), std::nullopt);
  out.clear();
  keys.Repeat(5000, out);
  EXPECT_TRUE(out.empty());
}

// ---- a virtual controller on the SDL window's input

class SdlControllerInputTest : public VirtualPadTest {
 protected:
  std::string NextKeyText() {
    const std::optional<InputEvent> event = NextKey();
    return event ? Describe({*event})[0] : "none";
  }
};

TEST_F(SdlControllerInputTest, AVirtualControllerGivesKeysRepeatsAndReleasesWhenUnplugged) {
  PlugIn();
  SetButton(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(NextKeyText(), "down 13");
  SetButton(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(NextKeyText(), "up 13");
  // A virtual controller's state is read at each pump: a press and its release each need a poll.
  SetButton(SDL_CONTROLLER_BUTTON_BACK, true);
  EXPECT_EQ(NextKeyText(), "down 83");
  SetButton(SDL_CONTROLLER_BUTTON_BACK, false);
  EXPECT_EQ(NextKeyText(), "up 83");
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, 30000), 0);
  EXPECT_EQ(NextKeyText(), "down 40");
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, 0), 0);
  EXPECT_EQ(NextKeyText(), "up 40");

  // A held D-pad arrow repeats while the input is waited on, and is released when the controller
  // goes away.
  SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_EQ(NextKeyText(), "down 38");
  EXPECT_EQ(NextKeyText(), "down 38");
  EXPECT_EQ(NextKeyText(), "down 38");
  Unplug();
  std::optional<InputEvent> event;
  do {
    event = NextKey();  // repeats that came before the removal was seen
  } while (event && event->kind == InputEventKind::kKeyDown && event->key == vk::kUp);
  ASSERT_TRUE(event);
  EXPECT_EQ(Describe({*event})[0], "up 38");
}

}  // namespace
}  // namespace tessel::platform
