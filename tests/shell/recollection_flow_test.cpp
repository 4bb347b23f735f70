// A scene replayed from the extras: quick save, quick load and save are closed to it, by button, by
// key and in the system menu; leaving it (the system menu's first item) stops it; a new game after an
// interrupted replay starts with the replay flag cleared.
#include <gtest/gtest.h>

#include <filesystem>

#include "flow_steps.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "shell/shell_texts.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;

uint8_t* RecollectionFlag(ShellFixture& shell) {
  return shell.form->Player().FindFlag(texts::ToCp932(texts::kRecollectionFlag));
}

TEST(Flow, AReplayedSceneCannotBeSavedOrQuickLoaded) {
  ShellFixture shell;
  // A quick save from an earlier session lies ready.
  shell.folder.Write("install/Saves/TSL_36.Sav", "an earlier quick save");
  ASSERT_TRUE(StartAtTitle(shell));
  GameFlow& flow = shell.form->Flow();
  flow.StartRecollection("NewGame", 2);
  ASSERT_EQ(shell.form->Mode(), kModeRecollection);
  EXPECT_EQ(flow.Screen(), nullptr);
  ASSERT_TRUE(RunToPageWait(shell));
  TScnPlay& player = shell.form->Player();
  TMenuMan* menu = flow.WinMenu();
  EXPECT_FALSE(menu->GetEnabled(kWinQuickSave));
  EXPECT_FALSE(menu->GetEnabled(kWinQuickLoad));
  // The scene plays the replay flag's part: the new game later must find it cleared.
  ASSERT_NE(RecollectionFlag(shell), nullptr);
  *RecollectionFlag(shell) = 1;

  // The quick save is not a save file: a load of it would say so.
  const std::vector<uint8_t> quick_save = ReadFile(shell.SaveFolder() / "TSL_36.Sav");
  // Clicks on the disabled buttons take no hit and reach the story, which turns its page.
  ClickAt(shell, at::kWinQuickSave);
  ClickAt(shell, at::kWinQuickLoad);
  ASSERT_TRUE(RunToPageWait(shell));
  const uint32_t position = player.Position();
  for (int key : {vk::kF1 + 4, vk::kF1 + 8}) {
    shell.Key(key);
    shell.Frame();
  }
  // Called directly too: the window menu's handler refuses them in a replay.
  flow.WinMenuClick(kWinQuickSave);
  flow.WinMenuClick(kWinQuickLoad);
  shell.RunFrames(2);
  EXPECT_EQ(shell.form->Mode(), kModeRecollection);
  EXPECT_EQ(player.Position(), position);
  EXPECT_EQ(ReadFile(shell.SaveFolder() / "TSL_36.Sav"), quick_save);
  EXPECT_TRUE(shell.MessagesUtf8().empty());

  ClickAt(shell, at::kWinSystem);
  ASSERT_TRUE(flow.SysMenuOpen());
  EXPECT_FALSE(flow.SysMenu()->GetEnabled(kSysSave));
  // Its first item leaves the replay at once, without a question.
  ClickAt(shell, at::kSysTitle);
  EXPECT_EQ(flow.Dialog(), nullptr);
  EXPECT_NE(shell.form->Mode(), kModeRecollection);
  EXPECT_FALSE(player.Running());
  EXPECT_EQ(player.hooks.End, nullptr);

  // It returns to the extras' sub-screen it came from; Escape goes on to the title.
  shell.RunFrames(2);
  ASSERT_EQ(shell.form->Mode(), kModeExtras);
  shell.Key(vk::kEscape);
  shell.RunFrames(2);
  ASSERT_EQ(shell.form->Mode(), kModeTitle);
  // A new game from here: the replay flag is cleared and saving is open again.
  ASSERT_TRUE(StartNewGame(shell, "星野", "ユイ"));
  EXPECT_EQ(*RecollectionFlag(shell), 0);
  EXPECT_TRUE(menu->GetEnabled(kWinQuickSave));
  EXPECT_TRUE(menu->GetEnabled(kWinQuickLoad));
  ASSERT_TRUE(RunToPageWait(shell));
  ClickAt(shell, at::kWinSystem);
  EXPECT_TRUE(flow.SysMenu()->GetEnabled(kSysSave));
}

}  // namespace
}  // namespace tessel::test
