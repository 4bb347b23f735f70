// The name dialog as drawn: its first look, and a look with every state shown at once (focus in the
// given name, a composition, the refusal, "決定" disabled, the mouse over the default button).
#include "screens/name_dialog_fixture.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

TEST_F(NameDialogTest, FirstLook) {
  form.Show();
  EXPECT_TRUE(MatchesGolden(*Crop(form.Bounds()), "name_dialog/first"));
}

TEST_F(NameDialogTest, EveryStateLook) {
  form.Show();
  form.TextInput("한");
  form.TextInput("山田");  // "Ost山田": four characters too many for "決定"
  form.TextInput("한");
  Click(TNameForm::kFirstNameEdit);
  form.TextEditing("はなこ", 1);
  const Rect button = form.ControlRect(TNameForm::kDefaultNameButton);
  form.MouseMove(button.left + 10, button.top + 10);
  EXPECT_TRUE(MatchesGolden(*Crop(form.Bounds()), "name_dialog/every_state"));
}

}  // namespace
}  // namespace tessel::test
