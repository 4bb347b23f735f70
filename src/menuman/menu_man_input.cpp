// TMenuMan input: the hit test against the items' pixels, focus by pointer and keys, clicks,
// cancels and slider drags.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "formats/picture_set.h"
#include "menuman/menu_man.h"
#include "platform/input.h"

namespace tessel {
bool TMenuMan::TakesHits(const tagMENUITEM& item) const {
  return item.enabled && item.shown && !item.held && (item.N || item.F);
}

int TMenuMan::HitTest(int32_t x, int32_t y) const {
  for (int i = 0; i < ItemCount(); ++i) {
    const tagMENUITEM& item = items_[static_cast<size_t>(i)];
    if (!TakesHits(item)) continue;
    const TDIBUnit& picture = item.N ? *item.N : *item.F;
    const Point at = DrawnPosition(item, picture);
    const int32_t px = x - at.x;
    const int32_t py = y - at.y;
    if (px < 0 || py < 0 || px >= picture.Width || py >= picture.Height) continue;
    // Transparent pixels of a picture with alpha are not part of the button.
    if (picture.IsOpaqueAt(px, py)) return i;
  }
  return -1;
}

bool TMenuMan::ChangeFocus(int index) {
  if (index == focus_) return false;
  if (const tagMENUITEM* item = At(index)) {
    current_item = item->name;
    if (!item->checked) {
      Sound(kMenuSoundFocus);
      if (OnComFocus) OnComFocus(index);
    }
  } else if (const tagMENUITEM* old = At(focus_); old && !old->checked) {
    // A move straight from one item onto another reports only the new focus.
    Sound(kMenuSoundUnfocus);
    if (OnComUnFocus) OnComUnFocus(focus_);
  }
  focus_ = index;
  if (auto_redraw) Draw();
  return true;
}

bool TMenuMan::MouseMove(int32_t x, int32_t y) {
  // A menu without a readable picture set, or whose set has no parts, is an empty menu: it never
  // focuses anything.
  if (!shown_ || !active_ || locked_ || !set_ || set_->PartCount() == 0) return false;
  const int index = HitTest(x, y);
  current_item.clear();
  return ChangeFocus(index);
}

void TMenuMan::DragTo(tagMENUITEM& item, int32_t position, bool round, bool& changed) {
  if (item.scale == 0) return;
  const int32_t p = std::clamp(position, item.track_low, item.track_high);
  const double steps = std::trunc((p - item.track_low) / item.scale + (round ? 0.5 : 0.0));
  // The value counts from the minimum and is clamped to the slider's range, so that a range not
  // starting at 0 is dragged over exactly its own values.
  item.value = static_cast<int32_t>(std::clamp<double>(item.minimum + steps, item.minimum, item.maximum));
  item.dirty = 1;
  // The knob follows the value (snapped to its step); OnValueChange reports when it moved.
  RecomputeKnob(item);
  changed = true;
}

bool TMenuMan::OnMouseMove(int32_t /*shift*/, int32_t x, int32_t y) {
  bool changed = false;
  if (tagMENUITEM* item = At(drag_)) {
    if (item->kind & kItemVertical) {
      // The vertical drag keeps the grab offset and rounds to the nearest value as the horizontal
      // one does, so that the knob neither jumps to put its top edge under the pointer nor lags a
      // value behind it.
      DragTo(*item, y - item->grab_y, true, changed);
    } else if (item->kind & kItemHorizontal) {
      DragTo(*item, x - item->grab_x, true, changed);
    }
  }
  const bool moved = MouseMove(x, y);
  return moved || changed;
}

void TMenuMan::ClickFocused() {
  if (!OnCommand) return;
  tagMENUITEM& item = items_[static_cast<size_t>(focus_)];
  current_item = item.name;
  if (item.toggle) item.checked = !item.checked;
  if (click_sound) Sound(kMenuSoundClick);
  // The handler may close (destroy) the menu: nothing is touched after it.
  OnCommand(focus_);
}

bool TMenuMan::MouseDown(int32_t button, int32_t /*shift*/, int32_t x, int32_t y) {
  if (!shown_ || !active_ || locked_) return false;
  drag_ = -1;
  if (cancel_on_right_click && button == 1) {
    Cancel();
    return true;
  }
  if (button != 0) return false;
  if (items_.empty()) {
    current_item = "all";
    focus_ = -1;
    if (OnCommand) OnCommand(kMenuClickAnywhere);
    return true;
  }
  tagMENUITEM* item = At(focus_);
  if (!item) return false;
  if (item->IsSlider()) {
    drag_ = focus_;
    item->grab_x = x - item->last_x;
    item->grab_y = y - item->last_y;
    return true;
  }
  ClickFocused();
  return true;
}

bool TMenuMan::MouseUp() {
  drag_ = -1;
  return false;
}

bool TMenuMan::MoveFocus(int step) {
  // The items that take hits in the order the eye reads them: rows from the top, each from the left
  // (a set may list its items in any order).
  std::vector<int> order;
  for (int i = 0; i < ItemCount(); ++i) {
    if (TakesHits(items_[static_cast<size_t>(i)])) order.push_back(i);
  }
  if (order.empty()) return false;
  auto place = [this](int index) {
    const tagMENUITEM& item = items_[static_cast<size_t>(index)];
    const TDIBUnit* picture = item.N ? item.N : item.F ? item.F : item.S ? item.S : item.D ? item.D : item.O;
    return picture ? std::tuple(picture->PosY, picture->PosX, index) : std::tuple(0, 0, index);
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return place(a) < place(b); });
  const auto at = std::find(order.begin(), order.end(), focus_);
  const int count = static_cast<int>(order.size());
  int position = at != order.end() ? static_cast<int>(at - order.begin()) : (step > 0 ? -1 : count);
  position = ((position + step) % count + count) % count;
  current_item.clear();
  ChangeFocus(order[static_cast<size_t>(position)]);
  return true;
}

void TMenuMan::Cancel() {
  current_item = "CANCEL";
  focus_ = kMenuCancel;
  Sound(kMenuSoundCancel);
  focus_ = -1;
  if (OnCommand) OnCommand(kMenuCancel);
}

bool TMenuMan::KeyDown(int32_t key) {
  namespace vk = platform::vk;
  if (!shown_ || !active_ || locked_) return false;
  switch (key) {
    case vk::kDown:
    case vk::kNumpad0 + 2:
      return MoveFocus(1);
    case vk::kUp:
    case vk::kNumpad0 + 8:
      return MoveFocus(-1);
    // A row of buttons is walked the same way from left to right.
    case vk::kRight:
    case vk::kNumpad0 + 6:
      return MoveFocus(1);
    case vk::kLeft:
    case vk::kNumpad0 + 4:
      return MoveFocus(-1);
    // Escape is the right click of a menu that a right click cancels.
    case vk::kEscape:
      if (!cancel_on_right_click) return false;
      Cancel();
      return true;
    case vk::kEnter:
    case vk::kNumpad0: {
      const tagMENUITEM* item = At(focus_);
      if (!item || item->IsSlider()) return false;
      ClickFocused();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tessel
