// A new game's name dialog in the window: what the reader types and the blinking caret reach the
// window at the next frame, while the player under the dialog is paused.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "screens/name_dialog.h"
#include "shell/game_flow.h"
#include "shell_fixture.h"

namespace tessel::test {
namespace {

// The window's pixels inside a rectangle of the picture.
std::vector<uint8_t> WindowPixels(const platform::HeadlessPresenter& presenter, const Rect& r) {
  std::vector<uint8_t> pixels;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    for (int32_t x = r.left; x < r.right; ++x) {
      const uint8_t* rgb = presenter.PixelRgb(x, y);
      pixels.insert(pixels.end(), rgb, rgb + 3);
    }
  }
  return pixels;
}

TEST(NewGame, TheNameDialogShowsWhatIsTypedAndItsCaretInTheWindow) {
  ShellFixture shell;
  ASSERT_TRUE(shell.Start(StartOptions{}));
  shell.form->FormShow();
  shell.RunFrames(2);
  shell.form->Flow().StartNewGame();
  shell.Frame();
  const TNameForm& dialog = *shell.form->Flow().NameDialog();
  ASSERT_TRUE(shell.form->Flow().NameDialogOpen());
  const Rect surname = dialog.ControlRect(TNameForm::kLastNameEdit);
  const std::vector<uint8_t> before = WindowPixels(shell.presenter, surname);

  platform::InputEvent typed;
  typed.kind = platform::InputEventKind::kText;
  typed.text = "ゆい";
  shell.Send(typed);
  shell.Frame();
  const std::vector<uint8_t> after = WindowPixels(shell.presenter, surname);
  EXPECT_TRUE(after != before) << "the typed text did not reach the window";

  // The caret blinks on the screen: within a second the edit shows the other phase.
  const bool caret = dialog.CaretShown();
  for (int i = 0; i < 40 && dialog.CaretShown() == caret; ++i) shell.Frame();
  ASSERT_NE(dialog.CaretShown(), caret);
  EXPECT_TRUE(WindowPixels(shell.presenter, surname) != after) << "the caret's blink did not reach the window";
}

}  // namespace
}  // namespace tessel::test
