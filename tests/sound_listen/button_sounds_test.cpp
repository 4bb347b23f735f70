// What a player hears at a script button: the sample game runs in the shell on the real sound
// library, mixed into SDL's disk audio driver; at its first choice the pointer entering a panel
// plays the game's "focus" clip and a click plays its "click" clip, each heard in the output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "heard_shell.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kWindow = 441;  // 10 ms at 44100 frames a second
constexpr double kSilent = 0.005;
constexpr double kHeard = 0.02;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class ButtonSounds : public HeardShell {
 protected:
  // What the output holds from `first` on, after `ms` more milliseconds of playing.
  HeardSound HeardSince(size_t first, int ms) {
    Sleep(ms);
    return HeardSound::Read(output_, first, HeardSound::FramesIn(output_));
  }
  size_t Now() const { return HeardSound::FramesIn(output_); }

  // The root mean square of the loudest 10 ms: the clips are short and fade within a few
  // milliseconds.
  static double Loudest(const HeardSound& heard) {
    const std::vector<double> windows = heard.WindowRms(kWindow);
    return windows.empty() ? 0 : *std::max_element(windows.begin(), windows.end());
  }
};

TEST_F(ButtonSounds, FocusAndClickOfAChoiceAreHeard) {
  ShellFixture& shell = *shell_;
  ASSERT_TRUE(shell.StartAndRun(5));
  TScnPlay& player = shell.form->Player();
  ASSERT_TRUE(shell.PlayUntil([](TScnPlay& p) { return p.State() == kStateButtonSelection; }, 400, 380));
  // The story's music and effects stop, so that only the buttons sound.
  player.Sound().StopAll();
  Sleep(100);
  size_t first = Now();
  ASSERT_LT(HeardSince(first, 120).Rms(), kSilent);

  // The pointer enters the upper panel: "focus".
  first = Now();
  shell.Move(400, 210);
  ASSERT_EQ(player.Buttons().Focused(), 0);
  EXPECT_GT(Loudest(HeardSince(first, 200)), kHeard);
  // Moving inside the same panel plays nothing more.
  first = Now();
  shell.Move(420, 210);
  EXPECT_LT(HeardSince(first, 150).Rms(), kSilent);

  // A click: "click", and the choice is made.
  first = Now();
  shell.Click(420, 210);
  shell.Frame();
  EXPECT_GT(Loudest(HeardSince(first, 200)), kHeard);
  EXPECT_NE(player.State(), kStateButtonSelection);
}

}  // namespace
}  // namespace tessel::test
