// The input source of the SDL window: SDL's event queue translated into engine events, with
// SIGTERM and SIGINT reported as one close event each, and game controllers given as keys.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/input.h"
#include "platform/sdl/sdl_controller_keys.h"
#include "platform/sdl/sdl_event_translator.h"
#include "platform/sdl/sdl_window.h"

namespace tessel::platform {

class SdlInput : public InputSource {
 public:
  // Mouse positions are mapped into the picture as `window` shows it. Installs the handlers of the
  // quit signals and starts SDL's game controllers (the ones plugged in come as added events).
  explicit SdlInput(const SdlWindow& window);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  bool PollEvent(InputEvent& event) override;
  // Sleeps in SDL until an event arrives, a held controller arrow is due to repeat, or the time
  // is up.
  void WaitEvent(uint32_t timeout_ms) override;

 private:
  const SdlWindow& window_;
  SdlEventTranslator translator_;
  SdlControllerKeys controllers_;
  bool controllers_started_ = false;
  std::deque<InputEvent> pending_;  // translated, not yet taken
  std::vector<InputEvent> batch_;   // scratch for one SDL event's translation
};

}  // namespace tessel::platform
