// Controller buttons, D-pad and left stick to key events, with the repeat of a held arrow.
#include "platform/sdl/sdl_controller_keys.h"

#include <algorithm>

namespace tessel::platform {

namespace {

struct ButtonRow {
  SDL_GameControllerButton button;
  int key;
};

// What each button stands for: the arrows, Enter, Escape, 'H' (hide the window), 'A' (auto mode),
// PageUp (history), Ctrl (skip while held), 'S' (skip mode).
constexpr ButtonRow kButtonKeys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, vk::kUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, vk::kDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, vk::kLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, vk::kRight},
    {SDL_CONTROLLER_BUTTON_A, vk::kEnter},
    {SDL_CONTROLLER_BUTTON_B, vk::kEscape},
    {SDL_CONTROLLER_BUTTON_X, 'H'},
    {SDL_CONTROLLER_BUTTON_Y, 'A'},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, vk::kPageUp},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, vk::kCtrl},
    {SDL_CONTROLLER_BUTTON_START, vk::kEscape},
    {SDL_CONTROLLER_BUTTON_BACK, 'S'},
};

bool IsArrow(int key) { return key == vk::kUp || key == vk::kDown || key == vk::kLeft || key == vk::kRight; }

}  // namespace

int VirtualKeyFromControllerButton(uint8_t button) {
  for (const ButtonRow& row : kButtonKeys) {
    if (row.button == button) return row.key;
  }
  return 0;
}

SdlControllerKeys::~SdlControllerKeys() { CloseAll(); }

void SdlControllerKeys::CloseAll() {
  for (SDL_GameController* controller : open_) SDL_GameControllerClose(controller);
  open_.clear();
}

bool SdlControllerKeys::Translate(const SDL_Event& event, std::vector<InputEvent>& out) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is the device index here; a controller already open (added at start-up and again
      // by the event SDL queues for it) is not opened twice.
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        if (std::find(open_.begin(), open_.end(), controller) == open_.end()) {
          open_.push_back(controller);
        } else {
          SDL_GameControllerClose(controller);  // drops the reference just taken
        }
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // `which` is the instance id: what the controller held is released, then it is closed.
      const SDL_JoystickID id = event.cdevice.which;
      std::vector<Held> released;
      for (const Held& held : held_)
        if (held.controller == id) released.push_back(held);
      for (const Held& held : released) Release(id, held.input, out);
      const auto gone = std::find_if(open_.begin(), open_.end(), [id](SDL_GameController* controller) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id;
      });
      if (gone != open_.end()) {
        SDL_GameControllerClose(*gone);
        open_.erase(gone);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int key = VirtualKeyFromControllerButton(event.cbutton.button);
      if (key == 0) return true;
      if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        Press(event.cbutton.which, event.cbutton.button, key, event.cbutton.timestamp, out);
      } else {
        Release(event.cbutton.which, event.cbutton.button, out);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      Stick(event.caxis.which, event.caxis.axis, event.caxis.value, event.caxis.timestamp, out);
      return true;
    default:
      return false;
  }
}

void SdlControllerKeys::Emit(InputEventKind kind, int key, std::vector<InputEvent>& out) const {
  InputEvent event;
  event.kind = kind;
  event.key = key;
  event.shift = CtrlHeld() ? shift::kCtrl : 0;
  out.push_back(event);
}

bool SdlControllerKeys::CtrlHeld() const {
  return std::any_of(held_.begin(), held_.end(), [](const Held& held) { return held.key == vk::kCtrl; });
}

void SdlControllerKeys::Press(SDL_JoystickID controller, int input, int key, uint32_t stamp,
                              std::vector<InputEvent>& out) {
  const bool already = std::any_of(held_.begin(), held_.end(), [&](const Held& held) {
    return held.controller == controller && held.input == input;
  });
  if (already) return;
  held_.push_back(Held{controller, input, key});
  Emit(InputEventKind::kKeyDown, key, out);
  if (IsArrow(key)) repeat_ = Repeating{controller, input, key, stamp + kControllerRepeatDelayMs};
}

void SdlControllerKeys::Release(SDL_JoystickID controller, int input, std::vector<InputEvent>& out) {
  const auto it = std::find_if(held_.begin(), held_.end(),
                               [&](const Held& held) { return held.controller == controller && held.input == input; });
  if (it == held_.end()) return;
  const int key = it->key;
  held_.erase(it);
  if (repeat_ && repeat_->controller == controller && repeat_->input == input) repeat_.reset();
  Emit(InputEventKind::kKeyUp, key, out);
}

void SdlControllerKeys::Stick(SDL_JoystickID controller, uint8_t axis, int value, uint32_t stamp,
                              std::vector<InputEvent>& out) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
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

void SdlControllerKeys::Repeat(uint32_t now_ms, std::vector<InputEvent>& out) {
  if (!repeat_ || static_cast<int32_t>(now_ms - repeat_->next_ms) < 0) return;
  // One repeat per call, as a keyboard does: a late poll does not make a burst.
  Emit(InputEventKind::kKeyDown, repeat_->key, out);
  repeat_->next_ms = now_ms + kControllerRepeatIntervalMs;
}

std::optional<uint32_t> SdlControllerKeys::MsUntilRepeat(uint32_t now_ms) const {
  if (!repeat_) return std::nullopt;
  const int32_t left = static_cast<int32_t>(repeat_->next_ms - now_ms);
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

}  // namespace tessel::platform
