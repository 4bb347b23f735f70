// SDL events to engine input, one at a time.
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <climits>

#include "platform/sdl/quit_signals.h"

namespace tessel::platform {

namespace {

bool KnownButton(int button) { return button >= button::kLeft && button <= button::kMiddle; }

}  // namespace

SdlInput::SdlInput(const SdlWindow& window)
    : translator_([&window](int32_t x, int32_t y) { return window.ToPicture(x, y); }) {
  InstallQuitSignalHandlers();
}

bool SdlInput::PollEvent(InputEvent& event) {
  if (TakeQuitSignal()) {
    event = InputEvent{};
    event.kind = InputEventKind::kCloseNow;
    return true;
  }
  SDL_Event sdl_event;
  while (pending_.empty() && SDL_PollEvent(&sdl_event)) {
    batch_.clear();
    translator_.Translate(sdl_event, static_cast<uint16_t>(SDL_GetModState()), batch_);
    pending_.insert(pending_.end(), batch_.begin(), batch_.end());
  }
  if (pending_.empty() || HeldMs() > 0) return false;
  event = std::move(pending_.front());
  pending_.pop_front();
  if (event.kind == InputEventKind::kDown && KnownButton(event.button)) {
    press_delivered_ms_[event.button] = SDL_GetTicks64();
  }
  return true;
}

uint32_t SdlInput::HeldMs() const {
  if (pending_.empty() || pending_.front().kind != InputEventKind::kUp || !KnownButton(pending_.front().button)) {
    return 0;
  }
  uint64_t due = press_delivered_ms_[pending_.front().button] + kMinPressMs;
  uint64_t now = SDL_GetTicks64();
  return due > now ? static_cast<uint32_t>(due - now) : 0;
}

void SdlInput::WaitEvent(uint32_t timeout_ms) {
  if (QuitSignalPending() || timeout_ms == 0) return;
  if (uint32_t held = HeldMs(); held > 0) {
    // Nothing can be delivered before the held release: sleep, not wait on the queue.
    SDL_Delay(std::min(held, timeout_ms));
    return;
  }
  if (!pending_.empty()) return;
  // A null event only waits; the event stays queued for PollEvent. A signal does not wake SDL,
  // but the wait never outlasts the frame it was asked for.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(timeout_ms, INT_MAX)));
}

}  // namespace tessel::platform
