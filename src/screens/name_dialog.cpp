// The heroine name dialog: construction, showing and hiding, the result and the form's handlers.
#include "screens/name_dialog.h"

#include "common/text.h"
#include "formats/dib_unit.h"
#include "graphics/compositor.h"
#include "graphics/glyph_rasterizer.h"
#include "platform/display.h"
#include "screens/name_dialog_layout.h"
#include "screens/panel_drawing.h"

namespace tessel {
namespace {

namespace nd = name_dialog;

// A text that Utf8ToCp932 cannot convert becomes an empty string, so a failed conversion leaves
// that caption or label blank instead of stopping construction.
std::string Cp932(std::string_view utf8) { return Utf8ToCp932(utf8).value_or(std::string()); }

}  // namespace

// The two default names are stored as written, without conversion, and SetNames puts them into
// both edits and the accepted names; its Refresh draws nothing yet because the dialog is not
// visible.
TNameForm::TNameForm(TDIBBox& box, platform::Display& display) : box_(box), display_(display) {
  texts_.caption = Cp932("ヒロインの名前を入力");
  texts_.label1 = Cp932("姓（３文字まで）");
  texts_.label2 = Cp932("名（３文字まで）");
  texts_.default_button = Cp932("デフォルトの名前");
  texts_.set_button = Cp932("決定");
  texts_.refusal = Cp932("この文字は使えません");
  texts_.default_surname = "Ost";
  texts_.default_given_name = "Ria";
  layout_.Font.Name = std::string(kPanelFaceName);
  // The font height is scaled like every other measure of the dialog, and it is set before the
  // TextMeasure is built from the same font.
  layout_.Font.Height = nd::kFontHeight * nd::kScale;
  measure_ = std::make_unique<TextMeasure>(layout_.Font);
  SetNames(texts_.default_surname, texts_.default_given_name);
}

TNameForm::~TNameForm() = default;

void TNameForm::Show() {
  if (visible_) return;
  const Rect bounds = Bounds();
  // The screen under the dialog is copied into a blank 24-bit picture of the dialog's size before
  // anything is drawn, so that Hide can put it back.
  under_ = std::make_unique<TDIBUnit>();
  under_->CreateBlank(bounds.right - bounds.left, bounds.bottom - bounds.top, 24);
  box_.Grab(under_.get(), nullptr, bounds.left, bounds.top);
  visible_ = true;
  finished_ = false;
  pressed_ = hover_ = kNone;
  refusal_shown_ = false;
  for (NameEdit& edit : edits_) edit.ClearComposition();
  NameEditChange();
  // The focus is cleared first, so SetFocus starts from no focus even when the surname edit held
  // it at the last Hide.
  focus_ = kNone;
  SetFocus(kLastNameEdit);
  Refresh();
}

void TNameForm::Hide() {
  if (!visible_) return;
  const Rect bounds = Bounds();
  // Drawing the saved picture back marks only the pixels that differ from it; the saved picture is
  // then dropped, so a second Hide returns early.
  box_.DrawChanged(nullptr, under_.get(), bounds.left, bounds.top);
  under_.reset();
  visible_ = false;
  pressed_ = hover_ = kNone;
  display_.SetTextInput(false);
}

void TNameForm::Frame(uint32_t elapsed_ms) {
  // The caret blinks only while one of the two edits has the focus.
  if (!visible_ || (focus_ != kLastNameEdit && focus_ != kFirstNameEdit)) return;
  blink_ms_ += elapsed_ms;
  if (blink_ms_ < nd::kCaretBlinkMs) return;
  // The remainder is kept, but one call toggles at most once: with a period of 500 ms, 520 ms
  // accumulated toggles the caret and keeps 20.
  blink_ms_ %= nd::kCaretBlinkMs;
  caret_on_ = !caret_on_;
  Refresh();
}

void TNameForm::Redraw() {
  if (!visible_ || !panel_) return;
  const Rect bounds = Bounds();
  box_.DrawChanged(nullptr, panel_.get(), bounds.left, bounds.top);
}

std::string TNameForm::SurnameUtf8() const { return Cp932ToUtf8Lossy(accepted_[kLastNameEdit]); }
std::string TNameForm::GivenNameUtf8() const { return Cp932ToUtf8Lossy(accepted_[kFirstNameEdit]); }

void TNameForm::SetNames(std::string_view surname_cp932, std::string_view given_name_cp932) {
  edits_[0].SetCp932(surname_cp932);
  edits_[1].SetCp932(given_name_cp932);
  // The accepted names are set directly, without the one-to-three length rule; only the enabling
  // of "決定" is recomputed.
  accepted_ = {std::string(surname_cp932), std::string(given_name_cp932)};
  NameEditChange();
  Refresh();
}

void TNameForm::NameEditChange() {
  auto fits = [](const NameEdit& edit) { return edit.Length() >= 1 && edit.Length() <= 3; };
  set_enabled_ = fits(edits_[0]) && fits(edits_[1]);
}

void TNameForm::DefaultNameButtonClick() {
  edits_[0].SetCp932(texts_.default_surname);
  edits_[1].SetCp932(texts_.default_given_name);
  // Only the edits change; the accepted names stay as they were until "決定".
  refusal_shown_ = false;
  NameEditChange();
  Refresh();
}

void TNameForm::SetButtonClick() {
  // The names are taken before Hide, and finished_ stays true until the next Show.
  accepted_ = {edits_[0].Cp932(), edits_[1].Cp932()};
  finished_ = true;
  Hide();
}

Rect TNameForm::Bounds() const {
  const int32_t width = nd::kFormWidth * nd::kScale;
  const int32_t height = nd::kFormHeight * nd::kScale;
  // The dialog is centred on the screen: a screen 640 wide and a form 300 wide give a left of 170
  // and a right of 470.
  const int32_t left = (box_.ScreenWidth - width) / 2;
  const int32_t top = (box_.ScreenHeight - height) / 2;
  return {left, top, left + width, top + height};
}

Rect TNameForm::ControlRect(Control control) const {
  // The boxes are indexed by the Control values, so their order must follow the enum; kNone and
  // any other value outside it gives an empty rectangle.
  static constexpr nd::Box kBoxes[] = {nd::kLastNameEdit, nd::kFirstNameEdit, nd::kDefaultNameButton, nd::kSetButton};
  if (control < kLastNameEdit || control > kSetButton) return {};
  const nd::Box& b = kBoxes[control];
  const Rect bounds = Bounds();
  const int32_t left = bounds.left + (nd::kBorder + b.x) * nd::kScale;
  // Like PanelRect, but offset by the dialog's position on the screen.
  const int32_t top = bounds.top + (nd::kBorder + nd::kCaptionHeight + b.y) * nd::kScale;
  return {left, top, left + b.width * nd::kScale, top + b.height * nd::kScale};
}

}  // namespace tessel
