// SDL events to engine input events.
#include "platform/sdl/sdl_event_translator.h"

#include "platform/sdl/sdl_input_map.h"

namespace tessel::platform {

namespace {

InputEvent MakeEvent(InputEventKind kind) {
  InputEvent event;
  event.kind = kind;
  return event;
}

}  // namespace

void SdlEventTranslator::Translate(const SDL_Event& event, uint16_t mod, std::vector<InputEvent>& out) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Repeats of a held key come as further key downs, as on Windows.
      int key = VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
      if (key == 0) return;
      InputEvent e = MakeEvent(event.type == SDL_KEYDOWN ? InputEventKind::kKeyDown : InputEventKind::kKeyUp);
      e.key = key;
      e.shift = ShiftFromSdl(event.key.keysym.mod, held_buttons_);
      out.push_back(e);
      return;
    }
    case SDL_MOUSEMOTION: {
      InputEvent e = MakeEvent(InputEventKind::kMove);
      PicturePoint p = map_(event.motion.x, event.motion.y);
      e.x = p.x;
      e.y = p.y;
      e.shift = ShiftFromSdl(mod, event.motion.state);
      out.push_back(e);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(event.button, mod, out);
      return;
    case SDL_MOUSEWHEEL: {
      int32_t amount = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (amount == 0) return;  // sideways, or less than a notch
      InputEvent e = MakeEvent(amount > 0 ? InputEventKind::kWheelUp : InputEventKind::kWheelDown);
      PicturePoint p = map_(event.wheel.mouseX, event.wheel.mouseY);
      e.x = p.x;
      e.y = p.y;
      e.shift = ShiftFromSdl(mod, held_buttons_);
      out.push_back(e);
      return;
    }
    case SDL_TEXTINPUT: {
      InputEvent e = MakeEvent(InputEventKind::kText);
      e.text = event.text.text;
      if (!e.text.empty()) out.push_back(e);
      return;
    }
    case SDL_TEXTEDITING: {
      // An empty composition is told too: the input method has taken it back.
      InputEvent e = MakeEvent(InputEventKind::kTextEditing);
      e.text = event.edit.text;
      e.key = event.edit.start;
      out.push_back(e);
      return;
    }
    case SDL_QUIT:
      // A request from the session (the window's own close button comes as a window event).
      out.push_back(MakeEvent(InputEventKind::kCloseQuery));
      return;
    case SDL_WINDOWEVENT:
      TranslateWindow(event.window, out);
      return;
    default:
      return;
  }
}

void SdlEventTranslator::TranslateButton(const SDL_MouseButtonEvent& event, uint16_t mod,
                                         std::vector<InputEvent>& out) {
  int button = ButtonFromSdl(event.button);
  if (button < 0) return;
  bool down = event.type == SDL_MOUSEBUTTONDOWN;
  uint32_t mask = SDL_BUTTON(event.button);
  PicturePoint p = map_(event.x, event.y);
  // A press on the black bars around the picture does nothing, and neither does its release.
  if (down && !p.inside) {
    dropped_buttons_ |= mask;
    return;
  }
  if (!down && (dropped_buttons_ & mask)) {
    dropped_buttons_ &= ~mask;
    return;
  }
  // Like Windows, a press counts itself as held and a release does not.
  if (down) {
    held_buttons_ |= mask;
  } else {
    held_buttons_ &= ~mask;
  }
  // Every second click of a series is a double click.
  bool second_click = event.clicks >= 2 && event.clicks % 2 == 0;
  InputEvent e = MakeEvent(down ? InputEventKind::kDown : InputEventKind::kUp);
  e.button = button;
  e.x = p.x;
  e.y = p.y;
  e.shift = ShiftFromSdl(mod, held_buttons_);
  if (second_click && down) e.shift |= shift::kDouble;
  out.push_back(e);
  if (second_click && !down) {
    e.kind = InputEventKind::kDoubleClick;
    out.push_back(e);
  }
}

void SdlEventTranslator::TranslateWindow(const SDL_WindowEvent& event, std::vector<InputEvent>& out) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      out.push_back(MakeEvent(InputEventKind::kCloseQuery));
      return;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.push_back(MakeEvent(InputEventKind::kRepaint));
      return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      out.push_back(MakeEvent(InputEventKind::kActivate));
      return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      out.push_back(MakeEvent(InputEventKind::kDeactivate));
      return;
    default:
      return;
  }
}

}  // namespace tessel::platform
