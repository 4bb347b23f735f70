// The scenario's requests to the shell ('@external'): the automatic save into the rotating slots 37
// to 40, and the opening movie, which takes over from the story's music and comes back to the story.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "common/text.h"
#include "flow_steps.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "scenario/windows/message_windows.h"
#include "shell/shell_texts.h"
#include "support/temp_folder.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;

struct SlotCase {
  const char* name;
  // Age in minutes of TSL_37.Sav .. TSL_40.Sav; -1: missing.
  int ages[4];
  int chosen;
};

class AutoSaveSlot : public testing::TestWithParam<SlotCase> {};

TEST_P(AutoSaveSlot, IsTheFirstMissingElseTheOldest) {
  TempFolder folder;
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 4; ++i) {
    if (GetParam().ages[i] < 0) continue;
    const fs::path path = folder.Write("TSL_" + std::to_string(37 + i) + ".Sav", "saved");
    fs::last_write_time(path, now - std::chrono::minutes(GetParam().ages[i]));
  }
  EXPECT_EQ(ChooseAutoSaveSlot(folder.path()), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, AutoSaveSlot,
    testing::Values(SlotCase{"None", {-1, -1, -1, -1}, 37}, SlotCase{"FirstOnly", {5, -1, -1, -1}, 38},
                    SlotCase{"AGap", {5, -1, 9, -1}, 38}, SlotCase{"LastMissing", {1, 2, 3, -1}, 40},
                    SlotCase{"AllOldestThird", {5, 7, 30, 1}, 39}, SlotCase{"AllOldestFirst", {30, 7, 5, 1}, 37},
                    SlotCase{"AllEqual", {4, 4, 4, 4}, 37}, SlotCase{"TwoOldestEqual", {1, 9, 2, 9}, 38}),
    [](const testing::TestParamInfo<SlotCase>& param_info) { return param_info.param.name; });

constexpr const char* kRequests =
    "@music play 1\n"
    "#0 一\n"
    "@external \"AutoSave\"\n"
    "@external \"OpeningMovie\"\n"
    "#1 二\n";

std::string Utf8(std::string_view cp932) { return Cp932ToUtf8Lossy(cp932); }

// The story of kRequests, started at once, on its first page.
bool StartRequests(ShellFixture& shell) {
  if (!InstallScenario(shell, {{"NewGame", kRequests}}) || !shell.Start()) return false;
  shell.form->FormShow();
  return RunToPageWait(shell);
}

TEST(Flow, AnAutomaticSaveGoesToTheFirstMissingSlotAndLoadsThePageAfterIt) {
  ShellFixture shell({"tessel.scb"});
  shell.folder.Write("install/Saves/TSL_37.Sav", "an older automatic save");
  ASSERT_TRUE(StartRequests(shell));
  shell.Move(at::kScene.x, at::kScene.y);
  ClickAt(shell, at::kScene);
  ASSERT_TRUE(RunToPageWait(shell));
  TScnPlay& player = shell.form->Player();
  EXPECT_EQ(Utf8(player.Windows().ShownText()), "二");
  EXPECT_EQ(shell.form->Mode(), kModeGame);  // no movie installed: the story goes on
  const fs::path saved = shell.SaveFolder() / "TSL_38.Sav";
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_EQ(ReadFile(shell.SaveFolder() / "TSL_37.Sav").size(), 23u);  // left alone
  EXPECT_FALSE(fs::exists(shell.SaveFolder() / "TSL_39.Sav"));
  EXPECT_TRUE(shell.MessagesUtf8().empty());

  // The save holds the story where it asked for it: the next page comes after it.
  ASSERT_TRUE(shell.form->Flow().LoadGame(saved));
  shell.Move(at::kScene.x + 1, at::kScene.y);
  ASSERT_TRUE(RunToPageWait(shell));
  EXPECT_EQ(Utf8(player.Windows().ShownText()), "二");
}

struct MovieCase {
  const char* name;
  bool real;         // the sample's movie, else a file that does not decode
  bool right_click;  // ended by the right button, else by Escape
};

class OpeningMovieRequest : public testing::TestWithParam<MovieCase> {};

TEST_P(OpeningMovieRequest, StopsTheMusicAndHoldsTheStoryWhileItPlays) {
  const fs::path movie = fs::path(TESSEL_BINARY_DIR) / "game" / "data" / "tessel_op.mpg";
  if (GetParam().real && !fs::exists(movie)) GTEST_SKIP() << "build game_movie";
  ShellFixture shell({"tessel.scb"});
  if (GetParam().real) {
    fs::create_symlink(movie, shell.install_folder / "tessel_op.mpg");
  } else {
    shell.folder.Write("install/tessel_op.mpg", "not a movie");
  }
  ASSERT_TRUE(StartRequests(shell));
  TScnPlay& player = shell.form->Player();
  shell.Move(at::kScene.x, at::kScene.y);
  const size_t sound_calls = shell.sound.calls.size();
  ClickAt(shell, at::kScene);
  if (!GetParam().real) {
    ASSERT_TRUE(RunToPageWait(shell));
    EXPECT_EQ(shell.form->Mode(), kModeGame);
    EXPECT_EQ(Utf8(player.Windows().ShownText()), "二");
    return;
  }
  ASSERT_TRUE(RunUntil(
      shell, [&] { return shell.form->Mode() == kModeMovie; }, 30));
  const std::vector<std::string> later(shell.sound.calls.begin() + sound_calls, shell.sound.calls.end());
  EXPECT_NE(std::find(later.begin(), later.end(), "StopWSM"), later.end());
  EXPECT_TRUE(player.Paused());
  EXPECT_FALSE(player.SkipActive());
  EXPECT_FALSE(shell.form->Flow().WinMenu()->Shown());
  // The left button does nothing to it.
  const uint32_t position = player.Position();
  ClickAt(shell, at::kScene);
  shell.RunFrames(5);
  EXPECT_EQ(player.Position(), position);
  EXPECT_EQ(shell.form->Mode(), kModeMovie);

  // Escape or the right button ends it; the story goes on to its next page.
  if (GetParam().right_click) {
    ClickAt(shell, at::kScene, platform::button::kRight);
  } else {
    shell.Key(vk::kEscape);
  }
  ASSERT_TRUE(RunUntil(
      shell, [&] { return shell.form->Mode() == kModeGame; }, 5));
  EXPECT_FALSE(player.Paused());
  ASSERT_TRUE(RunToPageWait(shell));
  EXPECT_EQ(Utf8(player.Windows().ShownText()), "二");
}

INSTANTIATE_TEST_SUITE_P(Flow, OpeningMovieRequest,
                         testing::Values(MovieCase{"EndedByEscape", true, false},
                                         MovieCase{"EndedByTheRightButton", true, true},
                                         MovieCase{"Undecodable", false, false}),
                         [](const testing::TestParamInfo<MovieCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tessel::test
