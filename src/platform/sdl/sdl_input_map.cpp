// Tables from SDL keys, modifiers and buttons to the engine's codes.
#include "platform/sdl/sdl_input_map.h"

#include "platform/input.h"

namespace tessel::platform {

namespace {

struct KeyRow {
  SDL_Keycode key;
  int code;
};

// Keys whose code does not depend on the layout.
constexpr KeyRow kNamedKeys[] = {
    {SDLK_BACKSPACE, vk::kBackspace},
    {SDLK_TAB, vk::kTab},
    {SDLK_RETURN, vk::kEnter},
    {SDLK_RETURN2, vk::kEnter},
    {SDLK_LSHIFT, vk::kShift},
    {SDLK_RSHIFT, vk::kShift},
    {SDLK_LCTRL, vk::kCtrl},
    {SDLK_RCTRL, vk::kCtrl},
    {SDLK_LALT, vk::kAlt},
    {SDLK_RALT, vk::kAlt},
    {SDLK_ESCAPE, vk::kEscape},
    {SDLK_SPACE, vk::kSpace},
    {SDLK_PAGEUP, vk::kPageUp},
    {SDLK_PAGEDOWN, vk::kPageDown},
    {SDLK_END, vk::kEnd},
    {SDLK_HOME, vk::kHome},
    {SDLK_LEFT, vk::kLeft},
    {SDLK_UP, vk::kUp},
    {SDLK_RIGHT, vk::kRight},
    {SDLK_DOWN, vk::kDown},
    {SDLK_DELETE, vk::kDelete},
};

}  // namespace

int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
  // The numeric pad by position: digits 96..105, its Enter is Enter.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    return vk::kNumpad0 + 1 + (scancode - SDL_SCANCODE_KP_1);
  }
  if (scancode == SDL_SCANCODE_KP_0) return vk::kNumpad0;
  if (scancode == SDL_SCANCODE_KP_ENTER) return vk::kEnter;
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + (key - SDLK_F1);
  for (const KeyRow& row : kNamedKeys) {
    if (row.key == key) return row.code;
  }
  // Layouts without Latin letters or digits on these keys: their position on a US keyboard.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  if (scancode == SDL_SCANCODE_0) return '0';
  return 0;
}

uint8_t ShiftFromSdl(uint16_t mod, uint32_t buttons) {
  uint8_t bits = 0;
  if (mod & KMOD_SHIFT) bits |= shift::kShift;
  if (mod & KMOD_ALT) bits |= shift::kAlt;
  if (mod & KMOD_CTRL) bits |= shift::kCtrl;
  if (buttons & SDL_BUTTON_LMASK) bits |= shift::kLeft;
  if (buttons & SDL_BUTTON_RMASK) bits |= shift::kRight;
  if (buttons & SDL_BUTTON_MMASK) bits |= shift::kMiddle;
  return bits;
}

int ButtonFromSdl(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return button::kLeft;
    case SDL_BUTTON_RIGHT:
      return button::kRight;
    case SDL_BUTTON_MIDDLE:
      return button::kMiddle;
    default:
      return -1;
  }
}

}  // namespace tessel::platform
