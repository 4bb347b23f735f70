// The system menu over the story and the yes/no dialogs it and the title open: the menu comes by
// the window menu's button or Escape and goes by a right click or Escape with the scene put back and the
// player's pause as it was; each dialog answered yes and no; nothing under a dialog reacts.
#include <gtest/gtest.h>

#include <filesystem>

#include "flow_steps.h"
#include "formats/dib_unit.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "screens/title.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;

bool StartStory(ShellFixture& shell) {
  return StartAtTitle(shell) && StartNewGame(shell, "星野", "ユイ") && RunToPageWait(shell);
}

struct SysMenuOpening {
  const char* name;
  bool by_escape;      // opened and closed by Escape, else by the window menu's button and a right click
  bool paused_before;  // the player was paused already
};

class SysMenuOverTheStory : public testing::TestWithParam<SysMenuOpening> {};

TEST_P(SysMenuOverTheStory, ItsCancelClosesItWithTheSceneAndThePauseAsBefore) {
  const SysMenuOpening& c = GetParam();
  ShellFixture shell;
  ASSERT_TRUE(StartStory(shell));
  TScnPlay& player = shell.form->Player();
  GameFlow& flow = shell.form->Flow();
  if (c.paused_before) player.SetPaused(true);
  shell.Move(at::kWinSystem.x, at::kWinSystem.y);
  shell.RunFrames(2);
  const auto scene = SceneCopy(shell);

  if (c.by_escape) {
    shell.Key(vk::kEscape);
    shell.Frame();
  } else {
    ClickAt(shell, at::kWinSystem);
  }
  ASSERT_TRUE(flow.SysMenuOpen());
  EXPECT_TRUE(player.Paused());
  EXPECT_FALSE(flow.WinMenu()->Shown());
  EXPECT_EQ(shell.form->Mode(), kModeGame);
  EXPECT_TRUE(flow.SysMenu()->GetEnabled(kSysLoad));
  EXPECT_TRUE(flow.SysMenu()->GetEnabled(kSysSave));
  if (!c.paused_before) {
    // The menu over the scene, which shows through its translucent panel.
    shell.Move(at::kSysClose.x, at::kSysClose.y);
    shell.RunFrames(2);
    EXPECT_TRUE(MatchesGolden(Presented(shell, 240, 100, 320, 380, 2), "flow/system_menu"));
  }
  // The story stands still under the menu, also for presses beside it and the wheel.
  const uint32_t position = player.Position();
  ClickAt(shell, {100, 500});
  for (auto kind : {platform::InputEventKind::kWheelDown, platform::InputEventKind::kWheelUp}) {
    platform::InputEvent wheel;
    wheel.kind = kind;
    shell.Send(wheel);
    shell.Frame();
  }
  shell.RunFrames(5);
  EXPECT_EQ(player.Position(), position);
  EXPECT_FALSE(player.BacklogOpen());

  shell.Move(at::kWinSystem.x, at::kWinSystem.y);
  if (c.by_escape) {
    shell.Key(vk::kEscape);
    shell.Frame();
  } else {
    ClickAt(shell, at::kWinSystem, platform::button::kRight);
  }
  EXPECT_FALSE(flow.SysMenuOpen());
  EXPECT_EQ(player.Paused(), c.paused_before);
  shell.RunFrames(5);
  EXPECT_EQ(player.Position(), position);
  EXPECT_EQ(flow.WinMenu()->Shown(), true);
  shell.RunFrames(2);
  EXPECT_TRUE(SamePixels(*SceneCopy(shell), *scene));
}

INSTANTIATE_TEST_SUITE_P(Flow, SysMenuOverTheStory,
                         testing::Values(SysMenuOpening{"Button", false, false}, SysMenuOpening{"Escape", true, false},
                                         SysMenuOpening{"ButtonWhilePaused", false, true},
                                         SysMenuOpening{"EscapeWhilePaused", true, true}),
                         [](const testing::TestParamInfo<SysMenuOpening>& param_info) {
                           return param_info.param.name;
                         });

enum class Outcome { kClosed, kStory, kTitle };

struct DialogAnswer {
  const char* name;
  bool from_title;  // the title's exit item, else the system menu's item over the story
  Point item;       // the item that opens the dialog
  Point answer;
  int button;
  Outcome outcome;
};

class YesNoDialog : public testing::TestWithParam<DialogAnswer> {};

