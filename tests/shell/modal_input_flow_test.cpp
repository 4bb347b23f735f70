// Nothing reaches below a modal screen: with a yes/no dialog or the heroine name dialog open,
// presses on the window menu's buttons, on the scene and the story's keys and wheel do nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "flow_steps.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;

struct Modal {
  const char* name;
  // Opens the modal screen; false when it did not open.
  bool (*open)(ShellFixture& shell);
  bool (*is_open)(ShellFixture& shell);
  // Presses outside the modal screen: on the window menu's buttons, the title's, the scene.
  std::vector<Point> presses;
};

bool DialogOverTheStory(ShellFixture& shell) {
  if (!StartAtTitle(shell) || !StartNewGame(shell, "星野", "ユイ") || !RunToPageWait(shell)) return false;
  ClickAt(shell, at::kWinSystem);
  ClickAt(shell, at::kSysQuit);
  return shell.form->Flow().Dialog() != nullptr;
}

bool NameDialogOverTheTitle(ShellFixture& shell) {
  if (!StartAtTitle(shell)) return false;
  ClickAt(shell, at::kTitleStart);
  return shell.form->Flow().NameDialogOpen();
}

bool DialogOpen(ShellFixture& shell) { return shell.form->Flow().Dialog() != nullptr; }
bool NameDialogOpen(ShellFixture& shell) { return shell.form->Flow().NameDialogOpen(); }

class UnderAModalScreen : public testing::TestWithParam<Modal> {};

TEST_P(UnderAModalScreen, NothingReactsToPressesKeysOrTheWheel) {
  ShellFixture shell;
  ASSERT_TRUE(GetParam().open(shell));
  TScnPlay& player = shell.form->Player();
  GameFlow& flow = shell.form->Flow();
  const ShellMode mode = shell.form->Mode();
  const uint32_t position = player.Position();
  const bool running = player.Running();

  for (Point press : GetParam().presses) ClickAt(shell, press);
  // The story's keys: page, quick save and load, auto, skip, the backlog; then the wheel.
  for (int key : {vk::kSpace, vk::kF1 + 4, vk::kF1 + 8, static_cast<int>('A'), static_cast<int>('S'), vk::kPageUp}) {
    shell.Key(key);
    shell.Frame();
  }
  for (auto kind : {platform::InputEventKind::kWheelUp, platform::InputEventKind::kWheelDown}) {
    platform::InputEvent wheel;
    wheel.kind = kind;
    shell.Send(wheel);
    shell.Frame();
  }
  shell.RunFrames(10);

  EXPECT_TRUE(GetParam().is_open(shell));
  EXPECT_FALSE(shell.form->Closed());
  EXPECT_EQ(shell.form->Mode(), mode);
  EXPECT_EQ(player.Position(), position);
  EXPECT_EQ(player.Running(), running);
  EXPECT_FALSE(player.SkipActive());
  EXPECT_FALSE(player.AutoMode());
  EXPECT_FALSE(player.BacklogOpen());
  EXPECT_FALSE(flow.SysMenuOpen());
  EXPECT_FALSE(flow.WinMenu()->GetChecked(kWinSkip));
  EXPECT_FALSE(flow.WinMenu()->GetChecked(kWinAuto));
  EXPECT_FALSE(fs::exists(shell.SaveFolder() / "TSL_36.Sav"));
  EXPECT_TRUE(shell.MessagesUtf8().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Flow, UnderAModalScreen,
    testing::Values(
        Modal{
            "YesNoDialog",
            DialogOverTheStory,
            DialogOpen,
            {at::kWinQuickSave, at::kWinQuickLoad, at::kWinSkip, at::kWinAuto, at::kWinSystem, {100, 500}, {700, 150}}},
        // The name dialog covers 154..646 x 111..489 of the title.
        Modal{"NameDialog",
              NameDialogOverTheTitle,
              NameDialogOpen,
              {at::kTitleStart, at::kTitleExit, at::kTitleKey, {679, 415}, {100, 300}}}),
    [](const testing::TestParamInfo<Modal>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tessel::test
