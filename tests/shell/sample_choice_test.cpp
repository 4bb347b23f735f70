// The sample game's first choice, played in the shell: its two text buttons show on the choice
// panels and each branch is reached by a click and by the arrow keys with Enter.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/compositor.h"
#include "platform/input.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/core/scn_play.h"
#include "shell_fixture.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

namespace vk = platform::vk;

// The story's registers: "$.UmberPoint" is slot 0, "$.AmberPoint" slot 1.
constexpr int kUmberPoint = 0;
constexpr int kAmberPoint = 1;

// Plays the story up to the first choice; false when it never came.
bool RunToTheChoice(ShellFixture& shell) {
  return shell.StartAndRun(5) &&
         shell.PlayUntil([](TScnPlay& player) { return player.State() == kStateButtonSelection; }, 400, 300);
}

// The screen under the two choice panels.
std::unique_ptr<TDIBUnit> Panels(ShellFixture& shell) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(520, 108, 24);
  shell.form->Compositor().Grab(unit.get(), nullptr, 140, 190);
  return unit;
}

TEST(SampleChoice, EachBranchIsReachedByAClickAndByTheKeys) {
  struct Case {
    const char* how;
    int which;  // 0: amber, 1: umber
  };
  for (const Case& c : {Case{"click", 0}, Case{"click", 1}, Case{"keys", 0}, Case{"keys", 1}}) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.which));
    ShellFixture shell;
    ASSERT_TRUE(RunToTheChoice(shell));
    TScnPlay& player = shell.form->Player();
    ASSERT_EQ(player.Buttons().List().size(), 2u);
    // The panels lie one below the other from (140, 190), 64 pixels apart.
    const tagSBUTTON& button = player.Buttons().List()[c.which];
    EXPECT_EQ(button.left, 140);
    EXPECT_EQ(button.top, 190 + 64 * c.which);
    EXPECT_TRUE(MatchesGolden(*Panels(shell), "choices/sample_choice"));
    if (std::string(c.how) == "click") {
      shell.Move(400, 210 + 64 * c.which);
      ASSERT_EQ(player.Buttons().Focused(), c.which);
      EXPECT_TRUE(MatchesGolden(*Panels(shell), "choices/sample_choice_focused" + std::to_string(c.which)));
      shell.Click(400, 210 + 64 * c.which);
    } else {
      for (int i = 0; i <= c.which; ++i) shell.Key(vk::kDown);
      ASSERT_EQ(player.Buttons().Focused(), c.which);
      EXPECT_TRUE(MatchesGolden(*Panels(shell), "choices/sample_choice_focused" + std::to_string(c.which)));
      shell.Key(vk::kEnter);
    }
    shell.RunFrames(3);
    // The focus and the click were heard once each.
    const std::vector<std::string> sounds = shell.sound.CallsStartingWith("PlayStaticWav");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "PlayStaticWav focus 50"),
              c.how == std::string("keys") ? c.which + 1 : 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "PlayStaticWav click 50"), 1);
    EXPECT_NE(player.State(), kStateButtonSelection);
    EXPECT_TRUE(player.Buttons().List().empty());
    EXPECT_EQ(player.Register(kAmberPoint), c.which == 0 ? 1 : 0);
    EXPECT_EQ(player.Register(kUmberPoint), c.which == 1 ? 1 : 0);
  }
}

}  // namespace
}  // namespace tessel::test
