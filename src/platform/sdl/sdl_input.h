// The input source of the SDL window: SDL's event queue translated into engine events, with
// SIGTERM and SIGINT reported as one close event each. A button's release is held back until its
// press has been out for kMinPressMs, so that a click always spans a frame: the engine takes a
// press at the start of its next frame and forgets it on the release, and taps of a touchpad or
// synthetic clicks release within a millisecond or two.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/input.h"
#include "platform/sdl/sdl_event_translator.h"
#include "platform/sdl/sdl_window.h"

namespace tessel::platform {

class SdlInput : public InputSource {
 public:
  // Shortest time between the delivery of a press and of its release (longer than a 33 ms frame).
  static constexpr uint32_t kMinPressMs = 50;

  // Mouse positions are mapped into the picture as `window` shows it. Installs the handlers of the
  // quit signals.
  explicit SdlInput(const SdlWindow& window);

  bool PollEvent(InputEvent& event) override;
  // Sleeps in SDL until an event arrives or the time is up; while a release is held back, until it
  // is due.
  void WaitEvent(uint32_t timeout_ms) override;

 private:
  // Milliseconds until the first pending event may be delivered; 0 when it may be now.
  uint32_t HeldMs() const;

  SdlEventTranslator translator_;
  std::deque<InputEvent> pending_;       // translated, not yet taken
  std::vector<InputEvent> batch_;        // scratch for one SDL event's translation
  uint64_t press_delivered_ms_[3] = {};  // SDL ticks when each button's last press was delivered
};

}  // namespace tessel::platform
