// The sample game's backlog in the shell: the wheel opens, scrolls and closes it as the window routes
// it, its scroll bar is the menu of "Data\VscrBar.mbf", its voice buttons replay the voiced lines, and
// a saved game brings the same history and the same backlog picture back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/backlog/backlog.h"
#include "scenario/backlog/backlog_scroll_bar.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/buttons/script_menus.h"
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"
#include "shell_fixture.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

using Kind = platform::InputEventKind;

void Send(ShellFixture& shell, Kind kind, int x = 0, int y = 0) {
  platform::InputEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  shell.Send(event);
  shell.Frame();
}

void Wheel(ShellFixture& shell, bool up) { Send(shell, up ? Kind::kWheelUp : Kind::kWheelDown); }
void Move(ShellFixture& shell, int x, int y) { Send(shell, Kind::kMove, x, y); }

bool Waiting(const TScnPlay& player) {
  const int state = player.State();
  return state == kStateWaitPlayer || state == kStateClickWait || state == kStatePageWait || state == kStateCornerWait;
}

// Plays the story by clicks (each choice by its first button) through the workshop's voiced scene,
// and stops at the first wait after it; false when that never came.
bool RunPastTheVoicedScene(ShellFixture& shell) {
  if (!shell.StartAndRun(5)) return false;
  TScnPlay& player = shell.form->Player();
  bool heard = false;
  for (int frame = 0; frame < 20000; ++frame) {
    if (player.FileName() == "Sounds") heard = true;
    if (heard && player.FileName() != "Sounds" && Waiting(player)) return true;
    if (player.State() == kStateButtonSelection && !player.Buttons().List().empty()) {
      const tagSBUTTON& button = player.Buttons().List().front();
      Move(shell, button.left + 8, button.top + 8);
      shell.Click(button.left + 8, button.top + 8);
    } else if (const TMenuMan* menu = player.Menus().Menu1(); menu && player.State() == kStateButtonSelection) {
      // A script menu (the album): its first item that can be chosen, by the middle of its picture.
      for (int i = 0; i < menu->ItemCount(); ++i) {
        const tagMENUITEM& item = *menu->Item(i);
        if (!item.enabled || !item.shown || !item.N) continue;
        Move(shell, item.N->PosX + item.N->Width / 2, item.N->PosY + item.N->Height / 2);
        shell.Click(item.N->PosX + item.N->Width / 2, item.N->PosY + item.N->Height / 2);
        break;
      }
    } else if (Waiting(player)) {
      shell.Click(400, 300);
    } else {
      shell.Frame();
    }
  }
  ADD_FAILURE() << "state " << player.State() << " in " << player.FileName() << " at " << player.Position();
  return false;
}

std::unique_ptr<TDIBUnit> Screen(ShellFixture& shell) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(800, 600, 24);
  shell.form->Compositor().Grab(unit.get(), nullptr, 0, 0);
  return unit;
}

bool SamePixels(const TDIBUnit& a, const TDIBUnit& b) {
  return a.Stride == b.Stride && std::memcmp(a.Pixels, b.Pixels, static_cast<size_t>(a.Stride) * 600) == 0;
}

std::vector<uint8_t> HistoryBytes(TScnPlay& player) {
  const auto lines = player.History().Lines();
  return std::vector<uint8_t>(lines.begin(), lines.end());
}

class SampleBacklog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RunPastTheVoicedScene(shell));
    // The pointer rests away from the voice buttons and the bar.
    Move(shell, 300, 596);
  }
  TScnPlay& Player() { return shell.form->Player(); }

  ShellFixture shell;
};

TEST_F(SampleBacklog, WheelOpensScrollsAndClosesAsTheWindowRoutesIt) {
  Backlog& history = Player().History();
  ASSERT_GT(history.Count(), 20);  // more lines than the view's rows
  Wheel(shell, true);
  ASSERT_TRUE(Player().BacklogOpen());
  const int newest = history.ScrollPosition();
  EXPECT_GT(newest, 0);
  // With the view open the wheel scrolls it: up goes back, down forward.
  Wheel(shell, true);
  Wheel(shell, true);
  EXPECT_EQ(history.ScrollPosition(), newest - 2);
  Wheel(shell, false);
  EXPECT_EQ(history.ScrollPosition(), newest - 1);
  EXPECT_TRUE(Player().BacklogOpen());
  shell.Click(400, 300, platform::button::kRight);
  shell.Frame();
  EXPECT_FALSE(Player().BacklogOpen());

  // A paused player keeps its wheel: up scrolls nothing open, so nothing opens.
  Player().SetPaused(true);
  Wheel(shell, true);
  EXPECT_FALSE(Player().BacklogOpen());
  Player().SetPaused(false);

  // Wheel down with the view closed advances the story like a click.
  ASSERT_TRUE(Waiting(Player()));
  const uint32_t at = Player().Position();
  shell.RunFrames(3);
  ASSERT_EQ(Player().Position(), at);
  Wheel(shell, false);
  shell.RunFrames(3);
  EXPECT_NE(Player().Position(), at);
}

