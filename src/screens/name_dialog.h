// TNameForm: the modal dialog that asks for the heroine's surname and given name, drawn in the game
// window over the screen of the compositor. Two edits (one to three characters each), a button that
// puts back the default name and "決定", enabled only while both names have a fitting length.
//
// Sections: showing and the result (name_dialog.cpp); keys, mouse and typed text
// (name_dialog_input.cpp); drawing (name_dialog_draw.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/rect.h"
#include "graphics/text_layout.h"
#include "screens/name_edit.h"

namespace tessel {

class TDIBBox;
class TDIBUnit;
class TextMeasure;
namespace platform {
class Display;
}

class TNameForm {
 public:
  // The controls in tab order.
  enum Control : int { kLastNameEdit = 0, kFirstNameEdit = 1, kDefaultNameButton = 2, kSetButton = 3, kNone = -1 };

  // The edits start with "Ost" and "Ria"; nothing is drawn before Show.
  TNameForm(TDIBBox& box, platform::Display& display);
  ~TNameForm();
  TNameForm(const TNameForm&) = delete;
  TNameForm& operator=(const TNameForm&) = delete;

  // ---- Showing and the result

  // Keeps the screen area under the dialog, draws the dialog there, starts text input and puts the
  // focus on the surname edit. The edits keep what was typed at an earlier showing.
  void Show();
  // Puts back the screen under the dialog and stops text input.
  void Hide();
  bool Visible() const { return visible_; }
  // "決定" was pressed since Show (the dialog has hidden itself).
  bool Finished() const { return finished_; }
  // Blinks the caret; draws only what changed, which marks only that dirty on the screen.
  void Frame(uint32_t elapsed_ms);
  // Puts the dialog's picture back where something else drew over it (marks only those pixels).
  void Redraw();

  // The names "決定" accepted last, CP932 and UTF-8; before any, the names last set (at first "Ost"
  // and "Ria").
  std::string SurnameCp932() const { return accepted_[kLastNameEdit]; }
  std::string GivenNameCp932() const { return accepted_[kFirstNameEdit]; }
  std::string SurnameUtf8() const;
  std::string GivenNameUtf8() const;
  // Sets both edits and the accepted names (CP932), e.g. the name of a loaded game; redraws when shown.
  void SetNames(std::string_view surname_cp932, std::string_view given_name_cp932);

  // ---- Input, in picture coordinates. A modal dialog takes every event; nothing while hidden.

  void KeyDown(int key, uint8_t shift);
  void MouseDown(int button, int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(int button, int x, int y);
  // Committed text of the keyboard or the input method (UTF-8), typed into the focused edit. Text
  // with a character a name cannot hold is refused whole, and the dialog says so.
  void TextInput(std::string_view utf8);
  // The input method's composition (UTF-8; empty when it ended), shown underlined in the focused
  // edit with the caret at `cursor` characters into it.
  void TextEditing(std::string_view utf8, int cursor);

  // ---- The form's event handlers

  // Enables "決定" exactly when both edits hold one to three characters.
  void NameEditChange();
  // Puts "Ost" and "Ria" back into the edits.
  void DefaultNameButtonClick();
  // Accepts the edits' names and closes the dialog.
  void SetButtonClick();

  // ---- State, for the caller and tests

  const NameEdit& Edit(Control edit) const { return edits_[edit == kFirstNameEdit ? 1 : 0]; }
  bool SetButtonEnabled() const { return set_enabled_; }
  Control Focus() const { return focus_; }
  // The refusal of a typed character is shown.
  bool RefusalShown() const { return refusal_shown_; }
  bool CaretShown() const { return caret_on_; }
  // The dialog's frame and a control's area on the screen (right and bottom exclusive).
  Rect Bounds() const;
  Rect ControlRect(Control control) const;

 private:
  // name_dialog_input.cpp
  void SetFocus(Control control);
  Control NextInTabOrder(int step) const;
  Control NextRow(int step) const;
  bool EditKey(NameEdit& edit, int key);
  void Press(Control button);
  Control ControlAt(int x, int y) const;
  size_t CaretAt(const NameEdit& edit, int x);
  void ShowCaret();

  // name_dialog_draw.cpp
  // Draws the dialog into the panel and the changed pixels of the panel onto the screen.
  void Refresh();
  void DrawFrame();
  void DrawEdit(Control control);
  void DrawButton(Control control, std::string_view caption);
  void ScrollToCaret(NameEdit& edit);

  TDIBBox& box_;
  platform::Display& display_;
  std::array<NameEdit, 2> edits_;
  std::array<std::string, 2> accepted_;
  Control focus_ = kLastNameEdit;
  Control pressed_ = kNone;  // button held down by the mouse
  bool press_inside_ = false;
  Control hover_ = kNone;  // enabled button under the mouse
  bool set_enabled_ = false;
  bool refusal_shown_ = false;
  bool visible_ = false;
  bool finished_ = false;
  bool caret_on_ = true;
  uint32_t blink_ms_ = 0;

  // Texts of the form in CP932.
  struct Texts {
    std::string caption, label1, label2, default_button, set_button, refusal, default_surname, default_given_name;
  };
  Texts texts_;
  std::unique_ptr<TDIBUnit> panel_;       // the dialog as drawn last
  std::unique_ptr<TDIBUnit> under_;       // the screen under the dialog while it is shown
  tagTXTLAYOUT layout_;                   // font and pen of the dialog's strings
  std::unique_ptr<TextMeasure> measure_;  // widths of the dialog's characters
};

}  // namespace tessel
