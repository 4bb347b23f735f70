// The name dialog's fixture.
#include "screens/name_dialog_fixture.h"

#include <cstring>

namespace tessel::test {

NameDialogTest::NameDialogTest() {
  box.CreateScreen(800, 600);
  // Stripes, so that a restored screen and a dialog drawn over it tell apart.
  for (int32_t y = 0; y < 600; ++y) box.HLine(box.Screen.get(), 0, y, 800, (y / 8) % 2 != 0 ? 0x406080u : 0x102030u);
  // Forgets the area the stripes marked, so a test sees only what the dialog itself marks.
  box.Screen->ResetDirty();
}

void NameDialogTest::Click(TNameForm::Control control) {
  const Rect r = form.ControlRect(control);
  // The centre of the control's rectangle; left 100 and right 200 give x 150. Move, press and
  // release all use this one point, so the release lands on the control that took the press.
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  form.MouseMove(x, y);
  form.MouseDown(platform::button::kLeft, x, y);
  form.MouseUp(platform::button::kLeft, x, y);
}

void NameDialogTest::EmptyFocusedEdit() {
  Key(platform::vk::kEnd);
  // Eight Backspaces from the end, so longer text is only shortened.
  for (int i = 0; i < 8; ++i) Key(platform::vk::kBackspace);
}

std::unique_ptr<TDIBUnit> NameDialogTest::Crop(const Rect& r) {
  auto unit = std::make_unique<TDIBUnit>();
  // 24 bits per pixel, because Differs compares three bytes per pixel.
  unit->CreateBlank(r.right - r.left, r.bottom - r.top, 24);
  box.Grab(unit.get(), nullptr, r.left, r.top);
  return unit;
}

bool NameDialogTest::Differs(const Rect& r, const TDIBUnit& before) {
  auto now = Crop(r);
  for (int32_t y = 0; y < now->Height; ++y) {
    if (std::memcmp(now->RowStart(y), before.RowStart(y), static_cast<size_t>(now->Width) * 3) != 0) return true;
  }
  return false;
}

}  // namespace tessel::test
