// The backlog view: opened, scrolled and closed by wheel, keys and its scroll bar; voice frames with
// hover and replay; the speaker-line cut that keeps a voice; a golden frame of a scrolled view.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/text.h"
#include "formats/picture_set.h"
#include "formats/picture_writer.h"
#include "graphics/text_layout.h"
#include "message_fixture.h"
#include "platform/input.h"
#include "scenario/backlog/backlog.h"
#include "scenario/backlog/backlog_scroll_bar.h"
#include "scenario/sound/scenario_sound.h"
#include "support/golden.h"
#include "support/recording_sound_library.h"

namespace tessel::test {
namespace {

// Story pages: a voiced speaker with two text lines, a page separator; `pages` times, each voice at
// its own offset in the pack.
std::string VoicedStory(int pages) {
  std::string source = "@window \"イベント\"\n";
  for (int i = 0; i < pages; ++i) {
    source += "@voice pack 1 " + std::to_string(4096 * (i + 1)) + " 8000\n";
    source += "#" + std::to_string(i + 1) + " 【美咲】「夜" + std::to_string(i) + "だね」/c\n";
    source += "星が見える。/p\n";
  }
  return source;
}

struct BarPart {
  const char* name;
  int y;
  int height;
};

// A scroll bar set with its column at x 600: down, up, the knob (track 100 .. 300), close; each part
// a solid square in its own colour.
constexpr BarPart kBarParts[] = {
    {"N_DOWN", 360, 30}, {"N_UP", 60, 30}, {"NV_BAR", 100, 40}, {"SV_BAR", 300, 40}, {"N_CLOSE", 400, 30}};

std::vector<uint8_t> ScrollBarSet(std::span<const BarPart> parts = kBarParts) {
  std::vector<std::unique_ptr<TDIBUnit>> units;
  std::vector<PictureSetEntry> entries;
  for (const BarPart& part : parts) {
    auto unit = std::make_unique<TDIBUnit>();
    unit->CreateBlank(30, part.height, 24);
    for (int y = 0; y < part.height; ++y)
      for (int x = 0; x < 30; ++x) {
        uint8_t* pixel = unit->PixelAt(x, y);
        pixel[0] = 40;
        pixel[1] = static_cast<uint8_t>(part.y / 2);
        pixel[2] = 200;
      }
    unit->PosX = 600;
    unit->PosY = part.y;
    entries.push_back(PictureSetEntry{part.name, unit.get(), PictureFormat::BM, {}});
    units.push_back(std::move(unit));
  }
  return WritePictureSet(std::nullopt, entries);
}

class BacklogViewTest : public MessageTest {
 protected:
  // Starts the story of `pages` voiced pages and reads to its last page, which stays waiting.
  void Read(int pages) {
    Start(VoicedStory(pages));
    player->Sound().Attach(&sound, nullptr);
    player->Sound().SetVoicePackPath("voices.vpk");
    for (int i = 0; i < 400 && History().Count() < 4 * pages; ++i) {
      Frame();
      if (History().Count() < 4 * pages) Click();
    }
    Frames(2);
  }
  Backlog& History() { return player->History(); }
  // Opens the view with the wheel, as the shell does when the window menu allows it.
  void Open() {
    player->ToggleBacklog();
    Frame();
  }
  void Move(int x, int y) {
    player->MouseMove(0, x, y);
    Frame();
  }

