// SDL events to engine input, one at a time.
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/sdl/lost_display.h"
#include "platform/sdl/quit_signals.h"

namespace tessel::platform {

SdlInput::SdlInput(const SdlWindow& window)
    : window_(window), translator_([&window](int32_t x, int32_t y) { return window.ToPicture(x, y); }) {
  InstallQuitSignalHandlers();
  InstallLostDisplayHandler();
  // Without controller support the game still runs on keys and mouse.
  controllers_started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlInput::~SdlInput() {
  controllers_.CloseAll();
  if (controllers_started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlInput::PollEvent(InputEvent& event) {
  if (TakeQuitSignal()) {
    event = InputEvent{};
    event.kind = InputEventKind::kCloseNow;
    return true;
  }
  SDL_Event sdl_event;
  while (pending_.empty() && SDL_PollEvent(&sdl_event)) {
    // A loss of focus that is already over when it is read was the game's own message box taking
    // the focus and giving it back: that is no deactivation.
    if (sdl_event.type == SDL_WINDOWEVENT && sdl_event.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
        window_.HasInputFocus()) {
      continue;
    }
    batch_.clear();
    if (!controllers_.Translate(sdl_event, batch_)) {
      translator_.Translate(sdl_event, static_cast<uint16_t>(SDL_GetModState()), batch_);
    }
    pending_.insert(pending_.end(), batch_.begin(), batch_.end());
  }
  if (pending_.empty()) {
    // The queue is drained, so a release that came before now has been seen.
    batch_.clear();
    controllers_.Repeat(SDL_GetTicks(), batch_);
    pending_.insert(pending_.end(), batch_.begin(), batch_.end());
  }
  if (pending_.empty()) return false;
  event = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

void SdlInput::WaitEvent(uint32_t timeout_ms) {
  if (!pending_.empty() || QuitSignalPending() || timeout_ms == 0) return;
  // A held arrow's next repeat ends the wait as an event would.
  if (const std::optional<uint32_t> repeat = controllers_.MsUntilRepeat(SDL_GetTicks())) {
    timeout_ms = std::min(timeout_ms, *repeat);
    if (timeout_ms == 0) return;
  }
  const int timeout = static_cast<int>(std::min<uint32_t>(timeout_ms, INT_MAX));
  // Drivers without a display (dummy, offscreen) cannot wait on one: SDL would poll every
  // millisecond. Nothing outside can send them events, so the wait is a plain sleep.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0)) {
    SDL_PumpEvents();
    if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) SDL_Delay(static_cast<Uint32>(timeout));
    return;
  }
  // A null event only waits; the event stays queued for PollEvent. A signal does not wake SDL,
  // but the wait never outlasts the frame it was asked for.
  SDL_WaitEventTimeout(nullptr, timeout);
}

}  // namespace tessel::platform
