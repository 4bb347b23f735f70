// The sample game played with a game controller alone: a virtual pad's buttons go through the SDL
// input, which makes keys of them, and those keys alone play a game in the shell fixture from its
// title through the name dialog, every choice, the button scenes, the album, the system menu, the
// hidden window and the backlog to the story's end and back to the title.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/input.h"
#include "platform/sdl/sdl_controller_keys.h"
#include "sample_play.h"
#include "virtual_pad.h"

namespace tessel::platform {
namespace {

using test::KeyPlay;
using test::ShellFixture;

// The first of the pad's buttons that gives `key` (Escape: B, before Start).
SDL_GameControllerButton ButtonFor(int key) {
  for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
    if (VirtualKeyFromControllerButton(static_cast<uint8_t>(button)) == key) {
      return static_cast<SDL_GameControllerButton>(button);
    }
  }
  ADD_FAILURE() << "no button gives key " << key;
  return SDL_CONTROLLER_BUTTON_INVALID;
}

class SamplePadPlay : public VirtualPadTest {
 protected:
  // Presses and releases the button of `key` on the pad, then gives the game the key down the input
  // made of the press, a frame, and the key up of the release. (A slow machine may see a held arrow
  // repeat between the two; the repeats are dropped, so that each press is one key.)
  void Press(ShellFixture& shell, int key) {
    const SDL_GameControllerButton button = ButtonFor(key);
    SetButton(button, true);
    const std::optional<InputEvent> down = NextKey();
    SetButton(button, false);
    std::optional<InputEvent> up;
    do {
      up = NextKey();
    } while (up && up->kind == InputEventKind::kKeyDown && up->key == key);
    ASSERT_TRUE(down && up);
    ASSERT_EQ(down->kind, InputEventKind::kKeyDown);
    ASSERT_EQ(down->key, key);
    ASSERT_EQ(up->kind, InputEventKind::kKeyUp);
    ASSERT_EQ(up->key, key);
    shell.Send(*down);
    shell.Frame();
    shell.Send(*up);
  }
};

TEST_F(SamplePadPlay, APadAlonePlaysFromTheTitleToTheEnd) {
  PlugIn();
  ASSERT_FALSE(HasFatalFailure());
  // The A button answers every wait; the D-pad walks each selection.
  KeyPlay play([this](ShellFixture& shell, int key) { Press(shell, key); }, vk::kDown, {vk::kEnter});
  play.TitleToStory();
  ASSERT_FALSE(HasFatalFailure());
  play.SystemMenuOpensAndCloses();  // B opens it and closes it
  play.WindowHidesAndComesBack();   // X hides the window, A brings it back
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(play.PlayPastTheVoices());
  play.BacklogReplaysScrollsAndCloses();  // the left shoulder opens it, B closes it
  ASSERT_FALSE(HasFatalFailure());
  play.PlayToTheTitle();
}

}  // namespace
}  // namespace tessel::platform