  RecordingSoundLibrary sound;
};

TEST_F(BacklogViewTest, WheelOpensScrollsAndCloses) {
  Read(12);  // 48 lines, more than the 20 rows of the view
  ASSERT_EQ(History().Count(), 48);
  Open();
  ASSERT_TRUE(player->BacklogOpen());
  EXPECT_TRUE(player->Paused());
  EXPECT_EQ(visibility.back(), false);
  const int newest = History().ScrollPosition();
  EXPECT_EQ(newest, 48 - 20);  // the newest lines fill the view
  EXPECT_EQ(History().ScrollBar().Position(), newest);

  player->WheelUp();
  player->WheelUp();
  EXPECT_EQ(History().ScrollPosition(), newest - 2);
  EXPECT_EQ(History().ScrollBar().Position(), newest - 2);
  player->WheelDown();
  EXPECT_EQ(History().ScrollPosition(), newest - 1);
  for (int i = 0; i < 5; ++i) player->WheelDown();  // stops at the newest lines
  EXPECT_EQ(History().ScrollPosition(), newest);

  // The wheel as the shell routes it: opening again while open closes.
  player->ToggleBacklog();
  EXPECT_FALSE(player->BacklogOpen());
  EXPECT_FALSE(player->Paused());
  EXPECT_EQ(visibility.back(), true);
}

struct CloseCase {
  const char* name;
  std::function<void(BacklogViewTest&)> close;
};

class BacklogCloseTest : public BacklogViewTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(BacklogCloseTest, ClosesAndPutsTheSceneBack) {
  Read(3);
  const auto before = Crop(0, 0, 800, 600);
  Open();
  ASSERT_TRUE(player->BacklogOpen());
  EXPECT_FALSE(ShowsBackground(0, 0, 800, 600));
  GetParam().close(*this);
  Frame();
  EXPECT_FALSE(player->BacklogOpen());
  const auto after = Crop(0, 0, 800, 600);
  EXPECT_EQ(0, std::memcmp(before->Pixels, after->Pixels, static_cast<size_t>(before->Stride) * 600));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BacklogCloseTest,
    ::testing::Values(
        CloseCase{"RightClick", [](BacklogViewTest& test) { test.Click(1); }},
        CloseCase{"Escape", [](BacklogViewTest& test) { test.player->KeyDown(platform::vk::kEscape, 0); }},
        CloseCase{"Backspace", [](BacklogViewTest& test) { test.player->KeyDown(platform::vk::kBackspace, 0); }},
        CloseCase{"ScrollBarClose",
                  [](BacklogViewTest& test) {
                    // The close button of the plain bar sits at the bottom right.
                    test.Click(0, 760, 570);
                  }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(BacklogViewTest, KeysScrollByALineAndByAPage) {
  namespace vk = platform::vk;
  struct Case {
    std::vector<int> keys;
    int back;  // lines back from the newest afterwards
  };
  const std::vector<Case> cases = {
      {{vk::kUp}, 1},
      {{vk::kUp, vk::kUp, vk::kDown}, 1},
      {{vk::kDown}, 0},  // already at the newest
      {{vk::kPageUp}, 20},
      {{vk::kPageUp, vk::kPageUp}, 28},  // stops at the oldest
      {{vk::kPageUp, vk::kPageUp, vk::kPageDown}, 8},
      {{vk::kPageUp, vk::kUp, vk::kPageDown, vk::kPageDown}, 0},
      {{vk::kSpace, vk::kCtrl, vk::kHome}, 0},  // not the view's keys: nothing moves, nothing closes
  };
  Read(12);  // 48 lines, 20 rows: positions 0 .. 28
  Open();
  const int newest = History().ScrollPosition();
  ASSERT_EQ(newest, 28);
  for (const Case& c : cases) {
    for (int key : c.keys) player->KeyDown(key, 0);
    Frame();
    EXPECT_TRUE(player->BacklogOpen());
    EXPECT_EQ(History().ScrollPosition(), newest - c.back) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(History().ScrollBar().Position(), History().ScrollPosition());
    while (History().ScrollPosition() < newest) player->WheelDown();
  }
  EXPECT_EQ(player->State(), kStatePageWait);
}

TEST_F(BacklogViewTest, KeysFocusTheVoiceFramesAndEnterReplaysTheFocusedOne) {
  namespace vk = platform::vk;
  Read(3);
  Open();
  const auto& buttons = History().VoiceButtons();
  ASSERT_EQ(buttons.size(), 3u);
  auto cyan = [&](int i) {
    const Rect r = buttons[static_cast<size_t>(i)].rect;
    return CountColour(r.left - 1, r.top - 1, r.left + 1, r.bottom, 0, 255, 255) > 0;
  };
  EXPECT_EQ(History().HoveredButton(), -1);
  struct Step {
    int key;
    int focused;
  };
  // Right and Tab go down the view, Left up it; both wrap; from no focus Left starts at the bottom.
  for (const Step& step : {Step{vk::kLeft, 2}, Step{vk::kRight, 0}, Step{vk::kTab, 1}, Step{vk::kRight, 2},
                           Step{vk::kTab, 0}, Step{vk::kLeft, 2}, Step{vk::kLeft, 1}}) {
    player->KeyDown(step.key, 0);
    Frame();
    EXPECT_EQ(History().HoveredButton(), step.focused) << step.key;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cyan(i), i == step.focused) << step.key << " frame " << i;
  }
  sound.calls.clear();
  player->KeyDown(vk::kEnter, 0);
  Frame();
  EXPECT_EQ(sound.CallsStartingWith("PlayVoice"), std::vector<std::string>{"PlayVoice voices.vpk|8192|8000|100"});

  // The pointer takes the highlight over, and the keys go on from it.
  const Rect last = buttons[2].rect;
  Move(last.left + 40, last.top + 10);
  EXPECT_EQ(History().HoveredButton(), 2);
  EXPECT_FALSE(cyan(1));
  player->KeyDown(vk::kLeft, 0);
  Frame();
  EXPECT_EQ(History().HoveredButton(), 1);
  EXPECT_FALSE(cyan(2));
  EXPECT_TRUE(player->BacklogOpen());
}

TEST_F(BacklogViewTest, TheKeyFocusStaysOnItsLineWhileScrollingAndMovesInWhenItLeavesTheView) {
  namespace vk = platform::vk;
  Read(12);
  Open();
  player->KeyDown(vk::kPageUp, 0);
  player->KeyDown(vk::kPageUp, 0);  // the oldest lines
  player->KeyDown(vk::kRight, 0);
  player->KeyDown(vk::kRight, 0);  // the second frame of the view
  Frame();
  ASSERT_EQ(History().ScrollPosition(), 0);
  ASSERT_EQ(History().HoveredButton(), 1);
  const int line = History().VoiceButtons()[1].line;
  // One line on: the first frame's line leaves the view, the focused one stays focused, now first.
  player->KeyDown(vk::kDown, 0);
  Frame();
  ASSERT_EQ(History().HoveredButton(), 0);
  EXPECT_EQ(History().VoiceButtons()[0].line, line);
  // A page on: that line has left the view too; the nearest frame still shown takes the focus.
  player->KeyDown(vk::kPageDown, 0);
  Frame();
  ASSERT_EQ(History().HoveredButton(), 0);
  EXPECT_GT(History().VoiceButtons()[0].line, line);
}

TEST_F(BacklogViewTest, EmptyHistoryDoesNotOpen) {
  Start("@wait 0\n");
  Frame();
  ASSERT_EQ(History().Count(), 0);
  player->ToggleBacklog();
  EXPECT_FALSE(player->BacklogOpen());
  EXPECT_FALSE(player->Paused());
}

TEST_F(BacklogViewTest, ScrollBarRangeNeverNegativeWithFewLines) {
  Read(1);  // 4 lines in 20 rows
  Open();
  ASSERT_TRUE(player->BacklogOpen());
  EXPECT_EQ(History().ScrollBar().Maximum(), 0);
  EXPECT_EQ(History().ScrollPosition(), 0);
  player->WheelDown();
  player->WheelUp();
  EXPECT_EQ(History().ScrollPosition(), 0);
  EXPECT_EQ(History().VoiceButtons().size(), 1u);
}

TEST_F(BacklogViewTest, LongVoicedSpeakerNameIsCutSoTheVoiceStays) {
  Start("@wait 0\n");
  const std::string name(70, 'a');
  std::array<uint8_t, kVoiceReferenceSize> voice{};
  voice[12] = 0x40;  // size
  voice[17] = 0x10;  // offset 4096
  History().AddSpeaker(name, voice);
  History().AddSpeaker(name, std::array<uint8_t, kVoiceReferenceSize>{});
  const auto voiced = *History().Line(0);
  const auto silent = *History().Line(1);
  // "%【" + 37 bytes + "】" + zero, then "#" and the whole reference to the line's end.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(voiced.data()) + 3, 37), name.substr(0, 37));
  EXPECT_EQ(voiced[42], 0);
  EXPECT_EQ(voiced[43], '#');
  EXPECT_TRUE(std::equal(voice.begin(), voice.end(), voiced.begin() + 44));
  // Without a voice the name keeps its 58 bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(silent.data()) + 3, 58), name.substr(0, 58));
}

TEST_F(BacklogViewTest, RestoredSpeakerLineWhoseVoiceRunsPastTheLineHasNoFrame) {
  Start("@wait 0\n");
  Frame();
  // A speaker line as a save may hold it: the name's zero byte at 43, so that "#" and a 20-byte
  // reference would end one byte past the 64-byte line; then the paragraph's end.
  std::span<uint8_t> lines = History().Lines();
  std::fill(lines.begin(), lines.begin() + 2 * kHistoryLineSize, 0x30);
  lines[0] = '%';
  lines[43] = 0;
  lines[44] = '#';
  lines[kHistoryLineSize] = '/';
  lines[kHistoryLineSize + 1] = 0;
  History().SetIndexes(2, 2);
  Open();
  ASSERT_TRUE(player->BacklogOpen());
  EXPECT_TRUE(History().VoiceButtons().empty());
}

TEST_F(BacklogViewTest, VoiceButtonHoverAndClickReplaysItsVoice) {
  Read(3);
  const std::vector<uint8_t> scene_voice(player->Sound().ReplayReference().begin(),
                                         player->Sound().ReplayReference().end());
  Open();
  const auto& buttons = History().VoiceButtons();
  ASSERT_EQ(buttons.size(), 3u);
  const Rect second = buttons[1].rect;
  EXPECT_LT(second.top, second.bottom);
  // The frame is blue until the pointer enters it, then cyan.
  EXPECT_GT(CountColour(second.left - 1, second.top - 1, second.left + 1, second.bottom, 0, 0, 255), 0);
  Move(second.left + 40, second.top + 10);
  EXPECT_EQ(History().HoveredButton(), 1);
  EXPECT_GT(CountColour(second.left - 1, second.top - 1, second.left + 1, second.bottom, 0, 255, 255), 0);
  EXPECT_EQ(CountColour(second.left - 1, second.top - 1, second.left + 1, second.bottom, 0, 0, 255), 0);

  sound.calls.clear();
  Click(0, second.left + 40, second.top + 10);
  Frame();
  const auto played = sound.CallsStartingWith("PlayVoice");
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0], "PlayVoice voices.vpk|8192|8000|100");

