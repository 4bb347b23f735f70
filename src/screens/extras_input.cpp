// The extras screen's input: the pointer over the page menu then the frame menu, the viewer's
// clicks, and the keys, whose arrows move one focus over both menus by where their items lie.
#include <cstdlib>
#include <limits>
#include <vector>

#include "formats/dib_unit.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "screens/extras.h"

namespace tessel {

namespace vk = platform::vk;

namespace {

// An item that the pointer (and so the focus) can reach, with its picture's centre.
struct FocusTarget {
  TMenuMan* menu;
  int index;
  const TDIBUnit* picture;
  int32_t cx, cy;
};

std::vector<FocusTarget> FocusTargets(std::initializer_list<TMenuMan*> menus) {
  std::vector<FocusTarget> targets;
  for (TMenuMan* menu : menus) {
    if (!menu || !menu->Shown() || !menu->Active() || menu->Locked()) continue;
    for (int i = 0; i < menu->ItemCount(); ++i) {
      const tagMENUITEM* item = menu->Item(i);
      if (!item->enabled || !item->shown || item->held || !(item->N || item->F)) continue;
      const TDIBUnit* picture = item->N ? item->N : item->F;
      targets.push_back({menu, i, picture, picture->PosX + picture->Width / 2, picture->PosY + picture->Height / 2});
    }
  }
  return targets;
}

// Focuses the target's item as the pointer would, on one of its opaque pixels; false when none.
bool FocusAt(const FocusTarget& target) {
  const TDIBUnit& picture = *target.picture;
  auto try_at = [&](int32_t px, int32_t py) {
    if (!picture.IsOpaqueAt(px, py)) return false;
    target.menu->MouseMove(picture.PosX + px, picture.PosY + py);
    return target.menu->Focus() == target.index;
  };
  if (try_at(picture.Width / 2, picture.Height / 2)) return true;
  for (int32_t py = 0; py < picture.Height; py += 4) {
    for (int32_t px = 0; px < picture.Width; px += 4) {
      if (try_at(px, py)) return true;
    }
  }
  return false;
}

bool IsNextKey(int key) {
  return key == vk::kEnter || key == vk::kSpace || key == vk::kRight || key == vk::kDown || key == vk::kNumpad0 ||
         key == vk::kNumpad0 + 6 || key == vk::kNumpad0 + 2;
}

bool IsBackKey(int key) {
  return key == vk::kLeft || key == vk::kUp || key == vk::kNumpad0 + 4 || key == vk::kNumpad0 + 8;
}

}  // namespace

bool TExtra::MouseMove(uint8_t shift, int32_t x, int32_t y) {
  dead_menus_.clear();
  pointer_x_ = x;
  pointer_y_ = y;
  if (Suspended() || viewing_) return false;
  // Both menus see every move: a jump from a thumbnail straight onto a frame item unfocuses the one
  // and focuses the other in the same move.
  const bool page = page_menu_ && page_menu_->OnMouseMove(shift, x, y);
  const bool frame = frame_menu_ && frame_menu_->OnMouseMove(shift, x, y);
  return page || frame;
}

bool TExtra::MouseDown(int button, uint8_t shift, int32_t x, int32_t y) {
  dead_menus_.clear();
  pointer_x_ = x;
  pointer_y_ = y;
  if (Suspended()) return false;
  if (viewing_) {
    if (button == platform::button::kLeft) ViewStep(current_ + 1);
    if (button == platform::button::kRight) ViewStep(-1);
    return false;
  }
  if (page_menu_ && page_menu_->MouseDown(button, shift, x, y)) return true;
  // The page menu's handler may have left the gallery.
  return frame_menu_ && frame_menu_->MouseDown(button, shift, x, y);
}

bool TExtra::KeyDown(int key, uint8_t /*shift*/) {
  dead_menus_.clear();
  if (Suspended()) return false;
  if (viewing_) {
    if (key == vk::kEscape) {
      ViewStep(-1);
    } else if (IsNextKey(key)) {
      ViewStep(current_ + 1);
    } else if (IsBackKey(key)) {
      if (current_ > 0) ViewStep(current_ - 1);
    } else {
      return false;
    }
    return true;
  }
  switch (key) {
    case vk::kUp:
    case vk::kDown:
    case vk::kLeft:
    case vk::kRight:
    case vk::kNumpad0 + 8:
    case vk::kNumpad0 + 2:
    case vk::kNumpad0 + 4:
    case vk::kNumpad0 + 6:
      return MoveFocus(key);
    case vk::kEscape:
      // A cancel where a right click cancels: the page menu first, as for the pointer.
      if (page_menu_ && page_menu_->KeyDown(key)) return true;
      return frame_menu_ && frame_menu_->KeyDown(key);
    case vk::kEnter:
    case vk::kNumpad0:
      if (page_menu_ && page_menu_->Focus() >= 0) return page_menu_->KeyDown(key);
      return frame_menu_ && frame_menu_->Focus() >= 0 && frame_menu_->KeyDown(key);
    default:
      return false;
  }
}

bool TExtra::MoveFocus(int key) {
  const std::vector<FocusTarget> targets = FocusTargets({page_menu_.get(), frame_menu_.get()});
  if (targets.empty()) return false;
  int dx = 0, dy = 0;
  if (key == vk::kUp || key == vk::kNumpad0 + 8) dy = -1;
  if (key == vk::kDown || key == vk::kNumpad0 + 2) dy = 1;
  if (key == vk::kLeft || key == vk::kNumpad0 + 4) dx = -1;
  if (key == vk::kRight || key == vk::kNumpad0 + 6) dx = 1;
  int from = -1;
  for (size_t i = 0; i < targets.size(); ++i) {
    if (targets[i].menu->Focus() == targets[i].index) from = static_cast<int>(i);
  }
  // Without a focus the first item of the page menu (else of the frame) takes it. Otherwise the
  // nearest item in the arrow's direction, favouring those in line with the focus; at an edge the
  // focus wraps through the items in their order (page menu first).
  size_t to = 0;
  if (from >= 0) {
    const FocusTarget& at = targets[static_cast<size_t>(from)];
    int64_t best = std::numeric_limits<int64_t>::max();
    int found = -1;
    for (size_t i = 0; i < targets.size(); ++i) {
      const int32_t along = (targets[i].cx - at.cx) * dx + (targets[i].cy - at.cy) * dy;
      const int32_t across = std::abs((targets[i].cx - at.cx) * dy) + std::abs((targets[i].cy - at.cy) * dx);
      if (along <= 0) continue;
      const int64_t score = int64_t{along} + 2 * int64_t{across};
      if (score < best) {
        best = score;
        found = static_cast<int>(i);
      }
    }
    const int count = static_cast<int>(targets.size());
    const int step = dx + dy;
    to = static_cast<size_t>(found >= 0 ? found : ((from + step) % count + count) % count);
  }
  const FocusTarget& target = targets[to];
  for (TMenuMan* menu : {page_menu_.get(), frame_menu_.get()}) {
    if (menu && menu != target.menu) menu->MouseMove(-1, -1);
  }
  FocusAt(target);
  return true;
}

bool TExtra::FocusItem(TMenuMan* menu, int index) {
  for (const FocusTarget& target : FocusTargets({menu})) {
    if (target.index == index) return FocusAt(target);
  }
  return false;
}

}  // namespace tessel
