// Drawing of the heroine name dialog: the whole dialog into its panel with the compositor's lines
// and strings, then only the pixels that changed onto the screen.
#include <algorithm>

#include "common/text.h"
#include "formats/dib_unit.h"
#include "graphics/compositor.h"
#include "graphics/glyph_rasterizer.h"
#include "screens/name_dialog.h"
#include "screens/name_dialog_layout.h"
#include "screens/panel_drawing.h"

namespace tessel {
namespace {

namespace nd = name_dialog;
using nd::kScale;

// A control's box in panel pixels.
Rect PanelRect(const nd::Box& b) {
  // The same boxes as ControlRect, but relative to the panel's top-left corner instead of the
  // screen.
  const int32_t left = (nd::kBorder + b.x) * kScale;
  const int32_t top = (nd::kBorder + nd::kCaptionHeight + b.y) * kScale;
  return {left, top, left + b.width * kScale, top + b.height * kScale};
}

}  // namespace

// The whole dialog is drawn again on every call; DrawChanged then copies only the pixels that
// differ onto the screen, which keeps caret blinks cheap.
void TNameForm::Refresh() {
  if (!visible_) return;
  const Rect bounds = Bounds();
  if (!panel_) {
    // The panel is created once, at the dialog's size, on the first Refresh after Show.
    panel_ = std::make_unique<TDIBUnit>();
    panel_->CreateBlank(bounds.right - bounds.left, bounds.bottom - bounds.top, 24);
  }
  DrawFrame();
  DrawEdit(kLastNameEdit);
  DrawEdit(kFirstNameEdit);
  DrawButton(kDefaultNameButton, texts_.default_button);
  DrawButton(kSetButton, texts_.set_button);
  box_.DrawChanged(nullptr, panel_.get(), bounds.left, bounds.top);
}

void TNameForm::DrawFrame() {
  TDIBUnit* panel = panel_.get();
  const int32_t text_height = measure_->Metrics().Height;
  // The whole panel is filled with the caption colour inside its outline; the client fill that
  // follows leaves that colour only on the caption strip.
  FillBordered(box_, panel, {0, 0, panel->Width, panel->Height}, nd::kLine * kScale, nd::kOutline, nd::kCaption.back);
  const Rect client = {nd::kBorder * kScale, (nd::kBorder + nd::kCaptionHeight) * kScale,
                       (nd::kBorder + nd::kClientWidth) * kScale,
                       (nd::kBorder + nd::kCaptionHeight + nd::kClientHeight) * kScale};
  FillRect(box_, panel, client, nd::kFace);
  // The caption text is centred in the caption strip: a strip 20 pixels high and text 14 high put
  // it 3 pixels down.
  DrawTextIn(box_, panel, layout_, (nd::kBorder + nd::kCaptionTextX) * kScale,
             nd::kBorder * kScale + (nd::kCaptionHeight * kScale - text_height) / 2, texts_.caption, nd::kCaption.text);

  // Labels and the refusal stand at the left of their boxes, centred in height.
  auto draw_label = [&](const nd::Box& b, std::string_view text, nd::Colour colour) {
    const Rect r = PanelRect(b);
    DrawTextIn(box_, panel, layout_, r.left, r.top + (r.bottom - r.top - text_height) / 2, text, colour);
  };
  draw_label(nd::kLabel1, texts_.label1, nd::kLabel.text);
  draw_label(nd::kLabel2, texts_.label2, nd::kLabel.text);
  // The refusal line is drawn only while refusal_shown_ is set.
  if (refusal_shown_) draw_label(nd::kMessage, texts_.refusal, nd::kRefusal.text);
}

void TNameForm::ScrollToCaret(NameEdit& edit) {
  const NameEdit::Characters shown = edit.Shown();
  const size_t caret = edit.ShownCaret();
  const Rect r = ControlRect(kLastNameEdit);
  // The room is the edit's inner width less the padding on both sides and the caret's line width.
  const int32_t room = r.right - r.left - 2 * nd::kEditPadding * kScale - nd::kLine * kScale;
  auto width = [&](size_t from, size_t to) {
    int32_t w = 0;
    for (size_t i = from; i < to; ++i) w += measure_->Advance(shown[i]);
    return w;
  };
  // A caret left of the first shown character scrolls back to it. Then the start moves right until
  // the text up to the caret fits, and left again while everything from the start to the end still
  // fits. With advances of 10, room 25 and the caret at 5, the start moves from 0 to 3 (width 20);
  // stepping back to 2 would need 30, so it stays at 3.
  size_t first = std::min(edit.first_shown, caret);
  while (first < caret && width(first, caret) > room) ++first;
  // Room left at the right shows more of the start.
  while (first > 0 && width(first - 1, shown.size()) <= room) --first;
  edit.first_shown = first;
}

// A character is passed only when x reaches its midpoint: with padding 4 and advances of 10, x=8
// gives the first shown boundary and x=9 the next.
size_t TNameForm::CaretAt(const NameEdit& edit, int x) {
  // The boundary between characters nearest to x (from the edit's left side).
  int32_t left = nd::kEditPadding * kScale;
  size_t caret = edit.first_shown;
  for (; caret < edit.Length(); ++caret) {
    const int32_t advance = measure_->Advance(edit.Text()[caret]);
    if (x < left + advance / 2) break;
    left += advance;
  }
  return caret;
}

void TNameForm::DrawEdit(Control control) {
  TDIBUnit* panel = panel_.get();
  NameEdit& edit = edits_[control];
  const bool focused = focus_ == control;
  const Rect r = PanelRect(control == kLastNameEdit ? nd::kLastNameEdit : nd::kFirstNameEdit);
  FillBordered(box_, panel, r, (focused ? nd::kFocusLine : nd::kLine) * kScale, focused ? nd::kFocus : nd::kEditBorder,
               nd::kEdit.back);

  // Scrolling runs first, so first_shown is current for the loop and the caret position below.
  ScrollToCaret(edit);
  const NameEdit::Characters shown = edit.Shown();
  // The composition is taken to sit in Shown() from the edit's caret for as many characters as it
  // has; those get an underline.
  const size_t composition_start = edit.Caret();
  const size_t composition_end = composition_start + edit.Composition().size();
  const int32_t text_height = measure_->Metrics().Height;
  const int32_t top = r.top + (r.bottom - r.top - text_height) / 2;
  const int32_t right = r.right - nd::kEditPadding * kScale;
  int32_t x = r.left + nd::kEditPadding * kScale;
  int32_t caret_x = -1;
  // The loop runs to shown.size() inclusive so that a caret after the last character still gets a
  // position.
  for (size_t i = edit.first_shown; i <= shown.size(); ++i) {
    if (i == edit.ShownCaret()) caret_x = x;
    if (i == shown.size()) break;
    const int32_t advance = measure_->Advance(shown[i]);
    if (x + advance > right) break;  // only whole characters show
    DrawTextIn(box_, panel, layout_, x, top, shown[i], nd::kEdit.text);
    if (i >= composition_start && i < composition_end) {
      FillRect(
          box_, panel,
          {x, top + measure_->Metrics().Ascent + kScale, x + advance, top + measure_->Metrics().Ascent + 2 * kScale},
          nd::kEdit.text);
    }
    x += advance;
  }
  // caret_x stays -1 when the caret lies past the last character that fits, so no caret is drawn
  // there.
  if (focused && caret_on_ && caret_x >= 0) {
    FillRect(box_, panel, {caret_x, top, caret_x + nd::kLine * kScale, top + text_height}, nd::kEdit.text);
  }
}

void TNameForm::DrawButton(Control control, std::string_view caption) {
  // Only "決定" can be disabled; the default-name button is always enabled.
  const bool enabled = control != kSetButton || set_enabled_;
  const bool pressed = pressed_ == control && press_inside_;
  const bool focused = focus_ == control;
  // Disabled beats pressed, which beats hover. The border also shows focus, which ranks between
  // pressed and hover, and a press counts only while the pointer is still inside the button.
  const nd::TextLook& look = !enabled            ? nd::kButtonDisabled
                             : pressed           ? nd::kButtonPressed
                             : hover_ == control ? nd::kButtonHover
                                                 : nd::kButton;
  const nd::Colour border = !enabled            ? nd::kDisabledBorder
                            : pressed           ? nd::kPressedBorder
                            : focused           ? nd::kFocus
                            : hover_ == control ? nd::kHoverBorder
                                                : nd::kButtonBorder;
  const Rect r = PanelRect(control == kSetButton ? nd::kSetButton : nd::kDefaultNameButton);
  FillBordered(box_, panel_.get(), r, (focused ? nd::kFocusLine : nd::kLine) * kScale, border, look.back);
  const int32_t text_height = measure_->Metrics().Height;
  // The caption is centred both ways by its measured width and the font's height.
  DrawTextIn(box_, panel_.get(), layout_, r.left + (r.right - r.left - measure_->Width(caption)) / 2,
             r.top + (r.bottom - r.top - text_height) / 2, caption, look.text);
}

}  // namespace tessel
