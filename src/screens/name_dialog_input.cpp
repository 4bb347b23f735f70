// The heroine name dialog's input: focus and tab order, keys of the edits and buttons (a game pad
// arrives as arrows, Enter and Escape), the mouse, typed text and the input method's composition.
#include "platform/display.h"
#include "platform/input.h"
#include "screens/name_dialog.h"
#include "screens/name_dialog_layout.h"
#include "screens/name_text.h"

namespace tessel {
namespace {

namespace vk = platform::vk;

// Edits are exactly the two controls whose values also index edits_; the surname edit is edits_[0]
// and the given-name edit edits_[1].
bool IsEdit(TNameForm::Control control) {
  return control == TNameForm::kLastNameEdit || control == TNameForm::kFirstNameEdit;
}

// Half-open test: a point on the right or bottom edge is outside, so two boxes that touch never
// both claim a point.
bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

void TNameForm::SetFocus(Control control) {
  // Refocusing the focused control returns here, so a click in the focused edit keeps its
  // composition and the input method state.
  if (control == focus_) return;
  // Compositions are cleared in both edits, so no half-composed text stays drawn in an edit that
  // has lost the focus.
  for (NameEdit& edit : edits_) edit.ClearComposition();
  focus_ = control;
  if (IsEdit(control)) {
    const Rect r = ControlRect(control);
    display_.SetTextInput(true);
    // ControlRect gives edges, while the text input rect wants a position and a size, hence the
    // subtraction.
    display_.SetTextInputRect({r.left, r.top, r.right - r.left, r.bottom - r.top});
  } else {
    // Buttons take no text: the input method rests until an edit has the focus again.
    display_.SetTextInput(false);
  }
  ShowCaret();
}

// The caret is made visible and the blink count restarts, so it stays shown for a full blink
// period after each move or edit.
void TNameForm::ShowCaret() {
  caret_on_ = true;
  blink_ms_ = 0;
}

TNameForm::Control TNameForm::NextInTabOrder(int step) const {
  // With no focus the count starts from the surname edit, so Tab (+1) from no focus lands on the
  // control after it.
  int control = focus_ == kNone ? kLastNameEdit : focus_;
  do {
    // Adding 4 before the modulo keeps a step of -1 from 0 non-negative; the loop skips the
    // disabled "決定" button, and the other three controls always end it.
    control = (control + step + 4) % 4;
  } while (control == kSetButton && !set_enabled_);
  return static_cast<Control>(control);
}

TNameForm::Control TNameForm::NextRow(int step) const {
  // Rows: the two edits, the default button, "決定" (when enabled); around from the last to the first.
  static constexpr Control kRows[] = {kLastNameEdit, kDefaultNameButton, kSetButton};
  // Both edits share row 0, so Down from either edit goes to the default button, and Up from the
  // default button goes to the surname edit.
  int row = focus_ == kSetButton ? 2 : focus_ == kDefaultNameButton ? 1 : 0;
  do {
    // Example with "決定" disabled: Up from row 0 gives (0 - 1 + 3) % 3 = 2, which is skipped, then
    // row 1, the default button.
    row = (row + step + 3) % 3;
  } while (kRows[row] == kSetButton && !set_enabled_);
  return kRows[row];
}

void TNameForm::KeyDown(int key, uint8_t shift) {
  if (!visible_) return;
  // While the input method composes, the keys are its own.
  if (IsEdit(focus_) && edits_[focus_].Composing()) return;
  // Only Shift, Alt and Ctrl count, so other shift bits such as mouse buttons change nothing.
  const uint8_t modifiers = shift & (platform::shift::kShift | platform::shift::kAlt | platform::shift::kCtrl);
  // Tab or Shift+Tab only; Tab with Alt or Ctrl falls into the next branch and is ignored.
  if (key == vk::kTab && (modifiers & ~platform::shift::kShift) == 0) {
    SetFocus(NextInTabOrder((modifiers & platform::shift::kShift) != 0 ? -1 : 1));
  } else if (modifiers != 0) {
    return;
  } else if (key == vk::kUp || key == vk::kDown) {
    SetFocus(NextRow(key == vk::kDown ? 1 : -1));
  } else if (IsEdit(focus_)) {
    if (key == vk::kEnter) {
      if (set_enabled_) SetButtonClick();
      return;
    }
    // A key the edit does not handle returns without the Refresh below; a handled key refreshes
    // even when nothing moved.
    if (!EditKey(edits_[focus_], key)) return;
  } else if (key == vk::kEnter || key == vk::kSpace) {
    // Enter or Space on a focused button acts as a click; any other key on a button is ignored.
    Press(focus_);
    return;
  } else {
    return;
  }
  Refresh();
}

bool TNameForm::EditKey(NameEdit& edit, int key) {
  switch (key) {
    case vk::kLeft:
      // At the start of the given name the surname is to the left (a pad has no Tab).
      if (!edit.MoveLeft() && focus_ == kFirstNameEdit) {
        SetFocus(kLastNameEdit);
        edits_[0].MoveEnd();
      }
      break;
    case vk::kRight:
      if (!edit.MoveRight() && focus_ == kLastNameEdit) {
        SetFocus(kFirstNameEdit);
        edits_[1].MoveHome();
      }
      break;
    case vk::kHome:
      edit.MoveHome();
      break;
    case vk::kEnd:
      edit.MoveEnd();
      break;
    case vk::kBackspace:
    case vk::kDelete:
      // Only an actual deletion clears the refusal message and reports a change; Backspace at the
      // start or Delete at the end does neither.
      if (key == vk::kBackspace ? edit.DeleteBefore() : edit.DeleteAfter()) {
        refusal_shown_ = false;
        NameEditChange();
      }
      break;
    default:
      return false;
  }
  ShowCaret();
  return true;
}

void TNameForm::Press(Control button) {
  if (button == kDefaultNameButton) {
    DefaultNameButtonClick();
  } else if (button == kSetButton && set_enabled_) {
    SetButtonClick();
  }
}

// The controls are tried in this order and the first hit wins; kNone is returned outside all four.
TNameForm::Control TNameForm::ControlAt(int x, int y) const {
  for (Control control : {kLastNameEdit, kFirstNameEdit, kDefaultNameButton, kSetButton}) {
    if (Inside(ControlRect(control), x, y)) return control;
  }
  return kNone;
}

void TNameForm::MouseDown(int button, int x, int y) {
  if (!visible_ || button != platform::button::kLeft) return;
  const Control control = ControlAt(x, y);
  if (IsEdit(control)) {
    SetFocus(control);
    NameEdit& edit = edits_[control];
    // While a composition is shown at the caret, a click leaves the caret where it is. The x
    // passed to CaretAt is relative to the edit's left edge.
    if (!edit.Composing()) edit.SetCaret(CaretAt(edit, x - ControlRect(control).left));
    ShowCaret();
  } else if (control == kDefaultNameButton || (control == kSetButton && set_enabled_)) {
    SetFocus(control);
    pressed_ = control;
    press_inside_ = true;
  } else {
    return;
  }
  Refresh();
}

void TNameForm::MouseMove(int x, int y) {
  if (!visible_) return;
  const Control under = ControlAt(x, y);
  // Only buttons that can act show a hover state; edits and the disabled "決定" never do.
  const Control hover = under == kDefaultNameButton || (under == kSetButton && set_enabled_) ? under : kNone;
  // press_inside_ follows whether the pointer is still over the pressed button, so dragging off
  // and back shows the press leaving and returning.
  const bool inside = pressed_ != kNone && under == pressed_;
  if (hover == hover_ && inside == press_inside_) return;
  hover_ = hover;
  press_inside_ = inside;
  Refresh();
}

void TNameForm::MouseUp(int button, int x, int y) {
  if (!visible_ || button != platform::button::kLeft || pressed_ == kNone) return;
  const Control pressed = pressed_;
  // The press is cleared before the click is handled, so releasing away from the button cancels
  // the press and still leaves no press pending.
  pressed_ = kNone;
  if (ControlAt(x, y) == pressed) {
    Press(pressed);
  }
  Refresh();
}

void TNameForm::TextInput(std::string_view utf8) {
  if (!visible_ || !IsEdit(focus_) || utf8.empty()) return;
  NameEdit& edit = edits_[focus_];
  // Committed text replaces any composition before it is inserted at the caret.
  edit.ClearComposition();
  // All or nothing: one refused character drops the whole commit and raises the refusal message
  // instead.
  if (std::optional<NameEdit::Characters> characters = NameCharacters(utf8)) {
    edit.Insert(*characters);
    refusal_shown_ = false;
    NameEditChange();
  } else {
    refusal_shown_ = true;
  }
  ShowCaret();
  Refresh();
}

void TNameForm::TextEditing(std::string_view utf8, int cursor) {
  if (!visible_ || !IsEdit(focus_)) return;
  // A negative cursor becomes 0; SetComposition also clamps it to the composition's length.
  edits_[focus_].SetComposition(CompositionCharacters(utf8), cursor < 0 ? 0 : static_cast<size_t>(cursor));
  ShowCaret();
  Refresh();
}

}  // namespace tessel
