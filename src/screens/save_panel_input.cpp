// The save/load screen's input: the pointer over its two menus, the double click on a row, and its
// keys.
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "screens/save_panel.h"
#include "screens/save_slots.h"

namespace tessel {

namespace vk = platform::vk;

// The position is kept even while closed, because DoubleClick hit-tests the last place the pointer
// moved to.
bool TSavePanel::MouseMove(uint8_t shift, int32_t x, int32_t y) {
  last_x_ = x;
  last_y_ = y;
  if (!open_) return false;
  // The main menu has the move first; the page menu sees it only when the main menu did not use
  // it.
  if (main_menu_ && main_menu_->OnMouseMove(shift, x, y)) return true;
  return page_menu_ && page_menu_->MouseMove(x, y);
}

bool TSavePanel::MouseDown(int button, uint8_t shift, int32_t x, int32_t y) {
  if (!open_) return false;
  // The right button leaves the screen wherever it is pressed.
  if (button == platform::button::kRight) {
    Leave();
    return true;
  }
  if (main_menu_ && main_menu_->MouseDown(button, shift, x, y)) return true;
  // The main menu's handler may have closed the panel.
  return open_ && page_menu_ && page_menu_->MouseDown(button, shift, x, y);
}

bool TSavePanel::DoubleClick() {
  // The double click counts only over a row of the page menu, at the last pointer position.
  if (!open_ || !page_menu_ || page_menu_->HitTest(last_x_, last_y_) < 0) return false;
  Execute();
  return true;
}

bool TSavePanel::KeyDown(int key) {
  if (!open_) return false;
  switch (key) {
    case vk::kUp:
    case vk::kNumpad0 + 8:
      if (!page_menu_) return false;
      // From no selection or row 0, Up wraps to row 3.
      SelectRow(selected_row_ <= 0 ? kSlotsPerPage - 1 : selected_row_ - 1);
      return true;
    case vk::kDown:
    case vk::kNumpad0 + 2:
      if (!page_menu_) return false;
      // From no selection or row 3, Down goes to row 0.
      SelectRow(selected_row_ < 0 || selected_row_ >= kSlotsPerPage - 1 ? 0 : selected_row_ + 1);
      return true;
    case vk::kRight:
    case vk::kNumpad0 + 6:
      ChangePage(page_ + 1);
      return true;
    case vk::kLeft:
    case vk::kNumpad0 + 4:
      ChangePage(page_ - 1);
      return true;
    case vk::kEscape:
    case vk::kNumpad0 + 9:
      Leave();
      return true;
    case vk::kEnter:
    case vk::kNumpad0:
      // Enter is left unused (false) unless the action item is enabled.
      if (!main_menu_ || !main_menu_->GetEnabled(main_menu_->FindItem("action"))) return false;
      Execute();
      return true;
    default:
      return false;
  }
}

}  // namespace tessel
