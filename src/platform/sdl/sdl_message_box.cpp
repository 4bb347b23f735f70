// SDL message boxes with the standard-error fallback.
#include "platform/sdl/sdl_message_box.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "common/text.h"

namespace tessel::platform {

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 0;

// Video drivers that have no screen to show a box on.
bool Headless(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0 ||
         std::strcmp(driver, "evdev") == 0;
}

// Waited at most for the game window to have the focus again after its own box closed.
constexpr Uint32 kFocusBackMs = 250;

}  // namespace

void SdlMessageBox::TakeFocusBack() {
  // The box took the focus from the game window; it goes back there before the window's events are
  // read again, so that the loss reads as already over and is not taken for a switch to another
  // program (which would leave full screen).
  SDL_RaiseWindow(parent_);
  const Uint32 start = SDL_GetTicks();
  while ((SDL_GetWindowFlags(parent_) & SDL_WINDOW_INPUT_FOCUS) == 0 && SDL_GetTicks() - start < kFocusBackMs) {
    SDL_PumpEvents();
    SDL_Delay(5);
  }
}

int SdlMessageBox::Show(std::string_view caption, std::string_view text, bool with_cancel, bool default_ok) {
  // A box may be asked for before the window exists: start the video for it, and stop it again.
  bool started = false;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    started = true;
  }
  int chosen = -1;
  if (!Headless(SDL_GetCurrentVideoDriver())) {
    std::string caption_utf8 = Cp932ToUtf8Lossy(caption);
    std::string text_utf8 = Cp932ToUtf8Lossy(text);
    SDL_MessageBoxButtonData buttons[2] = {
        {0, kOk, "OK"},
        {0, kCancel, "キャンセル"},
    };
    int count = with_cancel ? 2 : 1;
    buttons[default_ok || !with_cancel ? 0 : 1].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    buttons[count - 1].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = parent_;
    data.title = caption_utf8.c_str();
    data.message = text_utf8.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    const bool had_focus = parent_ && (SDL_GetWindowFlags(parent_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    int button_id = -1;
    if (SDL_ShowMessageBox(&data, &button_id) == 0) chosen = button_id == kOk ? kOk : kCancel;
    if (had_focus) TakeFocusBack();
  }
  if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return chosen;
}

void SdlMessageBox::ShowMessage(std::string_view caption, std::string_view text) {
  if (Show(caption, text, false, true) < 0) fallback_.ShowMessage(caption, text);
}

bool SdlMessageBox::AskOkCancel(std::string_view caption, std::string_view text, bool default_ok) {
  int chosen = Show(caption, text, true, default_ok);
  if (chosen < 0) return fallback_.AskOkCancel(caption, text, default_ok);
  return chosen == kOk;
}

}  // namespace tessel::platform
