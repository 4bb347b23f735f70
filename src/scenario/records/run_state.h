// The scenario player's run state as its components and saved games name it: the state codes (what
// the player is doing or waiting for) and the pending calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tessel {

// State codes of the player.
enum ScnState : int {
  kStateWaitPlayer = 0,         // waiting for the player (auto mode and skipping go on from here)
  kStateReading = 1,            // executing records
  kStateRevealing = 2,          // revealing text
  kStateTransition = 3,         // screen transition
  kStateScrolling = 4,          // scrolling picture slot 0
  kStateTimedWait = 6,          // frame countdown
  kStateAnimationWait = 7,      // one-shot animation
  kStateButtonSelection = 10,   // script buttons and choices
  kStateClickWait = 11,         // click wait with the click cursor
  kStatePageWait = 12,          // page wait with the page cursor
  kStateDeadline = 13,          // wait for a clock deadline
  kStatePictureSequence = 14,   // picture revealed in strips
  kStateExternalWait = 15,      // external activity (movie)
  kStateFrameAnimation = 16,    // full-screen frame animation
  kStateWindowTransition = 17,  // window effect
  kStateCornerWait = 18,        // click wait with the page cursor in the corner
  kStateEnded = 99,
};

// A pending call: the calling file and the position behind the call record. An empty file name
// is a stop mark: returning onto it leaves the player paused.
struct tagCALLDATA {
  std::string file;
  uint32_t position = 0;
};

// The call stack keeps at most this many pending calls (a deeper call forgets the oldest one).
inline constexpr size_t kMaxCallDepth = 4096;

}  // namespace tessel
