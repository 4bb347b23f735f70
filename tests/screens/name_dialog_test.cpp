// The heroine name dialog: the length rule of "決定", the default name, refused characters, focus
// by keys and mouse, the input method's composition, and what showing and hiding do to the screen.
#include <cmath>

#include "screens/name_dialog_fixture.h"
#include "screens/name_dialog_layout.h"

namespace tessel::test {
namespace {

namespace vk = platform::vk;
using Control = TNameForm::Control;

// Show puts the focus in the surname edit. "決定" is enabled only while both names are non-empty and
// each fits: "山田花" is six code page 932 bytes and passes, while a fourth full-width character
// makes eight bytes and fails.
TEST_F(NameDialogTest, SetButtonFollowsTheLengthOfBothNames) {
  form.Show();
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "Ost");
  EXPECT_EQ(EditText(TNameForm::kFirstNameEdit), "Ria");
  EXPECT_TRUE(form.SetButtonEnabled());
  EmptyFocusedEdit();
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "");
  EXPECT_FALSE(form.SetButtonEnabled());
  form.TextInput("山田");
  EXPECT_TRUE(form.SetButtonEnabled());
  form.TextInput("花");
  EXPECT_TRUE(form.SetButtonEnabled());  // three characters, six bytes
  form.TextInput("子");
  EXPECT_FALSE(form.SetButtonEnabled());  // a fourth character
  Key(vk::kBackspace);
  EXPECT_TRUE(form.SetButtonEnabled());
  Key(vk::kTab);
  EmptyFocusedEdit();
  EXPECT_FALSE(form.SetButtonEnabled());  // the given name emptied
  // The default-name button puts back both default names, including the given name that was
  // emptied.
  Click(TNameForm::kDefaultNameButton);
  EXPECT_TRUE(form.SetButtonEnabled());
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "Ost");
  EXPECT_EQ(EditText(TNameForm::kFirstNameEdit), "Ria");
}

TEST_F(NameDialogTest, ThreeFullWidthCharactersAreAcceptedAsSixBytes) {
  form.Show();
  EmptyFocusedEdit();
  form.TextInput("早乙女");
  Key(vk::kTab);
  EmptyFocusedEdit();
  // Half-width katakana take one byte each in code page 932, so the given name is 3 bytes and the
  // surname is 6.
  form.TextInput("ｱﾘｽ");  // half-width: one byte each
  Key(vk::kEnter);
  EXPECT_TRUE(form.Finished());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.SurnameCp932(), Utf8ToCp932("早乙女").value());
  EXPECT_EQ(form.SurnameCp932().size(), 6u);
  EXPECT_EQ(form.GivenNameCp932().size(), 3u);
  EXPECT_EQ(form.SurnameUtf8(), "早乙女");
  EXPECT_EQ(form.GivenNameUtf8(), "ｱﾘｽ");
}

TEST_F(NameDialogTest, TextWithACharacterCodePage932LacksIsRefusedWholeAndSaidSo) {
  form.Show();
  const Rect dialog = form.Bounds();
  // Each text holds a character code page 932 lacks. "A😀" shows that the whole input is refused,
  // because the A is not kept either.
  for (const char* text : {"😀", "한", "é", "A😀", "\t"}) {
    // Each round adds "B" and then removes it with Backspace, so every text is tried on "OstB".
    form.TextInput("B");
    EXPECT_FALSE(form.RefusalShown());
    const auto before = Crop(dialog);
    form.TextInput(text);
    EXPECT_TRUE(form.RefusalShown()) << text;
    EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "OstB") << text;
    EXPECT_TRUE(Differs(dialog, *before)) << text << ": the refusal is drawn";
    Key(vk::kBackspace);  // an edit takes the message away
    EXPECT_FALSE(form.RefusalShown());
  }
  // Characters code page 932 has are taken, also those of its own extensions.
  form.TextInput("～①");
  // After the loop the surname is back to "Ost".
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "Ost～①");
}

