// CState: looping frame timer.
#include "graphics/frame_timer.h"

#include <cmath>

namespace tessel {

void CState::Init(float start, float end, int32_t count, int32_t repeats) {
  Start = start;
  End = end;
  Count = count;
  Repeats = repeats;
  Done = true;
  // Step is computed here too, so that a timer never reset reports its last frame.
  ComputeStep();
}

void CState::Reset() {
  Elapsed = 0;
  Done = false;
  ComputeStep();
}

void CState::ComputeStep() {
  Step = Count > 0 ? (End - Start) / static_cast<float>(Count) : 0.0f;
  if (!(Step > 0) || !std::isfinite(Step)) Step = 0;  // also refuses NaN and infinite loops
}

void CState::Advance(int32_t milliseconds) {
  if (!Done) Elapsed += static_cast<float>(milliseconds) * 0.001f;
}

int CState::CurrentFrame() {
  if (Count <= 0 || Step <= 0) return 0;
  if (Done) return Count - 1;
  if (Elapsed >= End) {
    if (Repeats > 0 && Repeats < kEndless) --Repeats;
    if (Repeats <= 0) {
      Done = true;
      return Count - 1;
    }
    // Subtract whole loops until Elapsed is below End. A few loops are subtracted one by one;
    // after a very long frame the remainder is taken at once so that the work stays bounded.
    const float length = End - Start;
    int loops = 0;
    while (Elapsed >= End && loops < 64) {
      Elapsed -= length;
      ++loops;
    }
    if (Elapsed >= End) {
      Elapsed = Start + std::fmod(Elapsed - Start, length);
      if (!(Elapsed < End)) Elapsed = Start;
    }
  }
  if (!(Elapsed > Start)) return 0;
  const float frame = (Elapsed - Start) / Step;
  if (!(frame < static_cast<float>(Count))) return Count - 1;  // rounding at the loop's end
  return static_cast<int>(frame);
}

void CState::Stop() {
  Elapsed = 0;
  Done = true;
}

}  // namespace tessel
