// The sample game played by keys alone.
#include "sample_play.h"

#include <gtest/gtest.h>

#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/backlog/backlog.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/buttons/script_menus.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/windows/message_windows.h"
#include "screens/title.h"

namespace tessel::test {

namespace vk = platform::vk;

namespace {

// The story's longest stretch without a reader's answer (the picture tour) takes far fewer steps.
constexpr int kStepCap = 20000;

}  // namespace

// The four states in which the story stops until the reader answers; button selection is not among
// them, so PlayUntil handles that state separately.
bool WaitingForTheReader(const TScnPlay& player) {
  const int state = player.State();
  return state == kStateWaitPlayer || state == kStateClickWait || state == kStatePageWait || state == kStateCornerWait;
}

KeyPlay::KeyPlay(Press press, int walk, std::vector<int> answers)
    : press_(std::move(press)), walk_(walk), answers_(std::move(answers)) {}

bool KeyPlay::RunUntil(const std::function<bool()>& done, int cap) {
  // The loop also ends when the form has closed, but the result is taken from `done()` alone, so a
  // closed window gives false unless its condition already holds.
  for (int frame = 0; frame < cap && !done() && !shell.form->Closed(); ++frame) shell.Frame();
  return done();
}

// Each step handles exactly one thing, checked in this order: a wait gets the next answer key, a
// looping frame animation gets Escape, and an unpaused selection is chosen. Otherwise one frame
// runs. After kStepCap steps without `done`, it reports where play stalled and returns false.
bool KeyPlay::PlayUntil(const std::function<bool()>& done) {
  for (int step = 0; step < kStepCap && !done(); ++step) {
    TScnPlay& player = Player();
    if (WaitingForTheReader(player)) {
      // The answers are used in turn and wrap around: with {Space, Enter}, the first wait gets
      // Space, the second Enter, the third Space again.
      Key(answers_[next_answer_++ % answers_.size()]);
    } else if (player.FrameAnimationRunning() && player.Pictures().FrameAnimationLooping()) {
      Key(vk::kEscape);  // a looping animation runs until the reader ends it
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

void KeyPlay::Choose() {
  TScnPlay& player = Player();
  const bool menu = player.Menus().AnyOpen();
  const size_t buttons = player.Buttons().List().size();
  // A selection counts as new when its scene, its button count or whether a script menu is open
  // differs from the last one recorded; only a new selection resets the walking count.
  if (selections.empty() || selections.back().file != player.FileName() || selections.back().buttons != buttons ||
      selections.back().script_menu != menu) {
    selections.push_back({player.FileName(), menu, buttons});
    attempts_ = 0;
  }
  // The first call on a selection walks once. If Enter left the same selection standing, the next
  // call walks twice, and so on. With Down, the first try takes item 0 and the second reaches item
  // 1 even though Enter cleared the focus.
  for (int i = 0; i <= attempts_; ++i) Key(walk_);
  ++attempts_;
  Key(vk::kEnter);
  // A frame after Enter lets the choice take effect before the next step looks at the state again.
  shell.Frame();
}

void KeyPlay::TitleToStory() {
  // It fails through ASSERT macros, which only leave this method, so callers check HasFatalFailure
  // before going on.
  ASSERT_TRUE(shell.Start(StartOptions{}));
  shell.form->FormShow();
  ASSERT_TRUE(RunUntil([&] { return shell.form->Mode() == kModeTitle; }));
  auto* title = dynamic_cast<TTitle*>(Flow().Screen());
  ASSERT_NE(title, nullptr);
  // START is the first item of the main page in reading order.
  Key(vk::kDown);
  // A single Down from no focus must land on START.
  ASSERT_EQ(title->Menu()->Focus(), kTitleStart);
  Key(vk::kEnter);
  ASSERT_TRUE(RunUntil([&] { return Flow().NameDialogOpen(); }));
  // The dialog offers the default name: Enter takes it.
  Key(vk::kEnter);
  ASSERT_TRUE(RunUntil([&] {
    return shell.form->Mode() == kModeGame && Player().FileName() == "NewGame" && WaitingForTheReader(Player());
  }));
  EXPECT_FALSE(shell.form->GivenName().empty());
}

void KeyPlay::SystemMenuOpensAndCloses() {
  TScnPlay& player = Player();
  ASSERT_TRUE(WaitingForTheReader(player));
  // The position is kept to prove that opening and closing the menu did not advance the story.
  const uint32_t at = player.Position();
  Key(vk::kEscape);
  ASSERT_TRUE(Flow().SysMenuOpen());
  EXPECT_TRUE(player.Paused());
  Key(vk::kEscape);
  ASSERT_TRUE(RunUntil([&] { return !Flow().SysMenuOpen(); }, 10));
  EXPECT_FALSE(player.Paused());
  EXPECT_EQ(player.Position(), at);
}

void KeyPlay::WindowHidesAndComesBack() {
  TScnPlay& player = Player();
  ASSERT_TRUE(WaitingForTheReader(player));
  const uint32_t at = player.Position();
  Key('H');
  // Two frames pass so the hide takes effect before visibility is checked.
  shell.RunFrames(2);
  EXPECT_FALSE(player.Windows().Visible());
  Key(vk::kEnter);
  ASSERT_TRUE(RunUntil([&] { return player.Windows().Visible(); }, 60));
  EXPECT_EQ(player.Position(), at);
}

bool KeyPlay::PlayPastTheVoices() {
  bool heard = false;
  // `heard` latches once the "Sounds" scene is entered. Without it, any wait before that scene
  // would already end the play.
  return PlayUntil([&] {
    if (Player().FileName() == "Sounds") heard = true;
    return heard && Player().FileName() != "Sounds" && WaitingForTheReader(Player());
  });
}

void KeyPlay::BacklogReplaysScrollsAndCloses() {
  TScnPlay& player = Player();
  Backlog& history = player.History();
  ASSERT_TRUE(WaitingForTheReader(player));
  // The voices played so far are taken before the backlog opens; the replay must repeat only the
  // last of them.
  const std::vector<std::string> spoken = shell.sound.CallsStartingWith("PlayVoice");
  ASSERT_FALSE(spoken.empty());
  Key(vk::kPageUp);
  ASSERT_TRUE(player.BacklogOpen());
  const int newest = history.ScrollPosition();
  // More than two lines of history are needed so the two Up presses below can scroll back without
  // reaching the top.
  ASSERT_GT(newest, 2);
  Key(vk::kLeft);  // from no focus, back goes to the bottom frame: the newest voice
  ASSERT_EQ(history.HoveredButton(), static_cast<int>(history.VoiceButtons().size()) - 1);
  // Clearing the recorded calls leaves only the replay's call to compare.
  shell.sound.calls.clear();
  Key(vk::kEnter);
  EXPECT_EQ(shell.sound.CallsStartingWith("PlayVoice"), std::vector<std::string>{spoken.back()});
  Key(vk::kUp);
  Key(vk::kUp);
  EXPECT_EQ(history.ScrollPosition(), newest - 2);
  Key(vk::kDown);
  EXPECT_EQ(history.ScrollPosition(), newest - 1);
  EXPECT_TRUE(player.BacklogOpen());
  Key(vk::kEscape);
  shell.Frame();
  EXPECT_FALSE(player.BacklogOpen());
  EXPECT_FALSE(Flow().SysMenuOpen());  // Escape closed the backlog and did nothing more
  EXPECT_TRUE(WaitingForTheReader(player));
}

void KeyPlay::PlayToTheTitle() {
  ASSERT_TRUE(PlayUntil([&] { return shell.form->Mode() == kModeTitle; }));
  EXPECT_NE(dynamic_cast<TTitle*>(Flow().Screen()), nullptr);
  EXPECT_FALSE(shell.form->Closed());
  // The first choice, the button scene, the region scene, the album.
  ASSERT_EQ(selections.size(), 6u);
  EXPECT_EQ(selections[0].file, "NewGame");
  EXPECT_EQ(selections[0].buttons, 2u);
  EXPECT_EQ(selections[1].file, "Buttons");
  EXPECT_EQ(selections[1].buttons, 5u);
  EXPECT_EQ(selections[2].file, "Buttons");
  EXPECT_EQ(selections[2].buttons, 2u);
  EXPECT_EQ(selections[3].file, "Album");
  EXPECT_TRUE(selections[3].script_menu);
  // The second chapter's choice and the album shown to the lighthouse keeper (script menu 2).
  EXPECT_EQ(selections[4].file, "Harbor");
  EXPECT_EQ(selections[4].buttons, 2u);
  EXPECT_FALSE(selections[4].script_menu);
  EXPECT_EQ(selections[5].file, "Harbor");
  EXPECT_TRUE(selections[5].script_menu);
  // No pointer event ever reached the window.
  EXPECT_EQ(shell.form->LastMouseX(), -1);
  EXPECT_EQ(shell.form->LastMouseY(), -1);
}

}  // namespace tessel::test
