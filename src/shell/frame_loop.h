// The loops that drive the main window: until it closes in the program, frame by frame from a script
// in headless runs. Both run the same idle handler and input routing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/input.h"
#include "platform/input_script.h"

namespace tessel {

class TMainForm;

// Events between frames, a frame whenever one is due, waiting on the input source in between, until
// the window closes. `after_frame`, when set, is called after each frame that ran.
void RunUntilClosed(TMainForm& form, platform::InputSource& input, const std::function<void()>& after_frame = {});

// What a script asks for after a frame (shot, state, save, load): handled by the caller; an error
// text ends the run. Quit closes the window without asking.
using AfterFrameAction = std::function<std::string(const platform::InputEvent& event, uint32_t frame)>;

// Runs frames 0 to the script's last frame (or until the window closes): the events of a frame are
// routed before it runs, the after-frame events once it has run. Returns an error text, or empty.
std::string RunScript(TMainForm& form, platform::ScriptedInput& input, uint32_t last_frame,
                      const AfterFrameAction& after_frame);

}  // namespace tessel
