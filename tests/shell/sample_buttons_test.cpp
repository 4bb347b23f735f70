// The sample game's button scene, played in the shell: a picture-set, an animated, a still and two
// text buttons each lead to their branch by a click and by the arrow keys with Enter; the region
// button's register follows the hovered window and picks the branch; link words underline.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/text.h"
#include "graphics/compositor.h"
#include "platform/input.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/core/scn_play.h"
#include "shell_fixture.h"

namespace tessel::test {
namespace {

namespace vk = platform::vk;

bool InScene(TScnPlay& player) { return player.FileName() == "Buttons"; }

bool Selecting(TScnPlay& player, size_t buttons) {
  return player.State() == kStateButtonSelection && player.Buttons().List().size() == buttons;
}

// Plays the story into the button scene, picking the first choice's first branch on the way.
bool RunToTheScene(ShellFixture& shell) {
  if (!shell.StartAndRun(5)) return false;
  if (!shell.PlayUntil([](TScnPlay& p) { return p.State() == kStateButtonSelection; }, 400, 380)) return false;
  shell.Move(400, 210);  // the first choice's upper panel
  shell.Click(400, 210);
  return shell.PlayUntil(InScene, 400, 380);
}

// The scene's five buttons in list order: picture set, animated, still, two text buttons.
constexpr int kSceneButtons = 5;

std::unique_ptr<TDIBUnit> Screen(ShellFixture& shell, int x, int y, int w, int h) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(w, h, 24);
  shell.form->Compositor().Grab(unit.get(), nullptr, x, y);
  return unit;
}

bool SamePixels(const TDIBUnit& a, const TDIBUnit& b) {
  return a.Width == b.Width && a.Height == b.Height && std::equal(a.Pixels, a.Pixels + a.Stride * a.Height, b.Pixels);
}

bool FlagSet(TScnPlay& player, std::string_view utf8_name) {
  const uint8_t* flag = player.FindFlag(*Utf8ToCp932(utf8_name));
  return flag != nullptr && *flag != 0;
}

int16_t Register(TScnPlay& player, std::string_view utf8_name) {
  const int16_t* reg = player.FindRegister(*Utf8ToCp932(utf8_name));
  return reg != nullptr ? *reg : -99;
}

struct Branch {
  int kind;             // the button's kind: 4 set, 2 animated, 1 still, 0 text
  int x, y;             // a point on the button
  int left, top, w, h;  // what its pictures cover
  const char* flag;     // set by the branch
};

constexpr Branch kBranches[kSceneButtons] = {
    {4, 150, 115, 40, 40, 220, 150, "見た.硝子"},  {2, 400, 115, 290, 40, 220, 150, "見た.ランプ"},
    {1, 640, 115, 565, 40, 150, 150, "見た.印"},   {0, 400, 242, 140, 220, 520, 44, "見た.札"},
    {0, 400, 306, 140, 284, 520, 44, "見た.なし"},
};

TEST(SampleButtons, EachButtonLeadsToItsBranchByAClickAndByTheKeys) {
  for (const bool by_keys : {false, true}) {
    for (int which = 0; which < kSceneButtons; ++which) {
      const Branch& b = kBranches[which];
      SCOPED_TRACE(std::string(by_keys ? "keys " : "click ") + b.flag);
      ShellFixture shell;
      ASSERT_TRUE(RunToTheScene(shell));
      TScnPlay& player = shell.form->Player();
      ASSERT_TRUE(shell.PlayUntil([](TScnPlay& p) { return Selecting(p, kSceneButtons); }, 400, 380));
      const std::vector<tagSBUTTON>& list = player.Buttons().List();
      for (int i = 0; i < kSceneButtons; ++i) {
        EXPECT_EQ(list[i].kind, kBranches[i].kind) << i;
        EXPECT_TRUE(player.Buttons().Usable(i)) << i;
      }
      // Every button looks different focused (the animated one after its glow has begun).
      const std::unique_ptr<TDIBUnit> normal = Screen(shell, b.left, b.top, b.w, b.h);
      if (by_keys) {
        for (int i = 0; i <= which; ++i) shell.Key(vk::kDown);
      } else {
        shell.Move(b.x, b.y);
      }
      ASSERT_EQ(player.Buttons().Focused(), which);
      shell.RunFrames(4);
      EXPECT_FALSE(SamePixels(*normal, *Screen(shell, b.left, b.top, b.w, b.h)));
      if (by_keys) {
        shell.Key(vk::kEnter);
      } else {
        shell.Click(b.x, b.y);
      }
      shell.RunFrames(2);
      EXPECT_NE(player.State(), kStateButtonSelection);
      EXPECT_TRUE(player.Buttons().List().empty());
      for (const Branch& other : kBranches) EXPECT_EQ(FlagSet(player, other.flag), &other == &b) << other.flag;
      // On to the text button and the region button.
      ASSERT_TRUE(shell.PlayUntil([](TScnPlay& p) { return Selecting(p, 2); }, 400, 380));
      EXPECT_EQ(player.Buttons().List()[1].kind, 3);
    }
  }
}

// The text button that goes on, then the region button over three windows, one region each.
struct WindowCase {
  int hovered;  // -1: none
  bool by_keys;
  const char* flag;  // nullptr: no window's branch
};

TEST(SampleButtons, TheHoveredWindowPicksTheBranch) {
  constexpr int kWindowX[] = {150, 400, 650};
  constexpr int kWindowY = 140;
  for (const WindowCase& c : {WindowCase{0, false, "窓.赤"}, WindowCase{1, false, "窓.緑"},
                              WindowCase{2, true, "窓.青"}, WindowCase{-1, true, nullptr}}) {
    SCOPED_TRACE(c.hovered);
    ShellFixture shell;
    ASSERT_TRUE(RunToTheScene(shell));
    TScnPlay& player = shell.form->Player();
    ASSERT_TRUE(shell.PlayUntil([](TScnPlay& p) { return Selecting(p, kSceneButtons); }, 400, 380));
    shell.Move(400, 306);  // nothing chosen
    shell.Click(400, 306);
    ASSERT_TRUE(shell.PlayUntil([](TScnPlay& p) { return Selecting(p, 2); }, 400, 380));
    EXPECT_EQ(Register(player, "$.窓"), -1);
    if (c.hovered >= 0) {
      // The register follows the window under the pointer, across all three.
      for (int window : {2, 0, 1, c.hovered}) {
        shell.Move(kWindowX[window], kWindowY);
        EXPECT_EQ(Register(player, "$.窓"), window);
      }
      // A click on a window plays "click" and stays in the selection.
      shell.Click(kWindowX[c.hovered], kWindowY);
      shell.RunFrames(2);
      EXPECT_EQ(player.State(), kStateButtonSelection);
      const std::vector<std::string> sounds = shell.sound.CallsStartingWith("PlayStaticWav click");
      EXPECT_EQ(sounds.size(), 3u);  // the first choice, the "nothing" button, then the window
    }
    // Going to the text button leaves the register as the last window left it.
    if (c.by_keys) {
      shell.Key(vk::kDown);  // the first button, the text button
      ASSERT_EQ(player.Buttons().Focused(), 0);
      shell.Key(vk::kEnter);
    } else {
      shell.Move(400, 312);
      shell.Click(400, 312);
    }
    shell.RunFrames(2);
    EXPECT_EQ(Register(player, "$.窓"), c.hovered);
    for (const char* flag : {"窓.赤", "窓.緑", "窓.青"})
      EXPECT_EQ(FlagSet(player, flag), c.flag != nullptr && std::string(flag) == c.flag) << flag;
  }
}

TEST(SampleButtons, ALinkWordOfTheSceneIsUnderlinedUnderThePointer) {
  ShellFixture shell;
  ASSERT_TRUE(RunToTheScene(shell));
  TScnPlay& player = shell.form->Player();
  ASSERT_TRUE(shell.PlayUntil(
      [](TScnPlay& p) { return p.State() == kStatePageWait && p.Buttons().HotZones().size() == 3; }, 400, 380));
  for (const LINKWORDS& zone : std::vector<LINKWORDS>(player.Buttons().HotZones())) {
    const int width = zone.right - zone.left;
    ASSERT_GT(width, 0);
    const std::unique_ptr<TDIBUnit> plain = Screen(shell, zone.left, zone.top, width, zone.bottom - zone.top);
    shell.Move((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
    ASSERT_NE(player.Buttons().HoveredHotZone(), nullptr);
    EXPECT_EQ(player.Buttons().HoveredHotZone()->word, zone.word);
    // A yellow line two pixels above the bottom, all along the word.
    const std::unique_ptr<TDIBUnit> line = Screen(shell, zone.left, zone.bottom - 2, width, 1);
    for (int x = 0; x < width; ++x) {
      const uint8_t* bgr = line->PixelAt(x, 0);
      EXPECT_TRUE(bgr[0] == 0 && bgr[1] == 255 && bgr[2] == 255) << x;
    }
    shell.Move(700, 20);
    EXPECT_EQ(player.Buttons().HoveredHotZone(), nullptr);
    EXPECT_TRUE(SamePixels(*plain, *Screen(shell, zone.left, zone.top, width, zone.bottom - zone.top)));
  }
}

}  // namespace
}  // namespace tessel::test