// A key with its shift bits is pressed while `from` has the focus, and the focus should then be at
// `expected`; `name` labels failures.
struct FocusCase {
  const char* name;
  int key;
  uint8_t shift;
  Control from;
  Control expected;
};

TEST_F(NameDialogTest, TabAndArrowsMoveTheFocusInTheFormsOrder) {
  const FocusCase cases[] = {
      {"tab", vk::kTab, 0, TNameForm::kLastNameEdit, TNameForm::kFirstNameEdit},
      {"tab", vk::kTab, 0, TNameForm::kFirstNameEdit, TNameForm::kDefaultNameButton},
      {"tab", vk::kTab, 0, TNameForm::kDefaultNameButton, TNameForm::kSetButton},
      {"tab around", vk::kTab, 0, TNameForm::kSetButton, TNameForm::kLastNameEdit},
      {"shift+tab around", vk::kTab, platform::shift::kShift, TNameForm::kLastNameEdit, TNameForm::kSetButton},
      {"shift+tab", vk::kTab, platform::shift::kShift, TNameForm::kDefaultNameButton, TNameForm::kFirstNameEdit},
      {"down from an edit", vk::kDown, 0, TNameForm::kFirstNameEdit, TNameForm::kDefaultNameButton},
      {"down", vk::kDown, 0, TNameForm::kDefaultNameButton, TNameForm::kSetButton},
      {"down around", vk::kDown, 0, TNameForm::kSetButton, TNameForm::kLastNameEdit},
      {"up around", vk::kUp, 0, TNameForm::kLastNameEdit, TNameForm::kSetButton},
      {"right at the surname's end", vk::kRight, 0, TNameForm::kLastNameEdit, TNameForm::kFirstNameEdit},
      {"escape does nothing", vk::kEscape, 0, TNameForm::kDefaultNameButton, TNameForm::kDefaultNameButton},
  };
  for (const FocusCase& c : cases) {
    // The texts keep their defaults, so "決定" stays enabled and Tab can reach every control,
    // including `from`.
    form.Show();
    while (form.Focus() != c.from) Key(vk::kTab);
    Key(c.key, c.shift);
    EXPECT_EQ(form.Focus(), c.expected) << c.name;
    EXPECT_TRUE(form.Visible()) << c.name;
    // Hidden between cases; the next Show puts the focus back in the surname edit.
    form.Hide();
  }
}

TEST_F(NameDialogTest, TheDisabledSetButtonIsPassedOverAndEnterInAnEditPressesIt) {
  form.Show();
  // With the surname empty, "決定" is disabled: Enter does nothing, and Tab, Shift+Tab and Down skip
  // it.
  EmptyFocusedEdit();
  Key(vk::kEnter);  // disabled: nothing
  EXPECT_TRUE(form.Visible());
  Key(vk::kTab, platform::shift::kShift);
  EXPECT_EQ(form.Focus(), TNameForm::kDefaultNameButton);
  Key(vk::kDown);
  EXPECT_EQ(form.Focus(), TNameForm::kLastNameEdit);
  Key(vk::kDown);
  // Space presses the focused button; it fills the names but does not finish the dialog.
  Key(vk::kSpace);  // presses the default button
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "Ost");
  EXPECT_FALSE(form.Finished());
  Click(TNameForm::kFirstNameEdit);
  EXPECT_EQ(form.Focus(), TNameForm::kFirstNameEdit);
  Key(vk::kEnter);
  EXPECT_TRUE(form.Finished());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.SurnameCp932(), "Ost");
  EXPECT_EQ(form.GivenNameCp932(), "Ria");
}