TEST_F(SampleBacklog, ScrollBarIsTheMenuOfItsPictureSet) {
  Wheel(shell, true);
  ASSERT_TRUE(Player().BacklogOpen());
  BacklogScrollBar& bar = Player().History().ScrollBar();
  // The knob stands at the bottom end of the set's track (44 .. 468) for the newest lines.
  EXPECT_EQ(bar.Thumb(), (Rect{748, 468, 788, 516}));
  // The pointer on the up button shows its focus picture and is heard.
  shell.sound.calls.clear();
  Move(shell, 768, 24);
  EXPECT_EQ(shell.sound.CallsStartingWith("PlayStaticWav"), std::vector<std::string>{"PlayStaticWav focus 50"});
  auto bar_area = std::make_unique<TDIBUnit>();
  bar_area->CreateBlank(52, 600, 24);
  shell.form->Compositor().Grab(bar_area.get(), nullptr, 748, 0);
  EXPECT_TRUE(MatchesGolden(*bar_area, "backlog/sample_scroll_bar_up_focused"));

  const int newest = Player().History().ScrollPosition();
  shell.Click(768, 24);  // one line back
  shell.Frame();
  EXPECT_EQ(Player().History().ScrollPosition(), newest - 1);
  shell.Click(768, 536);  // one line on
  shell.Frame();
  EXPECT_EQ(Player().History().ScrollPosition(), newest);

  // The knob dragged to the top of its track shows the oldest lines.
  Move(shell, 768, 480);
  Send(shell, Kind::kDown, 768, 480);
  Move(shell, 768, 40);
  Send(shell, Kind::kUp, 768, 40);
  EXPECT_EQ(Player().History().ScrollPosition(), 0);
  EXPECT_EQ(bar.Thumb().top, 44);

  shell.Click(768, 574);  // close
  shell.Frame();
  EXPECT_FALSE(Player().BacklogOpen());
}

TEST_F(SampleBacklog, VoiceButtonReplaysItsVoicedLine) {
  // The voices the story played, in order.
  const std::vector<std::string> spoken = shell.sound.CallsStartingWith("PlayVoice");
  ASSERT_GE(spoken.size(), 3u);
  Wheel(shell, true);
  ASSERT_TRUE(Player().BacklogOpen());
  const auto& buttons = Player().History().VoiceButtons();
  ASSERT_FALSE(buttons.empty());
  // The newest voiced speaker line is the teacher's last one, the story's last voice.
  const BacklogVoiceButton& last = buttons.back();
  Move(shell, last.rect.left + 40, last.rect.top + 8);
  ASSERT_EQ(Player().History().HoveredButton(), static_cast<int>(buttons.size()) - 1);
  shell.sound.calls.clear();
  shell.Click(last.rect.left + 40, last.rect.top + 8);
  shell.Frame();
  const std::vector<std::string> replayed = shell.sound.CallsStartingWith("PlayVoice");
  ASSERT_EQ(replayed.size(), 1u);
  EXPECT_EQ(replayed[0], spoken.back());
  EXPECT_TRUE(std::ranges::equal(Player().Sound().LastVoice(), last.voice));
  EXPECT_TRUE(Player().BacklogOpen());
}

TEST_F(SampleBacklog, SaveBringsTheHistoryAndItsPictureBack) {
  const std::vector<uint8_t> lines = HistoryBytes(Player());
  const uint32_t write_index = Player().History().WriteIndex();
  const int count = Player().History().Count();
  Wheel(shell, true);
  ASSERT_TRUE(Player().BacklogOpen());
  Wheel(shell, true);
  const auto before = Screen(shell);
  shell.Click(400, 300, platform::button::kRight);
  shell.Frame();
  ASSERT_FALSE(Player().BacklogOpen());
  const std::string path = (shell.folder.path() / "backlog.Sav").string();
  ASSERT_TRUE(Player().SaveState(path));

  // Another run from the start restores the save.
  ShellFixture other;
  ASSERT_TRUE(other.StartAndRun(5));
  TScnPlay& restored = other.form->Player();
  ASSERT_TRUE(restored.RestoreState(path));
  other.RunFrames(3);
  EXPECT_EQ(restored.History().WriteIndex(), write_index);
  EXPECT_EQ(restored.History().Count(), count);
  EXPECT_EQ(HistoryBytes(restored), lines);
  Move(other, 300, 596);
  Wheel(other, true);
  ASSERT_TRUE(restored.BacklogOpen());
  Wheel(other, true);
  EXPECT_TRUE(SamePixels(*before, *Screen(other)));

  // The restored voice references replay the voices the saved run played. (The first press after a
  // restore is dropped; here it falls beside every voice button.)
  other.Click(300, 596);
  other.Frame();
  const auto& buttons = restored.History().VoiceButtons();
  ASSERT_FALSE(buttons.empty());
  const Rect first = buttons.front().rect;
  Move(other, first.left + 40, first.top + 8);
  ASSERT_EQ(restored.History().HoveredButton(), 0);
  other.sound.calls.clear();
  other.Click(first.left + 40, first.top + 8);
  other.Frame();
  const std::vector<std::string> replayed = other.sound.CallsStartingWith("PlayVoice");
  ASSERT_EQ(replayed.size(), 1u);
  // Each run has its own installation folder: the clips compare from the pack's name on.
  auto clip = [](const std::string& call) { return call.substr(call.rfind('/') + 1); };
  const std::vector<std::string> spoken = shell.sound.CallsStartingWith("PlayVoice");
  EXPECT_TRUE(std::ranges::any_of(spoken, [&](const std::string& call) { return clip(call) == clip(replayed[0]); }))
      << replayed[0];
}

}  // namespace
}  // namespace tessel::test
