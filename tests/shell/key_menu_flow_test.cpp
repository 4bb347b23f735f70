// The key menu (TScore) reached from the scenario's "Score" and from the title's KEY: its keys from
// the six flags, the middle and outer rule, the animation and the final story "Dream" by pointer and
// keys, the ways back, and its menu reference once the menu stack has destroyed the menu.
#include <gtest/gtest.h>

#include <string>

#include "flow_steps.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "screens/key_menu.h"
#include "screens/title.h"

namespace tessel::test {
namespace {

namespace vk = platform::vk;

// The sample's key menu ("DATA\鍵メニュー.mbf"): the final entry's centre and a point on no item.
constexpr Point kFinalEntry{400, 444};
constexpr Point kNoItem{400, 120};

// A story that sets the keys of `held` (bit i: the i-th character key), asks for the key menu and
// goes on with one line; and the final story.
std::vector<std::pair<std::string, std::string>> KeyStory(uint8_t held) {
  std::string story;
  for (size_t i = 0; i < kCharacterKeys.size(); ++i) {
    story += "@defflag " + std::string(kCharacterKeys[i]) + " " + std::to_string(120 + i) + "\n";
  }
  for (size_t i = 0; i < kCharacterKeys.size(); ++i) {
    if ((held >> i) & 1) story += "@flag set " + std::string(kCharacterKeys[i]) + "\n";
  }
  story += "#0 鍵を見る\n@external \"Score\"\n#1 戻った\n";
  return {{"NewGame", story}, {"Dream", "#2 夢\n"}};
}

// Starts the story of `held` and runs until the key menu is open.
bool OpenFromStory(ShellFixture& shell, uint8_t held) {
  if (!InstallScenario(shell, KeyStory(held))) return false;
  if (!shell.Start(ShellFixture::Story())) return false;
  shell.form->FormShow();
  shell.Move(kNoItem.x, kNoItem.y);
  return shell.PlayUntil([&](TScnPlay&) { return shell.form->Mode() == kModeKeyMenu; }, kNoItem.x, kNoItem.y, 600);
}

TScore& KeyMenu(ShellFixture& shell) { return *shell.form->Flow().KeyMenu(); }

constexpr uint8_t kAll = 0b111111;
constexpr uint8_t Without(int key) { return static_cast<uint8_t>(kAll & ~(1u << key)); }

struct KeysCase {
  const char* name;
  uint8_t held;
  bool all_keys;  // the final entry is offered and the gate animates
};

class KeyMenuKeys : public testing::TestWithParam<KeysCase> {};

TEST_P(KeyMenuKeys, EnablesTheHeldKeysAndOffersDreamByTheMiddleAndOuterRule) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(OpenFromStory(shell, GetParam().held));
  TScore& score = KeyMenu(shell);
  TMenuMan* menu = score.Menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(score.Active());
  EXPECT_TRUE(shell.form->Player().Paused());
  for (int key = 0; key < kKeyMenuKeys; ++key) {
    EXPECT_EQ(menu->GetEnabled(key), ((GetParam().held >> key) & 1) != 0) << kCharacterKeys[key];
  }
  EXPECT_EQ(score.AllKeys(), GetParam().all_keys);

  if (GetParam().all_keys) {
    // The gate's frames follow one another, each drawn over the picture under them.
    ASSERT_TRUE(RunUntil(
        shell, [&] { return score.DrawnFrame() >= 3; }, 200));
  } else {
    // Without the keys the gate never draws, and a click on the final entry starts nothing.
    shell.RunFrames(70);
    EXPECT_EQ(score.DrawnFrame(), -1);
    ClickAt(shell, kFinalEntry);
    EXPECT_EQ(shell.form->Mode(), kModeKeyMenu);
  }