// Caret trace on "Ost": Home puts it at 0; Delete leaves "st"; Right moves to 1; "花" gives "s花t"
// with the caret at 2; End moves to 3 and Left to 2; Backspace removes 花, leaving the caret at 1.
TEST_F(NameDialogTest, EditKeysMoveTheCaretAndDeleteAroundIt) {
  form.Show();
  Key(vk::kHome);
  Key(vk::kDelete);  // "st"
  Key(vk::kRight);
  form.TextInput("花");  // "s花t"
  Key(vk::kEnd);
  Key(vk::kLeft);
  Key(vk::kBackspace);  // "st"
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "st");
  EXPECT_EQ(form.Edit(TNameForm::kLastNameEdit).Caret(), 1u);
}

// A press takes the focus at once, but the button acts only if the release is over it. Here the
// release is 20 pixels up and left of it, so the surname stays empty.
TEST_F(NameDialogTest, AButtonClicksOnlyWhenReleasedOverIt) {
  form.Show();
  EmptyFocusedEdit();
  const Rect r = form.ControlRect(TNameForm::kDefaultNameButton);
  form.MouseDown(platform::button::kLeft, r.left + 4, r.top + 4);
  EXPECT_EQ(form.Focus(), TNameForm::kDefaultNameButton);
  form.MouseMove(r.left - 20, r.top - 20);
  form.MouseUp(platform::button::kLeft, r.left - 20, r.top - 20);
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "");
  Click(TNameForm::kSetButton);  // disabled
  EXPECT_TRUE(form.Visible());
  Click(TNameForm::kDefaultNameButton);
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "Ost");
  Click(TNameForm::kSetButton);
  EXPECT_TRUE(form.Finished());
}

// TextEditing shows "やまだ" with the caret after its second character. Length stays 0 and "決定" stays
// disabled, because nothing is committed yet.
TEST_F(NameDialogTest, CompositionShowsUnderlinedInTheEditUntilCommitted) {
  form.Show();
  EmptyFocusedEdit();
  const Rect edit = form.ControlRect(TNameForm::kLastNameEdit);
  const auto empty = Crop(edit);
  form.TextEditing("やまだ", 2);
  const NameEdit& surname = form.Edit(TNameForm::kLastNameEdit);
  EXPECT_EQ(surname.Shown().size(), 3u);
  EXPECT_EQ(surname.ShownCaret(), 2u);
  EXPECT_EQ(surname.Length(), 0u);  // not text yet
  EXPECT_FALSE(form.SetButtonEnabled());
  EXPECT_TRUE(Differs(edit, *empty));
  // The keys belong to the input method meanwhile.
  Key(vk::kBackspace);
  Key(vk::kTab);
  EXPECT_EQ(surname.Shown().size(), 3u);
  EXPECT_EQ(form.Focus(), TNameForm::kLastNameEdit);
  // Committing replaces the composition with the given text.
  form.TextInput("山田");
  EXPECT_FALSE(surname.Composing());
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "山田");
  EXPECT_TRUE(form.SetButtonEnabled());
  // An input method that takes its composition back leaves the text as it was.
  form.TextEditing("か", 1);
  // An empty composition cancels the earlier one without touching the committed text.
  form.TextEditing("", 0);
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "山田");
  EXPECT_FALSE(surname.Composing());
}