  // Outside every frame a click replays nothing; leaving restores the reference of the scene.
  Move(second.left + 40, 590);
  EXPECT_EQ(History().HoveredButton(), -1);
  sound.calls.clear();
  Click(0, 300, 590);
  Frame();
  EXPECT_TRUE(sound.CallsStartingWith("PlayVoice").empty());
  Click(1);
  Frame();
  EXPECT_TRUE(std::ranges::equal(player->Sound().ReplayReference(), scene_voice));
}

TEST_F(BacklogViewTest, ScrollBarFromItsPictureSetScrollsDragsAndCloses) {
  resources["DATA\\VscrBar.mbf"] = ScrollBarSet();
  Read(12);
  Open();
  BacklogScrollBar& bar = History().ScrollBar();
  const int newest = History().ScrollPosition();
  ASSERT_EQ(newest, 28);
  // The knob stands at the end of its track, drawn from the set.
  EXPECT_EQ(bar.Thumb().top, 300);
  EXPECT_EQ(CountColour(600, 300, 630, 340, 200, 50, 40), 30 * 40);  // the normal knob

  sound.calls.clear();
  Move(610, 70);  // the pointer enters item 1, which asks for the focus sound
  EXPECT_EQ(sound.CallsStartingWith("PlayStaticWav"), std::vector<std::string>{"PlayStaticWav focus 50"});
  Click(0, 610, 70);  // item 1: one line back, with the click sound
  Frame();
  EXPECT_EQ(History().ScrollPosition(), newest - 1);
  EXPECT_EQ(sound.CallsStartingWith("PlayStaticWav").back(), "PlayStaticWav click 50");
  Click(0, 610, 370);  // item 0: one line on
  Frame();
  EXPECT_EQ(History().ScrollPosition(), newest);

  // Dragging the knob to the top of its track shows the oldest lines.
  Click(0, 610, 310);
  Frame();
  Move(610, 20);
  player->MouseUp(0, 0, 610, 20);
  EXPECT_EQ(History().ScrollPosition(), 0);
  EXPECT_EQ(bar.Thumb().top, 100);

  Click(0, 760, 570);  // where the plain bar's close button would be: nothing there
  Frame();
  EXPECT_TRUE(player->BacklogOpen());
  Click(0, 610, 410);  // item 3
  Frame();
  EXPECT_FALSE(player->BacklogOpen());
}

struct FallbackCase {
  const char* name;
  std::vector<uint8_t> set;
};

class BacklogBarFallbackTest : public BacklogViewTest, public ::testing::WithParamInterface<FallbackCase> {};

// A set the bar cannot be made from gives the plain bar, which scrolls and closes the view.
TEST_P(BacklogBarFallbackTest, PlainBarTakesOver) {
  resources["DATA\\VscrBar.mbf"] = GetParam().set;
  Read(12);
  Open();
  ASSERT_TRUE(player->BacklogOpen());
  const int newest = History().ScrollPosition();
  EXPECT_EQ(History().ScrollBar().Thumb().right, 788);  // the plain column at the right edge
  Click(0, 760, 20);                                    // the plain up button
  Frame();
  EXPECT_EQ(History().ScrollPosition(), newest - 1);
  Click(0, 760, 570);  // the plain close button
  Frame();
  EXPECT_FALSE(player->BacklogOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Sets, BacklogBarFallbackTest,
    ::testing::Values(FallbackCase{"NoSlider", ScrollBarSet(std::span(kBarParts).first(2))},
                      FallbackCase{"SliderNotThird", ScrollBarSet(std::vector<BarPart>{{"NV_BAR", 100, 40},
                                                                                       {"N_DOWN", 360, 30},
                                                                                       {"N_UP", 60, 30},
                                                                                       {"N_CLOSE", 400, 30}})},
                      FallbackCase{"NoParts", ScrollBarSet(std::span<const BarPart>())},
                      FallbackCase{"NotASet", std::vector<uint8_t>{'M', 'B', 'F', '0', 0xFF, 0xFF, 0xFF, 0x7F}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(BacklogViewTest, GoldenScrolledWithVoiceButtonUnderPointer) {
  Read(8);
  Open();
  player->WheelUp();
  player->WheelUp();
  player->WheelUp();
  Frame();
  const auto& buttons = History().VoiceButtons();
  ASSERT_FALSE(buttons.empty());
  Move(buttons[0].rect.left + 30, buttons[0].rect.top + 8);
  ASSERT_EQ(History().HoveredButton(), 0);
  EXPECT_TRUE(MatchesGolden(*box.Screen, "backlog/scrolled_hover"));
}

}  // namespace
}  // namespace tessel::test
