// The sample game played from its title to its end and back with the keyboard alone: no pointer
// event is ever sent. The title's START, the name dialog, every choice, the button scenes, the
// album's script menu, the system menu, the hidden window and the backlog all answer keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/text.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/backlog.h"
#include "scenario/message_windows.h"
#include "scenario/scn_play.h"
#include "scenario/script_buttons.h"
#include "scenario/script_menus.h"
#include "screens/title.h"
#include "shell/game_flow.h"
#include "shell_fixture.h"

namespace tessel::test {
namespace {

namespace vk = platform::vk;

// Caps on the frames a wait may take; the story's longest stretch without a reader's answer (the
// picture tour) is far shorter.
constexpr int kFrameCap = 4000;
constexpr int kStepCap = 20000;

// The player waits for the reader: at a click or page cursor, or at a wait for the player ("@wait 0").
bool Waiting(const TScnPlay& player) {
  const int state = player.State();
  return state == kStateWaitPlayer || state == kStateClickWait || state == kStatePageWait || state == kStateCornerWait;
}

bool FlagSet(TScnPlay& player, std::string_view utf8_name) {
  const uint8_t* flag = player.FindFlag(*Utf8ToCp932(utf8_name));
  return flag != nullptr && *flag != 0;
}

// A selection met on the way: the scene it was in and what it offered.
struct Selection {
  std::string file;
  bool script_menu;
  size_t buttons;
};

class KeyboardPlay {
 public:
  // `walk`: the key that walks every selection's items, Down (first item first) or Up (last first).
  explicit KeyboardPlay(int walk) : walk_(walk) {}

  ShellFixture shell;
  std::vector<Selection> selections;

  TScnPlay& Player() { return shell.form->Player(); }
  GameFlow& Flow() { return shell.form->Flow(); }

  // Runs frames until `done`; false after `cap` frames.
  bool RunUntil(const std::function<bool()>& done, int cap = kFrameCap) {
    for (int frame = 0; frame < cap && !done() && !shell.form->Closed(); ++frame) shell.Frame();
    return done();
  }

  // Plays on until `done`: Enter (or Space, in turn) answers each wait, and each selection is
  // walked with the route's key and taken with Enter. A selection that stays after Enter (the
  // region button: its target changes nothing, and only the pointer picks one of its regions) is
  // walked on to the next item.
  bool PlayUntil(const std::function<bool()>& done) {
    bool space = false;
    for (int step = 0; step < kStepCap && !done(); ++step) {
      TScnPlay& player = Player();
      if (Waiting(player)) {
        shell.Key((space = !space) ? vk::kSpace : vk::kEnter);
      } else if (player.State() == kStateButtonSelection && !player.Paused()) {
        Choose();
      } else {
        shell.Frame();
      }
    }
    if (done()) return true;
    ADD_FAILURE() << "mode " << shell.form->Mode() << " state " << Player().State() << " in " << Player().FileName()
                  << " at " << Player().Position();
    return false;
  }

 private:
  void Choose() {
    TScnPlay& player = Player();
    const bool menu = player.Menus().AnyOpen();
    const size_t buttons = player.Buttons().List().size();
    if (selections.empty() || selections.back().file != player.FileName() || selections.back().buttons != buttons ||
        selections.back().script_menu != menu) {
      selections.push_back({player.FileName(), menu, buttons});
      attempts_ = 0;
    }
    // Enter clears the focus, so each new attempt walks one item further from none.
    for (int i = 0; i <= attempts_; ++i) shell.Key(walk_);
    ++attempts_;
    shell.Key(vk::kEnter);
    shell.Frame();
  }

