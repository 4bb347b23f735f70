// The sample game's album, a script menu with the seen-files filter, played in the shell: its items'
// states, a chapter chosen by a click or by keys alone, and a game saved while the album is open that
// loads into a game elsewhere with the same screens before and after the same clicks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/buttons/script_menus.h"
#include "scenario/core/scn_play.h"
#include "shell_fixture.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

// Album items, top to bottom; each button is 360x52 from x 220.
enum AlbumItem { kNewGame, kPictures, kSounds, kCommon };
constexpr int ItemCentreY(int item) { return 196 + 64 * item; }
constexpr int kItemCentreX = 400;

void Move(ShellFixture& shell, int x, int y) {
  platform::InputEvent move;  // a move unless told otherwise
  move.x = x;
  move.y = y;
  shell.Send(move);
  shell.Frame();
}

// Answers every wait for the player with `answer` until `done`; false when it never came.
bool AnswerUntil(ShellFixture& shell, const std::function<void(ShellFixture&)>& answer,
                 const std::function<bool(TScnPlay&)>& done) {
  TScnPlay& player = shell.form->Player();
  for (int frame = 0; frame < 8000 && !done(player); ++frame) {
    const int state = player.State();
    if (state == kStateClickWait || state == kStatePageWait || state == kStateCornerWait) {
      answer(shell);
    } else {
      shell.Frame();
    }
  }
  return done(player);
}

bool ClickUntil(ShellFixture& shell, const std::function<bool(TScnPlay&)>& done) {
  return AnswerUntil(
      shell, [](ShellFixture& s) { s.Click(400, 300); }, done);
}

bool EnterUntil(ShellFixture& shell, const std::function<bool(TScnPlay&)>& done) {
  return AnswerUntil(
      shell, [](ShellFixture& s) { s.Key(platform::vk::kEnter); }, done);
}

bool AtTheChoice(TScnPlay& player) { return player.State() == kStateButtonSelection && !player.Menus().AnyOpen(); }
bool AtTheAlbum(TScnPlay& player) { return player.State() == kStateButtonSelection && player.Menus().Open1IsOpen(); }

// Plays the story to its first choice, takes the first panel, passes the button scene, and plays on
// to the album.
bool RunToTheAlbum(ShellFixture& shell) {
  if (!shell.StartAndRun(5) || !ClickUntil(shell, AtTheChoice)) return false;
  Move(shell, 400, 210);
  shell.Click(400, 210);
  shell.RunFrames(2);
  // The button scene: "nothing chosen", then the text button under the windows.
  for (const int y : {306, 312}) {
    if (!ClickUntil(shell, AtTheChoice)) return false;
    Move(shell, 400, y);
    shell.Click(400, y);
    shell.RunFrames(2);
  }
  return ClickUntil(shell, AtTheAlbum);
}

// The same road to the album without the mouse: each choice and button scene takes its first
// button with Down and Enter.
bool KeysToTheAlbum(ShellFixture& shell) {
  if (!shell.StartAndRun(5)) return false;
  for (int choice = 0; choice < 3; ++choice) {
    if (!EnterUntil(shell, AtTheChoice)) return false;
    shell.Key(platform::vk::kDown);
    shell.Key(platform::vk::kEnter);
    shell.RunFrames(2);
  }
  return EnterUntil(shell, AtTheAlbum);
}

std::unique_ptr<TDIBUnit> Album(ShellFixture& shell) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(440, 340, 24);
  shell.form->Compositor().Grab(unit.get(), nullptr, 180, 110);
  return unit;
}

bool SameScreens(ShellFixture& a, ShellFixture& b) {
  const TDIBUnit& x = *a.form->Compositor().Screen;
  const TDIBUnit& y = *b.form->Compositor().Screen;
  const size_t row = static_cast<size_t>(x.Width) * x.BytesPerPixel;
  for (int line = 0; line < x.Height; ++line)
    if (std::memcmp(x.RowStart(line), y.RowStart(line), row) != 0) return false;
  return true;
}

