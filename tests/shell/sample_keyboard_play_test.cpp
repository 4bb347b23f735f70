// The sample game played from its title to its end and back with the keyboard alone: no pointer
// event is ever sent. The title's START, the name dialog, every choice, the button scenes, the
// album's script menu, the system menu, the hidden window and the backlog all answer keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/text.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "sample_play.h"
#include "scenario/backlog/backlog.h"
#include "scenario/core/scn_play.h"
#include "screens/title.h"
#include "shell/game_flow.h"

namespace tessel::test {
namespace {

namespace vk = platform::vk;

bool FlagSet(TScnPlay& player, std::string_view utf8_name) {
  const uint8_t* flag = player.FindFlag(*Utf8ToCp932(utf8_name));
  return flag != nullptr && *flag != 0;
}

// The keyboard: each key pressed, a frame, and released.
KeyPlay Keyboard(int walk) {
  return KeyPlay([](ShellFixture& shell, int key) { shell.Key(key); }, walk, {vk::kSpace, vk::kEnter});
}

// Besides what a pad has: the page keys scroll the backlog a page at a time, and Backspace closes it.
void BacklogPagesAndBackspace(KeyPlay& play) {
  TScnPlay& player = play.Player();
  Backlog& history = player.History();
  play.Key(vk::kPageUp);
  ASSERT_TRUE(player.BacklogOpen());
  const int newest = history.ScrollPosition();
  play.Key(vk::kPageUp);
  const int page_back = history.ScrollPosition();
  EXPECT_LT(page_back, newest - 1);
  play.Key(vk::kPageDown);
  EXPECT_GT(history.ScrollPosition(), page_back);
  play.Key(vk::kPageDown);
  EXPECT_EQ(history.ScrollPosition(), newest);
  play.Key(vk::kBackspace);
  play.shell.Frame();
  EXPECT_FALSE(player.BacklogOpen());
  EXPECT_TRUE(WaitingForTheReader(player));
}

struct Route {
  int walk;             // the key that walks each selection
  const char* name;     // the first choice's branch
  const char* buttons;  // the flag that the button scene's choice sets
  int amber, umber;     // the first choice's registers
};

TEST(SampleKeyboardPlay, TitleToTheEndAndBackByKeysAlone) {
  for (const Route& route : {Route{vk::kDown, "琥珀", "見た.硝子", 1, 0}, Route{vk::kUp, "土色", "見た.なし", 0, 1}}) {
    SCOPED_TRACE(route.name);
    KeyPlay play = Keyboard(route.walk);
    play.TitleToStory();
    if (HasFatalFailure()) return;
    // The chapter's start saved the game in the first automatic slot.
    EXPECT_TRUE(std::filesystem::exists(play.shell.form->SaveFolder() / "TSL_37.Sav"));
    EXPECT_FALSE(std::filesystem::exists(play.shell.form->SaveFolder() / "TSL_38.Sav"));
    play.SystemMenuOpensAndCloses();
    play.WindowHidesAndComesBack();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(play.PlayPastTheVoices());
    TScnPlay& player = play.Player();
    EXPECT_EQ(player.Register(1), route.amber);  // $.AmberPoint
    EXPECT_EQ(player.Register(0), route.umber);  // $.UmberPoint
    EXPECT_TRUE(FlagSet(player, route.buttons));
    play.BacklogReplaysScrollsAndCloses();
    if (HasFatalFailure()) return;
    BacklogPagesAndBackspace(play);
    if (HasFatalFailure()) return;
    play.PlayToTheTitle();
  }
}

// Walks `menu` with Down until `ordinal` has the focus; false when it never came.
bool WalkTo(ShellFixture& shell, const TMenuMan& menu, int ordinal) {
  for (int i = 0; i <= menu.ItemCount() && menu.Focus() != ordinal; ++i) shell.Key(vk::kDown);
  return menu.Focus() == ordinal;
}

// The system menu's back-to-title item asks yes or no; the dialog answers keys as the menus do.
TEST(SampleKeyboardPlay, BackToTitleDialogAnswersKeys) {
  struct Case {
    const char* how;
    int answer;  // the dialog's item to choose by Enter; -1: Escape
    ShellMode after;
  };
  for (const Case& c : {Case{"yes", 0, kModeTitle}, Case{"no", 1, kModeGame}, Case{"escape", -1, kModeGame}}) {
    SCOPED_TRACE(c.how);
    KeyPlay play = Keyboard(vk::kDown);
    ShellFixture& shell = play.shell;
    play.TitleToStory();
    if (HasFatalFailure()) return;
    const uint32_t at = play.Player().Position();
    shell.Key(vk::kEscape);
    ASSERT_TRUE(play.Flow().SysMenuOpen());
    ASSERT_TRUE(WalkTo(shell, *play.Flow().SysMenu(), kSysTitle));
    shell.Key(vk::kEnter);
    ASSERT_EQ(shell.form->Mode(), kModeDialog);
    ASSERT_NE(play.Flow().Dialog(), nullptr);
    if (c.answer >= 0) {
      ASSERT_TRUE(WalkTo(shell, *play.Flow().Dialog(), c.answer));
      shell.Key(vk::kEnter);
    } else {
      shell.Key(vk::kEscape);
    }
    ASSERT_TRUE(play.RunUntil([&] { return shell.form->Mode() == c.after; }, 10));
    EXPECT_EQ(play.Flow().Dialog(), nullptr);
    if (c.after == kModeGame) {
      // The story stands where it stood and goes on by keys.
      EXPECT_FALSE(play.Player().Paused());
      EXPECT_EQ(play.Player().Position(), at);
      ASSERT_TRUE(play.PlayUntil([&] { return play.Player().Position() != at; }));
    } else {
      EXPECT_NE(dynamic_cast<TTitle*>(play.Flow().Screen()), nullptr);
    }
  }
}

}  // namespace
}  // namespace tessel::test