  int walk_;
  int attempts_ = 0;
};

// Runs the game from its start to the title's START item, and into the story through the name dialog.
void TitleToStory(KeyboardPlay& play) {
  ShellFixture& shell = play.shell;
  ASSERT_TRUE(shell.Start(StartOptions{}));
  shell.form->FormShow();
  ASSERT_TRUE(play.RunUntil([&] { return shell.form->Mode() == kModeTitle; }));
  auto* title = dynamic_cast<TTitle*>(play.Flow().Screen());
  ASSERT_NE(title, nullptr);
  // START is the first item of the main page in reading order.
  shell.Key(vk::kDown);
  ASSERT_EQ(title->Menu()->Focus(), kTitleStart);
  shell.Key(vk::kEnter);
  ASSERT_TRUE(play.RunUntil([&] { return play.Flow().NameDialogOpen(); }));
  // The dialog offers the default name: Enter takes it.
  shell.Key(vk::kEnter);
  ASSERT_TRUE(play.RunUntil([&] {
    return shell.form->Mode() == kModeGame && play.Player().FileName() == "NewGame" && Waiting(play.Player());
  }));
  EXPECT_FALSE(shell.form->GivenName().empty());
}

// The system menu opens on Escape over a wait and closes on Escape, leaving the story as it was.
void SystemMenuByKeys(KeyboardPlay& play) {
  TScnPlay& player = play.Player();
  ASSERT_TRUE(Waiting(player));
  const uint32_t at = player.Position();
  play.shell.Key(vk::kEscape);
  ASSERT_TRUE(play.Flow().SysMenuOpen());
  EXPECT_TRUE(player.Paused());
  play.shell.Key(vk::kEscape);
  ASSERT_TRUE(play.RunUntil([&] { return !play.Flow().SysMenuOpen(); }, 10));
  EXPECT_FALSE(player.Paused());
  EXPECT_EQ(player.Position(), at);
}

// 'H' hides the message window at a wait; Enter brings it back without advancing.
void HideWindowByKeys(KeyboardPlay& play) {
  TScnPlay& player = play.Player();
  ASSERT_TRUE(Waiting(player));
  const uint32_t at = player.Position();
  play.shell.Key('H');
  play.shell.RunFrames(2);
  EXPECT_FALSE(player.Windows().Visible());
  play.shell.Key(vk::kEnter);
  ASSERT_TRUE(play.RunUntil([&] { return player.Windows().Visible(); }, 60));
  EXPECT_EQ(player.Position(), at);
}

// PageUp opens the backlog; the arrows and the page keys scroll it, Left focuses the newest voice
// frame and Enter replays it; Escape closes it, and so does Backspace after it opens again.
void BacklogByKeys(KeyboardPlay& play) {
  ShellFixture& shell = play.shell;
  TScnPlay& player = play.Player();
  Backlog& history = player.History();
  ASSERT_TRUE(Waiting(player));
  const std::vector<std::string> spoken = shell.sound.CallsStartingWith("PlayVoice");
  ASSERT_FALSE(spoken.empty());
  shell.Key(vk::kPageUp);
  ASSERT_TRUE(player.BacklogOpen());
  const int newest = history.ScrollPosition();
  ASSERT_GT(newest, 2);

  shell.Key(vk::kLeft);  // from no focus, back goes to the bottom frame: the newest voice
  ASSERT_EQ(history.HoveredButton(), static_cast<int>(history.VoiceButtons().size()) - 1);
  shell.sound.calls.clear();
  shell.Key(vk::kEnter);
  EXPECT_EQ(shell.sound.CallsStartingWith("PlayVoice"), std::vector<std::string>{spoken.back()});

  shell.Key(vk::kUp);
  EXPECT_EQ(history.ScrollPosition(), newest - 1);
  shell.Key(vk::kPageUp);
  const int page_back = history.ScrollPosition();
  EXPECT_LT(page_back, newest - 1);
  shell.Key(vk::kPageDown);
  EXPECT_GT(history.ScrollPosition(), page_back);
  shell.Key(vk::kDown);
  shell.Key(vk::kPageDown);
  EXPECT_EQ(history.ScrollPosition(), newest);
  EXPECT_TRUE(player.BacklogOpen());

  shell.Key(vk::kEscape);
  shell.Frame();
  EXPECT_FALSE(player.BacklogOpen());
  EXPECT_FALSE(play.Flow().SysMenuOpen());  // Escape closed the backlog and did nothing more
  shell.Key(vk::kPageUp);
  ASSERT_TRUE(player.BacklogOpen());
  shell.Key(vk::kBackspace);
  shell.Frame();
  EXPECT_FALSE(player.BacklogOpen());
  EXPECT_TRUE(Waiting(player));
}

struct Route {
  int walk;             // the key that walks each selection
  const char* first;    // the flag or register the first choice sets
  const char* buttons;  // the flag that the button scene's choice sets
  int amber, umber;     // the first choice's registers
};

TEST(SampleKeyboardPlay, TitleToTheEndAndBackByKeysAlone) {
  for (const Route& route : {Route{vk::kDown, "琥珀", "見た.硝子", 1, 0}, Route{vk::kUp, "土色", "見た.なし", 0, 1}}) {
    SCOPED_TRACE(route.first);
    KeyboardPlay play(route.walk);
    ShellFixture& shell = play.shell;
    TitleToStory(play);
    if (HasFatalFailure()) return;
    SystemMenuByKeys(play);
    HideWindowByKeys(play);
    if (HasFatalFailure()) return;
    TScnPlay& player = play.Player();

    // Through the first choice, the button scenes and the album to the workshop's voices.
    bool heard = false;
    ASSERT_TRUE(play.PlayUntil([&] {
      if (player.FileName() == "Sounds") heard = true;
      return heard && player.FileName() != "Sounds" && Waiting(player);
    }));
    EXPECT_EQ(player.Register(1), route.amber);  // $.AmberPoint
    EXPECT_EQ(player.Register(0), route.umber);  // $.UmberPoint
    EXPECT_TRUE(FlagSet(player, route.buttons));
    BacklogByKeys(play);
    if (HasFatalFailure()) return;

    // On to the story's end, which goes back to the title.
    ASSERT_TRUE(play.PlayUntil([&] { return shell.form->Mode() == kModeTitle; }));
    EXPECT_NE(dynamic_cast<TTitle*>(play.Flow().Screen()), nullptr);
    EXPECT_FALSE(shell.form->Closed());

    // Every selection of the sample was met: the first choice, the button scene, the region
    // scene, the album.
    ASSERT_EQ(play.selections.size(), 4u);
    EXPECT_EQ(play.selections[0].file, "NewGame");
    EXPECT_EQ(play.selections[0].buttons, 2u);
    EXPECT_EQ(play.selections[1].file, "Buttons");
    EXPECT_EQ(play.selections[1].buttons, 5u);
    EXPECT_EQ(play.selections[2].file, "Buttons");
    EXPECT_EQ(play.selections[2].buttons, 2u);
    EXPECT_EQ(play.selections[3].file, "Album");
    EXPECT_TRUE(play.selections[3].script_menu);
    // No pointer event ever reached the window.
    EXPECT_EQ(shell.form->LastMouseX(), -1);
    EXPECT_EQ(shell.form->LastMouseY(), -1);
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
    KeyboardPlay play(vk::kDown);
    ShellFixture& shell = play.shell;
    TitleToStory(play);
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
