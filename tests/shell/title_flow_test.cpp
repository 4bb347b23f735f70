// The title as the game starts: its mode and picture, quick load only with a quick save in the save
// folder, the key item without any key, the extras page and the ways back from it.
#include <gtest/gtest.h>

#include "flow_steps.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"
#include "screens/title.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

struct TitleStart {
  const char* name;
  bool quick_save;  // TSL_36.Sav lies in the save folder before the start
};

class TitleAtStart : public testing::TestWithParam<TitleStart> {};

TEST_P(TitleAtStart, ShowsTheMainPageWithQuickLoadOnlyWhenTheQuickSaveExists) {
  ShellFixture shell;
  if (GetParam().quick_save) shell.folder.Write("install/Saves/TSL_36.Sav", "not read until loaded");
  ASSERT_TRUE(StartAtTitle(shell));
  TTitle* title = Title(shell);
  ASSERT_NE(title, nullptr);
  TMenuMan* menu = title->Menu();
  EXPECT_FALSE(shell.form->Player().Running());
  EXPECT_FALSE(title->ExtrasPage());
  EXPECT_EQ(menu->GetEnabled(kTitleQuickLoad), GetParam().quick_save);
  EXPECT_TRUE(menu->GetEnabled(kTitleStart));
  EXPECT_FALSE(title->AnyKey());
  EXPECT_FALSE(menu->GetEnabled(kTitleKey));
  EXPECT_FALSE(menu->GetEnabled(kTitleCg));
  // The title theme plays; the window menu and the system menu stay locked.
  EXPECT_EQ(shell.sound.CallsStartingWith("PlayWSM").back(), "PlayWSM 26");
  EXPECT_TRUE(shell.form->Flow().WinMenu()->Locked());
  EXPECT_TRUE(shell.form->Flow().SysMenu()->Locked());
  shell.RunFrames(2);
  // Quick load, configuration, extras and exit in the right column, the key item on the left.
  EXPECT_TRUE(MatchesGolden(Presented(shell, 390, 398, 380, 156, 2), std::string("flow/title_") + GetParam().name));

  // A click on quick load starts nothing without the quick save; a disabled key item is no way out.
  if (!GetParam().quick_save) {
    ClickAt(shell, at::kTitleQuickLoad);
    ClickAt(shell, at::kTitleKey);
    EXPECT_EQ(shell.form->Mode(), kModeTitle);
    EXPECT_FALSE(shell.form->Player().Running());
    EXPECT_TRUE(shell.MessagesUtf8().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Flow, TitleAtStart,
                         testing::Values(TitleStart{"no_quick_save", false}, TitleStart{"quick_save", true}),
                         [](const testing::TestParamInfo<TitleStart>& param_info) { return param_info.param.name; });

struct WayBack {
  const char* name;
  Point at;
  int button;
};

class TitleExtrasPage : public testing::TestWithParam<WayBack> {};

TEST_P(TitleExtrasPage, OpensByOmakeAndComesBackToTheSameMainPage) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  TTitle* title = Title(shell);
  TMenuMan* menu = title->Menu();
  shell.Move(GetParam().at.x, GetParam().at.y);
  shell.RunFrames(2);
  const auto main_page = ScreenCopy(shell);

  ClickAt(shell, at::kTitleExtras);
  ASSERT_TRUE(title->ExtrasPage());
  for (int item : {kTitleCg, kTitleBgm, kTitleList, kTitleBack}) EXPECT_TRUE(menu->GetEnabled(item)) << item;
  for (int item : {kTitleStart, kTitleLoad, kTitleQuickLoad, kTitleExtras, kTitleExit}) {
    EXPECT_FALSE(menu->GetEnabled(item)) << item;
  }
  EXPECT_FALSE(SamePixels(*ScreenCopy(shell), *main_page));

  ClickAt(shell, GetParam().at, GetParam().button);
  EXPECT_FALSE(title->ExtrasPage());
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
  EXPECT_TRUE(menu->GetEnabled(kTitleStart));
  EXPECT_FALSE(menu->GetEnabled(kTitleBack));
  shell.RunFrames(2);
  EXPECT_TRUE(SamePixels(*ScreenCopy(shell), *main_page));
}

INSTANTIATE_TEST_SUITE_P(Flow, TitleExtrasPage,
                         testing::Values(WayBack{"RightClick", {100, 100}, 1}, WayBack{"Back", at::kTitleBack, 0}),
                         [](const testing::TestParamInfo<WayBack>& param_info) { return param_info.param.name; });

TEST(Flow, ARightClickOnTheTitlesMainPageDoesNothing) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  shell.Move(100, 100);
  shell.RunFrames(2);
  const auto before = ScreenCopy(shell);
  const size_t sounds = shell.sound.calls.size();
  ClickAt(shell, {100, 100}, 1);
  shell.RunFrames(2);
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
  EXPECT_FALSE(Title(shell)->ExtrasPage());
  EXPECT_TRUE(SamePixels(*ScreenCopy(shell), *before));
  EXPECT_EQ(shell.sound.calls.size(), sounds);
  EXPECT_EQ(shell.form->Flow().Dialog(), nullptr);
}

}  // namespace
}  // namespace tessel::test
