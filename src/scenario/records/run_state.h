// The scenario player's state codes: what the player is doing or waiting for. A saved game keeps
// the code, and the player's components name the states they ask for.
#pragma once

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

}  // namespace tessel