// Show turns on the display's text input for the focused edit. The display's rectangle is x, y,
// width and height, built from the edit's edges.
TEST_F(NameDialogTest, ShowingAndHidingKeepTheScreenAndWhatWasTyped) {
  const Rect dialog = form.Bounds();
  const auto screen = Crop({0, 0, 800, 600});
  form.Show();
  EXPECT_TRUE(display.TextInput());
  const Rect edit = form.ControlRect(TNameForm::kLastNameEdit);
  EXPECT_EQ(display.TextInputRect(),
            (platform::PixelRect{edit.left, edit.top, edit.right - edit.left, edit.bottom - edit.top}));
  EXPECT_TRUE(Differs({0, 0, 800, 600}, *screen));
  // Drawn over, the dialog comes back.
  const auto shown = Crop(dialog);
  // Drawing over the dialog and then calling Redraw must give back exactly the earlier crop.
  box.HLine(nullptr, dialog.left, dialog.top + 5, 40, 0xFFFFFF);
  form.Redraw();
  EXPECT_FALSE(Differs(dialog, *shown));
  form.TextInput("x");
  // Two Tabs move the focus from the surname to the given name and then to the default-name
  // button, which takes no text.
  Key(vk::kTab);
  Key(vk::kTab);
  EXPECT_FALSE(display.TextInput());  // a button has the focus
  form.Hide();
  EXPECT_FALSE(display.TextInput());
  // Hide gives back the striped screen pixel for pixel. The next Show keeps the typed text and
  // refocuses the surname edit.
  EXPECT_FALSE(Differs({0, 0, 800, 600}, *screen));
  form.Show();
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "Ostx");
  EXPECT_EQ(form.Focus(), TNameForm::kLastNameEdit);
  EXPECT_TRUE(display.TextInput());
}

TEST_F(NameDialogTest, TheBlinkingCaretMarksOnlyItsEdit) {
  form.Show();
  // Drops what Show marked, so only the blink's own mark is checked.
  box.Screen->ResetDirty();
  EXPECT_TRUE(form.CaretShown());
  form.Frame(name_dialog::kCaretBlinkMs - 1);
  EXPECT_TRUE(form.CaretShown());
  EXPECT_TRUE(box.Screen->DirtyEmpty());
  // The blink turns at exactly kCaretBlinkMs. Its mark must lie strictly inside the edit, so the
  // edit's border is not redrawn.
  form.Frame(1);
  EXPECT_FALSE(form.CaretShown());
  ASSERT_FALSE(box.Screen->DirtyEmpty());
  const Rect edit = form.ControlRect(TNameForm::kLastNameEdit);
  const Rect& dirty = box.Screen->Dirty;
  EXPECT_GE(dirty.left, edit.left);
  EXPECT_GE(dirty.top, edit.top);
  EXPECT_LT(dirty.right, edit.right);
  EXPECT_LT(dirty.bottom, edit.bottom);
}

// Before Show, SetNames alone is the result. Once shown, a 7-byte "Ostrava" breaks the six-byte
// rule and disables "決定".
TEST_F(NameDialogTest, SetNamesFillsTheEditsAndIsTheResultUntilSetIsPressed) {
  const std::string surname = Utf8ToCp932("佐々木").value();
  form.SetNames(surname, "Ann");
  EXPECT_EQ(form.SurnameCp932(), surname);
  EXPECT_EQ(form.GivenNameCp932(), "Ann");
  form.Show();
  EXPECT_EQ(EditText(TNameForm::kLastNameEdit), "佐々木");
  // A loaded name may be too long for the dialog's rule; "決定" waits for a fitting one.
  form.SetNames("Ostrava", "Ria");
  EXPECT_FALSE(form.SetButtonEnabled());
}

// Relative luminance of an sRGB colour.
double Luminance(name_dialog::Colour c) {
  // Linearises one sRGB channel. For example, 10 gives s = 0.0392, which is at most 0.04045, so
  // the result is s / 12.92, about 0.003.
  auto channel = [](uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  // The weights add up to 1, so black is 0 and white is 1.
  return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
}

TEST(NameDialogLook, EveryTextContrastsWithItsBackgroundAtLeastFourAndAHalfToOne) {
  for (const name_dialog::TextLook& look : name_dialog::kTextLooks) {
    const double a = Luminance(look.text), b = Luminance(look.back);
    // The lighter luminance over the darker, each plus 0.05: white on black gives 1.05 / 0.05 =
    // 21.
    const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    EXPECT_GE(ratio, 4.5) << int{look.text.red} << "," << int{look.text.green} << "," << int{look.text.blue} << " on "
                          << int{look.back.red} << "," << int{look.back.green} << "," << int{look.back.blue};
  }
}

}  // namespace
}  // namespace tessel::test
