// The end of the story: back to the title, with the heroine's name of the system file put back even
// when the story that ended was a loaded game that carried another name.
#include <gtest/gtest.h>

#include "common/text.h"
#include "flow_steps.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"
#include "scenario/windows/message_windows.h"
#include "screens/name_dialog.h"
#include "screens/title.h"
#include "shell/shell_texts.h"

namespace tessel::test {
namespace {

constexpr const char* kShortStory =
    "@music play 1\n"
    "#0 「おはよう、％名％！」\n"
    "\n"
    "#1 おしまい\n";

std::string Utf8(std::string_view cp932) { return Cp932ToUtf8Lossy(cp932); }

bool BackToTitle(ShellFixture& shell) {
  ClickAt(shell, at::kWinSystem);
  ClickAt(shell, at::kSysTitle);
  ClickAt(shell, at::kYes);
  return shell.form->Mode() == kModeTitle;
}

TEST(Flow, TheEndOfTheStoryGoesToTheTitleWithTheNameOfTheSystemFile) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(InstallScenario(shell, {{"NewGame", kShortStory}}));
  ASSERT_TRUE(StartAtTitle(shell));
  // A game named ユイ, quick saved; then a new game named ミオ, which the system file keeps.
  ASSERT_TRUE(StartNewGame(shell, "星野", "ユイ"));
  ASSERT_TRUE(RunToPageWait(shell));
  ClickAt(shell, at::kWinQuickSave);
  ASSERT_TRUE(BackToTitle(shell));
  ASSERT_TRUE(StartNewGame(shell, "月島", "ミオ"));
  ASSERT_TRUE(RunToPageWait(shell));
  TScnPlay& player = shell.form->Player();
  EXPECT_EQ(Utf8(player.Windows().ShownText()), "「おはよう、ミオ！」");

  // The loaded game greets its own heroine.
  ClickAt(shell, at::kWinQuickLoad);
  EXPECT_EQ(Utf8(shell.form->GivenName()), "ユイ");
  EXPECT_EQ(Utf8(shell.form->Surname()), "星野");
  EXPECT_EQ(Utf8(shell.form->System().GivenName()), "ミオ");

  // PlayUntil clicks where the pointer is.
  shell.Move(at::kScene.x, at::kScene.y);
  ASSERT_TRUE(
      shell.PlayUntil([&](TScnPlay&) { return shell.form->Mode() == kModeTitle; }, at::kScene.x, at::kScene.y, 300));
  EXPECT_EQ(Utf8(shell.form->GivenName()), "ミオ");
  EXPECT_EQ(Utf8(shell.form->Surname()), "月島");
  EXPECT_FALSE(player.Running());
  ASSERT_NE(Title(shell), nullptr);
  EXPECT_FALSE(Title(shell)->ExtrasPage());
  EXPECT_TRUE(shell.form->Flow().WinMenu()->Locked());
  EXPECT_FALSE(shell.form->Flow().WinMenu()->Shown());
  EXPECT_EQ(shell.sound.CallsStartingWith("PlayWSM").back(), "PlayWSM 26");

  // The next new game offers the name the reader typed last.
  ClickAt(shell, at::kTitleStart);
  ASSERT_TRUE(shell.form->Flow().NameDialogOpen());
  EXPECT_EQ(shell.form->Flow().NameDialog()->GivenNameUtf8(), "ミオ");
}

TEST(Flow, AKeyEarnedInTheStoryOpensTheTitlesKeyItem) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(InstallScenario(shell, {{"NewGame", "@defflag KeyVelka 100\n@flag set KeyVelka\n#0 おしまい\n"}}));
  ASSERT_TRUE(StartAtTitle(shell));
  EXPECT_FALSE(TitleMenu(shell)->GetEnabled(kTitleKey));
  ASSERT_TRUE(StartNewGame(shell, "星野", "ユイ"));
  shell.Move(at::kScene.x, at::kScene.y);
  ASSERT_TRUE(
      shell.PlayUntil([&](TScnPlay&) { return shell.form->Mode() == kModeTitle; }, at::kScene.x, at::kScene.y, 300));
  ASSERT_NE(Title(shell), nullptr);
  EXPECT_TRUE(Title(shell)->AnyKey());
  EXPECT_TRUE(TitleMenu(shell)->GetEnabled(kTitleKey));
}

}  // namespace
}  // namespace tessel::test