  // The final entry by the pointer: the final story, or (without the keys) nothing until the right
  // button goes back to the story where it asked.
  ClickAt(shell, kFinalEntry);
  if (GetParam().all_keys) {
    EXPECT_EQ(shell.form->Mode(), kModeGame);
    EXPECT_EQ(shell.form->Player().FileName(), "Dream");
    EXPECT_FALSE(score.Active());
  } else {
    ClickAt(shell, kNoItem, platform::button::kRight);
    EXPECT_EQ(shell.form->Mode(), kModeGame);
    EXPECT_EQ(shell.form->Player().FileName(), "NewGame");
    EXPECT_FALSE(shell.form->Player().Paused());
  }
  EXPECT_EQ(score.Menu(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Flow, KeyMenuKeys,
                         testing::Values(KeysCase{"AllSix", kAll, true},
                                         // The outer rule is met by either outer key alone.
                                         KeysCase{"WithoutZanoa", Without(5), true},
                                         KeysCase{"WithoutVelka", Without(0), true},
                                         // Every middle key is needed, and one outer key.
                                         KeysCase{"WithoutTesmi", Without(2), false},
                                         KeysCase{"MiddleOnly", 0b011110, false}, KeysCase{"VelkaOnly", 0b1, false}),
                         [](const testing::TestParamInfo<KeysCase>& param_info) { return param_info.param.name; });

struct KeyWay {
  const char* name;
  uint8_t held;
  int key;     // pressed after Up, which focuses the final entry (the lowest item)
  bool dream;  // the final story starts; otherwise the key menu closes back into the story
};

class KeyMenuByKeys : public testing::TestWithParam<KeyWay> {};

TEST_P(KeyMenuByKeys, UpFocusesTheFinalEntryAndEnterChoosesItOnlyWhenOffered) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(OpenFromStory(shell, GetParam().held));
  shell.Key(vk::kUp);
  EXPECT_EQ(KeyMenu(shell).Menu()->Focus(), kKeyMenuFinal);
  shell.Key(GetParam().key);
  shell.Frame();
  EXPECT_EQ(shell.form->Mode(), kModeGame);
  EXPECT_EQ(shell.form->Player().FileName(), GetParam().dream ? "Dream" : "NewGame");
  EXPECT_FALSE(shell.form->Player().Paused());
}

INSTANTIATE_TEST_SUITE_P(Flow, KeyMenuByKeys,
                         testing::Values(KeyWay{"EnterStartsDream", kAll, vk::kEnter, true},
                                         KeyWay{"EnterWithoutTheKeysCloses", Without(2), vk::kEnter, false},
                                         KeyWay{"EscapeCloses", kAll, vk::kEscape, false}),
                         [](const testing::TestParamInfo<KeyWay>& param_info) { return param_info.param.name; });

TEST(Flow, TheArrowsWalkTheHeldKeysOnly) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(OpenFromStory(shell, Without(2)));
  TMenuMan* menu = KeyMenu(shell).Menu();
  std::vector<int> seen;
  for (int i = 0; i < 7; ++i) {
    shell.Key(vk::kDown);
    seen.push_back(menu->Focus());
  }
  // Rows from the top, each from the left: Velka and Kardel, Oruno and Pirune, Zanoa (Tesmi is not
  // held), the final entry, and round again.
  EXPECT_EQ(seen, (std::vector<int>{0, 3, 1, 4, 5, kKeyMenuFinal, 0}));
}

TEST(Flow, KeysOfTheStoryDoNothingUnderTheKeyMenu) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(OpenFromStory(shell, kAll));
  TScnPlay& player = shell.form->Player();
  const int state = player.State();
  for (int key : {vk::kSpace, vk::kCtrl, int{'S'}, int{'A'}, vk::kPageUp}) {
    shell.Key(key);
    shell.Frame();
  }
  EXPECT_EQ(shell.form->Mode(), kModeKeyMenu);
  EXPECT_EQ(player.State(), state);
  EXPECT_FALSE(player.SkipActive());
  EXPECT_FALSE(player.AutoMode());
  EXPECT_FALSE(player.BacklogOpen());
  // Only the gate moved on.
  EXPECT_GT(KeyMenu(shell).DrawnFrame(), 0);
  shell.Key(vk::kEscape);
  EXPECT_EQ(shell.form->Mode(), kModeGame);
}

TEST(Flow, TheTitlesKeyOpensTheKeyMenuAndEscapeReturnsToTheTitle) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(InstallScenario(shell, KeyStory(Without(5))));
  ASSERT_TRUE(StartAtTitle(shell));
  // The keys were earned in an earlier story.
  for (size_t i = 0; i + 1 < kCharacterKeys.size(); ++i) *shell.form->Player().FindFlag(kCharacterKeys[i]) = 1;
  shell.form->Flow().GoTitle();
  shell.Frame();
  ASSERT_TRUE(Title(shell)->AnyKey());
  const auto title = ScreenCopy(shell);

  ClickAt(shell, at::kTitleKey);
  ASSERT_EQ(shell.form->Mode(), kModeKeyMenu);
  EXPECT_TRUE(Title(shell)->Suspended());
  EXPECT_TRUE(KeyMenu(shell).AllKeys());
  EXPECT_FALSE(SamePixels(*ScreenCopy(shell), *title));

  shell.Key(vk::kEscape);
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
  EXPECT_FALSE(Title(shell)->Suspended());
  EXPECT_FALSE(shell.form->Player().Running());
}

TEST(Flow, TheKeyMenuForgetsItsMenuOnceTheStackDestroyedIt) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(OpenFromStory(shell, kAll));
  GameFlow& flow = shell.form->Flow();
  TScore& score = KeyMenu(shell);
  ASSERT_NE(score.Menu(), nullptr);

  // Another screen takes the name "Score": the stack destroys the key menu's menu.
  flow.PushMenu("Score", std::make_unique<TMenuMan>(shell.form->Compositor()));
  flow.ReleaseClosed();
  EXPECT_EQ(score.Menu(), nullptr);
  // Frames and the way out do without it.
  shell.RunFrames(5);
  shell.Key(vk::kEscape);
  EXPECT_EQ(shell.form->Mode(), kModeGame);
  EXPECT_FALSE(flow.PopMenu("Score"));

  // Opened again, it makes a menu of its own.
  flow.EnterKeyMenu();
  ASSERT_NE(score.Menu(), nullptr);
  EXPECT_TRUE(score.Menu()->GetEnabled(kKeyMenuKeys - 1));
  ASSERT_TRUE(RunUntil(
      shell, [&] { return score.DrawnFrame() >= 2; }, 200));
  shell.Key(vk::kEscape);
  EXPECT_EQ(score.Menu(), nullptr);
  EXPECT_FALSE(flow.PopMenu("Score"));
}

}  // namespace
}  // namespace tessel::test
