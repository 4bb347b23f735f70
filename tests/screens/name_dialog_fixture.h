// A name dialog over an 800 x 600 screen of a stripe pattern, on a headless display.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/text.h"
#include "formats/dib_unit.h"
#include "graphics/compositor.h"
#include "platform/display.h"
#include "platform/input.h"
#include "screens/name_dialog.h"

namespace tessel::test {

class NameDialogTest : public ::testing::Test {
 protected:
  NameDialogTest();

  // Sends a key down with the given shift bits.
  void Key(int key, uint8_t shift = 0) { form.KeyDown(key, shift); }
  // A left click at the centre of a control.
  void Click(TNameForm::Control control);
  // The edit's text in UTF-8.
  std::string EditText(TNameForm::Control edit) const { return Cp932ToUtf8Lossy(form.Edit(edit).Cp932()); }
  // Empties the focused edit with Backspace and End.
  void EmptyFocusedEdit();
  // A copy of the screen area inside `r`.
  std::unique_ptr<TDIBUnit> Crop(const Rect& r);
  // Whether any pixel of the screen inside `r` differs from `before` (a crop of the same area).
  bool Differs(const Rect& r, const TDIBUnit& before);

  TDIBBox box;
  platform::HeadlessDisplay display;
  TNameForm form{box, display};
};

}  // namespace tessel::test
