// Quick save and quick load: the window menu's buttons and their keys write and read TSL_36.Sav in
// the save folder; quick load opens as soon as the file exists; a damaged quick save is refused and
// the game stays where it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/text.h"
#include "flow_steps.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "scenario/windows/message_windows.h"
#include "screens/notice.h"
#include "screens/title.h"
#include "shell/shell_texts.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;

// Where the story stands: its file, position and the text on screen.
struct StoryPlace {
  std::string file;
  uint32_t position;
  std::string text;
  bool operator==(const StoryPlace&) const = default;
};

void PrintTo(const StoryPlace& place, std::ostream* out) {
  *out << place.file << " at " << place.position << ": " << Cp932ToUtf8Lossy(place.text);
}

StoryPlace PlaceOf(TScnPlay& player) { return {player.FileName(), player.Position(), player.Windows().ShownText()}; }

// Turns `pages` pages of the story and waits at the next.
bool TurnPages(ShellFixture& shell, int pages) {
  for (int i = 0; i < pages; ++i) {
    ClickAt(shell, at::kScene);
    if (!RunToPageWait(shell)) return false;
  }
  return true;
}

// The window menu's button or its key (F5 quick save, F9 quick load).
struct Way {
  const char* name;
  bool by_key;
};

class QuickSaveAndLoad : public testing::TestWithParam<Way> {
 protected:
  void Press(ShellFixture& shell, Point button, int key) {
    if (GetParam().by_key) {
      shell.Key(key);
      shell.Frame();
    } else {
      ClickAt(shell, button);
    }
  }
};

TEST_P(QuickSaveAndLoad, QuickSaveOpensQuickLoadAtOnceAndQuickLoadComesBackToTheSamePage) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  ASSERT_TRUE(StartNewGame(shell, "星野", "ユイ"));
  ASSERT_TRUE(TurnPages(shell, 1));
  TScnPlay& player = shell.form->Player();
  TMenuMan* menu = shell.form->Flow().WinMenu();
  const fs::path quick_save = shell.SaveFolder() / "TSL_36.Sav";
  ASSERT_FALSE(fs::exists(quick_save));
  ASSERT_FALSE(menu->GetEnabled(kWinQuickLoad));

  const StoryPlace saved = PlaceOf(player);
  auto quick_load_button = [&] { return Presented(shell, 264, 400, 70, 30).Pixels; };
  const auto disabled_look = quick_load_button();
  Press(shell, at::kWinQuickSave, vk::kF1 + 4);
  EXPECT_TRUE(fs::exists(quick_save));
  EXPECT_TRUE(menu->GetEnabled(kWinQuickLoad));
  EXPECT_NE(quick_load_button(), disabled_look);  // drawn enabled at once
  EXPECT_EQ(PlaceOf(player), saved);              // saving moves nothing
  EXPECT_TRUE(shell.MessagesUtf8().empty());

  ASSERT_TRUE(TurnPages(shell, 2));
  ASSERT_NE(PlaceOf(player), saved);
  Press(shell, at::kWinQuickLoad, vk::kF1 + 8);
  EXPECT_EQ(shell.form->Mode(), kModeGame);
  ASSERT_TRUE(RunToPageWait(shell));
  EXPECT_EQ(PlaceOf(player), saved);
  EXPECT_FALSE(player.Paused());
  EXPECT_FALSE(menu->Locked());
  EXPECT_TRUE(menu->GetEnabled(kWinQuickLoad));
  // The loaded game's name comes from its variables.
  EXPECT_EQ(shell.form->GivenName(), texts::ToCp932("ユイ"));
  EXPECT_TRUE(shell.MessagesUtf8().empty());
}

INSTANTIATE_TEST_SUITE_P(Flow, QuickSaveAndLoad, testing::Values(Way{"Button", false}, Way{"Key", true}),
                         [](const testing::TestParamInfo<Way>& param_info) { return param_info.param.name; });

