// CState: a looping frame timer that turns the milliseconds of each frame into a frame number
// for the screens' picture animations.
#pragma once
#include <cstdint>

namespace tessel {

class CState {
 public:
  // Sets the loop; the timer stays stopped (Done) until Reset. The screens use (0, 2, 12, 999).
  void Init(float start, float end, int32_t count, int32_t repeats);
  // Starts playing from the beginning of the loop and computes Step.
  void Reset();
  // Adds the frame's time while playing.
  void Advance(int32_t milliseconds);
  // The frame to show, 0 to Count - 1; counts down Repeats at each wrap and stops at the last one.
  int CurrentFrame();
  void Stop();

  float Start = 0;      // seconds
  float End = 0;        // seconds
  float Step = 0;       // seconds per frame: (End - Start) / Count, or 0 when that is not above 0
  int32_t Count = 0;    // frames in the loop
  float Elapsed = 0;    // seconds played
  int32_t Repeats = 0;  // loops left; kEndless or more: endless
  bool Done = false;    // stopped on the last frame

  static constexpr int32_t kEndless = 999;

 private:
  void ComputeStep();
};

}  // namespace tessel
