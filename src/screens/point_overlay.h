// TStatus: the point overlay. Two key emblems over the story picture, one per point counter of the
// scenario ("$.UmberPoint", "$.AmberPoint"), with the current count; a counter that changes animates
// its emblem and sounds once. "$.PointView" decides: 0 or less hides them, 1 shows the emblems
// alone, 2 or more shows the counts and animates and sounds on change.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/rect.h"
#include "graphics/frame_timer.h"

namespace tessel {

class TDIBBox;
class TMBF;
class TScnPlay;

// Parts of an emblem set: 0 the frame (drawn last, on top), 1 .. 12 the animation's frames, 12 + n
// the count n (n from 1).
inline constexpr int kEmblemFrame = 0;
inline constexpr int kEmblemFrames = 12;
inline constexpr int kEmblemCountBase = 12;

class TStatus {
 public:
  TStatus(TScnPlay& player, TDIBBox& box);
  ~TStatus();
  TStatus(const TStatus&) = delete;
  TStatus& operator=(const TStatus&) = delete;

  // Once at start-up: the emblem sets (a missing one stays absent), the timers, the variables.
  void Attach();
  // After a game is loaded or a story starts: the counts as they are now are the ones last seen,
  // and both emblems rest on their last frame.
  void Reset();
  // One call per frame while the story runs.
  void Frame(uint32_t elapsed_ms);
  // Draws both emblems as they are (the player's status-refresh hook).
  void Redraw();
  // Draws again, as they are, the emblems whose rectangle meets `changed` (screen coordinates, edges
  // inclusive): the story drew over them since they were last drawn.
  void RedrawUnder(const Rect& changed);

  bool Ready() const { return ready_; }
  // The emblem's set (0 first, 1 second); none when absent.
  TMBF* Set(int emblem) const;
  // Whether the emblem's change animation runs.
  bool Animating(int emblem) const;
  // Whether an emblem turns on the screen now: counts shown and an animation running (one left
  // unfinished while the counts were hidden goes on when they come back).
  bool Turning() const;
  // The animation frame the emblem showed last, 0 .. 11.
  int ShownFrame(int emblem) const;

 private:
  struct Emblem {
    std::unique_ptr<TMBF> set;
    CState timer;
    const int16_t* points = nullptr;  // the scenario's register, read live; none when undeclared
    int16_t last_points = 0;
    int shown_frame = kEmblemFrames - 1;
    std::string_view sound;  // the one-shot effect of a change (UTF-8 name)
    int volume = 0;
  };

  int View() const;
  // Whether a script menu of the story is on the screen.
  bool MenuShown() const;
  int Points(const Emblem& emblem) const;
  void Draw(Emblem& emblem, int frame);

  TScnPlay& player_;
  TDIBBox& box_;
  std::array<Emblem, 2> emblems_;
  const int16_t* view_ = nullptr;
  bool ready_ = false;
};

}  // namespace tessel
