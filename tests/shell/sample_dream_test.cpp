// The sample's final story: it opens with the game's opening movie, then goes on with its first
// novel-style page in the frameless full-screen box "ノベル".
#include <gtest/gtest.h>

#include <filesystem>

#include "common/text.h"
#include "flow_steps.h"
#include "graphics/compositor.h"
#include "scenario/core/scn_play.h"
#include "scenario/windows/message_windows.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;

TEST(SampleDream, OpensWithTheMovieAndGoesOnInTheNovelBox) {
  const fs::path movie = fs::path(TESSEL_BINARY_DIR) / "game" / "data" / "tessel_op.mpg";
  if (!fs::exists(movie)) GTEST_SKIP() << "build game_movie";
  ShellFixture shell;
  fs::create_symlink(movie, shell.install_folder / "tessel_op.mpg");
  ASSERT_TRUE(shell.Start(ShellFixture::Story("Dream")));
  shell.form->FormShow();
  ASSERT_TRUE(RunUntil(
      shell, [&] { return shell.form->Mode() == kModeMovie; }, 30));
  // The movie plays to its end on its own; the story then shows its first page.
  TScnPlay& player = shell.form->Player();
  ASSERT_TRUE(RunUntil(shell, [&] { return shell.form->Mode() == kModeGame && player.State() == kStateClickWait; }));
  const tagTXTLAYOUT* box = shell.form->Compositor().CurrentLayout;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Name, *Utf8ToCp932("ノベル"));
  EXPECT_TRUE(player.Windows().Frameless());
  EXPECT_EQ(Cp932ToUtf8Lossy(player.Windows().ShownText()), "色とりどりの欠片が、夜空いっぱいに広がっていた。");
}

}  // namespace
}  // namespace tessel::test