TEST(SampleAlbum, TheFilterThePrefixAndTheHiddenChapterShapeTheMenuAndAChoiceJumps) {
  ShellFixture shell;
  ASSERT_TRUE(RunToTheAlbum(shell));
  TScnPlay& player = shell.form->Player();
  TMenuMan& menu = *player.Menus().Menu1();
  ASSERT_EQ(menu.ItemCount(), 4);
  EXPECT_EQ(menu.GetItemName(kSounds), "Sounds");
  EXPECT_TRUE(menu.GetEnabled(kNewGame));
  EXPECT_FALSE(menu.GetEnabled(kPictures));  // "*Pic"
  EXPECT_FALSE(menu.GetEnabled(kSounds));    // not read yet
  EXPECT_FALSE(menu.Item(kCommon)->shown);
  Move(shell, kItemCentreX, ItemCentreY(kNewGame));
  EXPECT_EQ(menu.Focus(), kNewGame);
  EXPECT_TRUE(MatchesGolden(*Album(shell), "script_menus/sample_album"));
  // A disabled chapter takes no click.
  Move(shell, kItemCentreX, ItemCentreY(kSounds));
  EXPECT_EQ(menu.Focus(), -1);
  shell.Click(kItemCentreX, ItemCentreY(kSounds));
  shell.RunFrames(3);
  EXPECT_TRUE(AtTheAlbum(player));

  Move(shell, kItemCentreX, ItemCentreY(kNewGame));
  shell.Click(kItemCentreX, ItemCentreY(kNewGame));
  ASSERT_TRUE(ClickUntil(shell, [](TScnPlay& p) { return p.State() == kStatePageWait; }));
  EXPECT_FALSE(player.Menus().AnyOpen());
  EXPECT_EQ(player.CurrentMessage(), 301u);
  // The album returns to the story, which goes on with the sounds' interlude.
  ASSERT_TRUE(ClickUntil(shell, [](TScnPlay& p) { return p.FileName() == "Sounds"; }));
}

TEST(SampleAlbum, KeysAlonePlayThroughTheAlbum) {
  ShellFixture shell;
  ASSERT_TRUE(KeysToTheAlbum(shell));
  TScnPlay& player = shell.form->Player();
  TMenuMan& menu = *player.Menus().Menu1();
  // Down passes over the disabled and hidden chapters: the first chapter, then round to it again.
  shell.Key(platform::vk::kDown);
  EXPECT_EQ(menu.Focus(), kNewGame);
  shell.Key(platform::vk::kUp);
  EXPECT_EQ(menu.Focus(), kNewGame);
  shell.Key(platform::vk::kEnter);
  ASSERT_TRUE(EnterUntil(shell, [](TScnPlay& p) { return p.State() == kStatePageWait; }));
  EXPECT_FALSE(player.Menus().AnyOpen());
  EXPECT_EQ(player.CurrentMessage(), 301u);
  ASSERT_TRUE(EnterUntil(shell, [](TScnPlay& p) { return p.FileName() == "Sounds"; }));
}

TEST(SampleAlbum, AGameSavedInTheAlbumLoadsIntoAGameElsewhereWithTheSameScreens) {
  ShellFixture saved;
  ASSERT_TRUE(RunToTheAlbum(saved));
  Move(saved, kItemCentreX, ItemCentreY(kNewGame));
  const std::string path = (saved.folder.path() / "album.sav").string();
  ASSERT_TRUE(saved.form->Player().SaveState(path));

  // The second game waits at the first choice.
  ShellFixture loaded;
  ASSERT_TRUE(loaded.StartAndRun(5));
  ASSERT_TRUE(ClickUntil(loaded, AtTheChoice));
  ASSERT_TRUE(loaded.form->Player().RestoreState(path));
  loaded.Click(10, 10);  // the first press after a load is dropped
  Move(loaded, kItemCentreX, ItemCentreY(kNewGame));
  saved.Frame();
  ASSERT_TRUE(AtTheAlbum(loaded.form->Player()));
  EXPECT_TRUE(SameScreens(saved, loaded));

  for (ShellFixture* shell : {&saved, &loaded}) {
    shell->Click(kItemCentreX, ItemCentreY(kNewGame));
    shell->RunFrames(40);
  }
  EXPECT_EQ(loaded.form->Player().CurrentMessage(), 301u);
  EXPECT_TRUE(SameScreens(saved, loaded));
}

}  // namespace
}  // namespace tessel::test
