// The waits of a headless script: frames run until the state dump matches the wait's conditions;
// a `pages` wait meanwhile answers the story as a reader would (see platform/input_script.h).
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/input_script.h"

namespace tessel {

class TMainForm;

// True when the JSON object `json` meets every condition of `conditions` (MEMBER=VALUE or
// MEMBER!=VALUE, separated by spaces, VALUE alternatives by "|"), each against the first "MEMBER".
bool StateMatches(std::string_view json, std::string_view conditions);

class ScriptWait {
 public:
  // `event` is a kWaitFor or kPages event; `frame` the frame after which it began.
  ScriptWait(const platform::InputEvent& event, uint32_t frame) : event_(event), start_(frame) {}

  enum class Status { kMet, kWaiting, kFailed };
  // Looks at the state after `frame`: met, or still waiting (the answer, if any, queued in `input`
  // for the next frame), or failed after the wait's limit (`error` says what the state was).
  Status AfterFrame(TMainForm& form, platform::ScriptedInput& input, uint32_t frame, std::string* error);

 private:
  // Plans the reader's answer to the story's wait or selection, if it waits for one.
  void Answer(TMainForm& form);
  // Plans a key (or controller button) pressed in one frame and released in the next.
  void Press(int key, uint8_t pad_button);

  platform::InputEvent event_;
  uint32_t start_;
  // The input events to queue, one group a frame.
  std::deque<std::vector<platform::InputEvent>> plan_;
  // The selection last answered and how often: one that stays is walked one item further.
  std::string selection_;
  int attempts_ = 0;
};

}  // namespace tessel
