// SDL keys, modifiers and mouse buttons mapped to the Windows virtual-key codes, shift bits and
// button numbers the engine uses. Pure functions, usable without a window.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace tessel::platform {

// The virtual-key code of a key; 0 for keys the engine has no code for. Letters and digits follow
// the keyboard layout (`key`), falling back to the key's position (`scancode`) on layouts without
// Latin letters; the numeric pad goes by position, so it gives its digits whatever the Num Lock.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

// Shift bits from SDL's modifier state and its mask of held mouse buttons (SDL_BUTTON_LMASK, ...).
uint8_t ShiftFromSdl(uint16_t mod, uint32_t buttons);

// Button number of an SDL mouse button (SDL_BUTTON_LEFT, ...); -1 for buttons the engine ignores.
int ButtonFromSdl(uint8_t sdl_button);

}  // namespace tessel::platform