TEST_P(YesNoDialog, AnswersLeadWhereTheySay) {
  const DialogAnswer& c = GetParam();
  ShellFixture shell;
  ASSERT_TRUE(c.from_title ? StartAtTitle(shell) : StartStory(shell));
  shell.Move(at::kScene.x, at::kScene.y);
  shell.RunFrames(2);
  const auto scene = SceneCopy(shell);
  const bool was_paused = shell.form->Player().Paused();
  if (!c.from_title) ClickAt(shell, at::kWinSystem);
  ClickAt(shell, c.item);
  ASSERT_NE(shell.form->Flow().Dialog(), nullptr);
  ASSERT_EQ(shell.form->Mode(), kModeDialog);

  shell.Move(c.answer.x, c.answer.y);
  ClickAt(shell, c.answer, c.button);
  TScnPlay& player = shell.form->Player();
  switch (c.outcome) {
    case Outcome::kClosed:
      // Closed at once, without asking again, with the system file written.
      EXPECT_TRUE(shell.form->Closed());
      EXPECT_TRUE(shell.MessagesUtf8().empty());
      EXPECT_TRUE(fs::exists(shell.SystemFilePath()));
      return;
    case Outcome::kTitle:
      EXPECT_EQ(shell.form->Mode(), kModeTitle);
      ASSERT_NE(Title(shell), nullptr);
      EXPECT_FALSE(Title(shell)->Suspended());
      EXPECT_FALSE(player.Running());
      EXPECT_TRUE(shell.form->Flow().WinMenu()->Locked());
      EXPECT_FALSE(shell.form->Flow().WinMenu()->Shown());
      break;
    case Outcome::kStory:
      EXPECT_EQ(shell.form->Mode(), kModeGame);
      EXPECT_TRUE(player.Running());
      EXPECT_EQ(player.Paused(), was_paused);
      EXPECT_FALSE(shell.form->Flow().WinMenu()->Locked());
      EXPECT_FALSE(shell.form->Flow().SysMenu()->Locked());
      break;
  }
  EXPECT_FALSE(shell.form->Closed());
  EXPECT_EQ(shell.form->Flow().Dialog(), nullptr);
  if (c.outcome == Outcome::kStory || c.from_title) {
    // Back where the dialog opened, with the screen put back.
    shell.Move(at::kScene.x, at::kScene.y);
    shell.RunFrames(2);
    EXPECT_TRUE(SamePixels(*SceneCopy(shell), *scene));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flow, YesNoDialog,
    testing::Values(DialogAnswer{"QuitYes", false, at::kSysQuit, at::kYes, 0, Outcome::kClosed},
                    DialogAnswer{"QuitNo", false, at::kSysQuit, at::kNo, 0, Outcome::kStory},
                    DialogAnswer{"QuitRightClick", false, at::kSysQuit, at::kScene, 1, Outcome::kStory},
                    DialogAnswer{"TitleYes", false, at::kSysTitle, at::kYes, 0, Outcome::kTitle},
                    DialogAnswer{"TitleNo", false, at::kSysTitle, at::kNo, 0, Outcome::kStory},
                    DialogAnswer{"ExitFromTheTitleYes", true, at::kTitleExit, at::kYes, 0, Outcome::kClosed},
                    DialogAnswer{"ExitFromTheTitleNo", true, at::kTitleExit, at::kNo, 0, Outcome::kTitle}),
    [](const testing::TestParamInfo<DialogAnswer>& param_info) { return param_info.param.name; });

struct DialogLook {
  const char* name;
  Point item;
};

class DialogPicture : public testing::TestWithParam<DialogLook> {};

TEST_P(DialogPicture, IsDrawnOverTheDimmedScene) {
  ShellFixture shell;
  ASSERT_TRUE(StartStory(shell));
  ClickAt(shell, at::kWinSystem);
  ClickAt(shell, GetParam().item);
  shell.RunFrames(2);
  // The scene as it was when the dialog opened, kept to be put back.
  const TDIBUnit* scene = shell.form->Player().Pictures().FadeUnit();
  ASSERT_NE(scene, nullptr);
  // Outside the dialog's panel (400 x 180 at 200, 210) the window shows that scene with every channel
  // halved; inside, the panel covers it.
  const Rect panel{200, 210, 600, 390};
  int dimmed = 0, outside = 0, covered = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const uint8_t* shown = shell.presenter.PixelRgb(x, y);
      const uint8_t* under = scene->PixelAt(x, y);
      // The unit holds blue, green, red; the presenter red, green, blue.
      const bool halved = shown[0] == under[2] / 2 && shown[1] == under[1] / 2 && shown[2] == under[0] / 2;
      if (x >= panel.left && x < panel.right && y >= panel.top && y < panel.bottom) {
        covered += halved ? 0 : 1;
      } else {
        ++outside;
        dimmed += halved ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(dimmed, outside) << GetParam().name;
  EXPECT_GT(covered, (panel.right - panel.left) * (panel.bottom - panel.top) / 2) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Flow, DialogPicture,
                         testing::Values(DialogLook{"quit", at::kSysQuit}, DialogLook{"title", at::kSysTitle}),
                         [](const testing::TestParamInfo<DialogLook>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tessel::test
