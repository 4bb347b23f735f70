// The input source of the SDL window: SDL's event queue translated into engine events, with
// SIGTERM and SIGINT reported as one close event each.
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
  // Mouse positions are mapped into the picture as `window` shows it. Installs the handlers of the
  // quit signals.
  explicit SdlInput(const SdlWindow& window);

  bool PollEvent(InputEvent& event) override;
  // Sleeps in SDL until an event arrives or the time is up.
  void WaitEvent(uint32_t timeout_ms) override;

 private:
  SdlEventTranslator translator_;
  std::deque<InputEvent> pending_;  // translated, not yet taken
  std::vector<InputEvent> batch_;   // scratch for one SDL event's translation
};

}  // namespace tessel::platform