TEST(Flow, TheTitlesQuickLoadStartsTheQuickSavedGame) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  ASSERT_TRUE(StartNewGame(shell, "星野", "ユイ"));
  ASSERT_TRUE(TurnPages(shell, 1));
  const StoryPlace saved = PlaceOf(shell.form->Player());
  ClickAt(shell, at::kWinQuickSave);
  // Back to the title through the system menu and its dialog.
  ClickAt(shell, at::kWinSystem);
  ClickAt(shell, at::kSysTitle);
  ClickAt(shell, at::kYes);
  ASSERT_EQ(shell.form->Mode(), kModeTitle);
  ASSERT_TRUE(TitleMenu(shell)->GetEnabled(kTitleQuickLoad));
  ClickAt(shell, at::kTitleQuickLoad);
  EXPECT_EQ(shell.form->Mode(), kModeGame);
  EXPECT_EQ(shell.form->Flow().Screen(), nullptr);
  ASSERT_TRUE(RunToPageWait(shell));
  EXPECT_EQ(PlaceOf(shell.form->Player()), saved);
  EXPECT_FALSE(shell.form->Flow().SysMenu()->Locked());
}

// A damaged quick save, loaded from the story or from the title.
struct DamagedLoad {
  const char* name;
  bool from_title;
};

class DamagedQuickSave : public testing::TestWithParam<DamagedLoad> {};

TEST_P(DamagedQuickSave, LeavesTheGameWhereItWasAndSaysSo) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  ASSERT_TRUE(StartNewGame(shell, "星野", "ユイ"));
  ASSERT_TRUE(TurnPages(shell, 1));
  ClickAt(shell, at::kWinQuickSave);
  std::vector<uint8_t> bytes = ReadFile(shell.SaveFolder() / "TSL_36.Sav");
  ASSERT_GT(bytes.size(), 64u);
  bytes.resize(bytes.size() / 2);  // cut short, as a write that stopped halfway
  shell.folder.Write("install/Saves/TSL_36.Sav", std::string(bytes.begin(), bytes.end()));
  if (GetParam().from_title) {
    ClickAt(shell, at::kWinSystem);
    ClickAt(shell, at::kSysTitle);
    ClickAt(shell, at::kYes);
    ASSERT_EQ(shell.form->Mode(), kModeTitle);
  } else {
    ASSERT_TRUE(TurnPages(shell, 1));
  }
  const Point quick_load = GetParam().from_title ? at::kTitleQuickLoad : at::kWinQuickLoad;
  shell.Move(quick_load.x, quick_load.y);
  shell.RunFrames(2);
  TScnPlay& player = shell.form->Player();
  const ShellMode mode = shell.form->Mode();
  const StoryPlace place = PlaceOf(player);
  const bool running = player.Running();
  const auto screen = SceneCopy(shell);
  const size_t sound_calls = shell.sound.calls.size();

  ClickAt(shell, quick_load);
  shell.RunFrames(2);
  // Said in the game, over the picture; no message box stops the game.
  const TNotice* notice = shell.form->Flow().Notice();
  ASSERT_TRUE(notice && notice->Visible());
  EXPECT_EQ(notice->Text(), texts::kLoadFailed);
  EXPECT_TRUE(shell.MessagesUtf8().empty());
  EXPECT_EQ(shell.form->Mode(), mode);
  EXPECT_EQ(PlaceOf(player), place);
  EXPECT_EQ(player.Running(), running);
  EXPECT_FALSE(player.Paused());
  // The music goes on: nothing was stopped or started.
  const std::vector<std::string> later(shell.sound.calls.begin() + sound_calls, shell.sound.calls.end());
  for (const std::string& call : later) EXPECT_TRUE(call.find("WSM") == std::string::npos) << call;
  EXPECT_EQ(Title(shell) != nullptr, GetParam().from_title);
  EXPECT_TRUE(SamePixels(*SceneCopy(shell), *screen));
}

INSTANTIATE_TEST_SUITE_P(Flow, DamagedQuickSave,
                         testing::Values(DamagedLoad{"FromTheStory", false}, DamagedLoad{"FromTheTitle", true}),
                         [](const testing::TestParamInfo<DamagedLoad>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tessel::test
