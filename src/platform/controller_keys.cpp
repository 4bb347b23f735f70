// Controller buttons, D-pad and left stick to key events, with the repeat of a held arrow.
#include "platform/controller_keys.h"

#include <algorithm>

namespace tessel::platform {

namespace {

struct ButtonRow {
  uint8_t button;
  int key;
  std::string_view name;
};

// What each button stands for: the arrows, Enter, Escape, 'H' (hide the window), 'A' (auto mode),
// PageUp (history), Ctrl (skip while held), 'S' (skip mode).
constexpr ButtonRow kButtonKeys[] = {
    {pad::kDpadUp, vk::kUp, "DpadUp"},
    {pad::kDpadDown, vk::kDown, "DpadDown"},
    {pad::kDpadLeft, vk::kLeft, "DpadLeft"},
    {pad::kDpadRight, vk::kRight, "DpadRight"},
    {pad::kA, vk::kEnter, "A"},
    {pad::kB, vk::kEscape, "B"},
    {pad::kX, 'H', "X"},
    {pad::kY, 'A', "Y"},
    {pad::kLeftShoulder, vk::kPageUp, "LeftShoulder"},
    {pad::kRightShoulder, vk::kCtrl, "RightShoulder"},
    {pad::kStart, vk::kEscape, "Start"},
    {pad::kBack, 'S', "Back"},
};

bool IsArrow(int key) { return key == vk::kUp || key == vk::kDown || key == vk::kLeft || key == vk::kRight; }

}  // namespace

int VirtualKeyFromControllerButton(uint8_t button) {
  for (const ButtonRow& row : kButtonKeys) {
    if (row.button == button) return row.key;
  }
  return 0;
}

std::string_view ControllerButtonName(uint8_t button) {
  for (const ButtonRow& row : kButtonKeys) {
    if (row.button == button) return row.name;
  }
  return {};
}

void ControllerKeys::Button(int32_t controller, uint8_t button, bool down, uint32_t stamp,
                            std::vector<InputEvent>& out) {
  const int key = VirtualKeyFromControllerButton(button);
  if (key == 0) return;
  if (down) {
    Press(controller, button, key, stamp, out);
  } else {
    Release(controller, button, out);
  }
}

void ControllerKeys::ReleaseAll(int32_t controller, std::vector<InputEvent>& out) {
  std::vector<Held> released;
  for (const Held& held : held_)
    if (held.controller == controller) released.push_back(held);
  for (const Held& held : released) Release(controller, held.input, out);
}

void ControllerKeys::Emit(InputEventKind kind, int key, std::vector<InputEvent>& out) const {
  InputEvent event;
  event.kind = kind;
  event.key = key;
  event.shift = CtrlHeld() ? shift::kCtrl : 0;
  out.push_back(event);
}

bool ControllerKeys::CtrlHeld() const {
  return std::any_of(held_.begin(), held_.end(), [](const Held& held) { return held.key == vk::kCtrl; });
}

void ControllerKeys::Press(int32_t controller, int input, int key, uint32_t stamp, std::vector<InputEvent>& out) {
  const bool already = std::any_of(held_.begin(), held_.end(), [&](const Held& held) {
    return held.controller == controller && held.input == input;
  });
  if (already) return;
  held_.push_back(Held{controller, input, key});
  Emit(InputEventKind::kKeyDown, key, out);
  if (IsArrow(key)) repeat_ = Repeating{controller, input, key, stamp + kControllerRepeatDelayMs};
}

void ControllerKeys::Release(int32_t controller, int input, std::vector<InputEvent>& out) {
  const auto it = std::find_if(held_.begin(), held_.end(),
                               [&](const Held& held) { return held.controller == controller && held.input == input; });
  if (it == held_.end()) return;
  const int key = it->key;
  held_.erase(it);
  if (repeat_ && repeat_->controller == controller && repeat_->input == input) repeat_.reset();
  Emit(InputEventKind::kKeyUp, key, out);
}

void ControllerKeys::Stick(int32_t controller, uint8_t axis, int value, uint32_t stamp, std::vector<InputEvent>& out) {
  if (axis != pad::kLeftX && axis != pad::kLeftY) return;
  const bool horizontal = axis == pad::kLeftX;
  // Each way of the axis is an input of its own; leaning past the press mark presses it, coming
  // back inside the release mark releases it, so that a stick resting near the mark does not chatter.
  for (const bool positive : {false, true}) {
    const int input = kStickInput + axis * 2 + (positive ? 1 : 0);
    const int lean = positive ? value : -value;
    const int key = horizontal ? (positive ? vk::kRight : vk::kLeft) : (positive ? vk::kDown : vk::kUp);
    if (lean >= kStickPress) {
      Press(controller, input, key, stamp, out);
    } else if (lean < kStickRelease) {
      Release(controller, input, out);
    }
  }
}

void ControllerKeys::Repeat(uint32_t now_ms, std::vector<InputEvent>& out) {
  if (!repeat_ || static_cast<int32_t>(now_ms - repeat_->next_ms) < 0) return;
  // One repeat per call, as a keyboard does: a late poll does not make a burst.
  Emit(InputEventKind::kKeyDown, repeat_->key, out);
  repeat_->next_ms = now_ms + kControllerRepeatIntervalMs;
}

std::optional<uint32_t> ControllerKeys::MsUntilRepeat(uint32_t now_ms) const {
  if (!repeat_) return std::nullopt;
  const int32_t left = static_cast<int32_t>(repeat_->next_ms - now_ms);
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

}  // namespace tessel::platform
