// What the window shows: a copy of the screen as it was last presented, so that a presentation can be
// cut down to the pixels that changed since.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "common/rect.h"
#include "formats/dib_unit.h"

namespace tessel {

// Keeping the copy costs a pass over every presented area, which buys nothing while most of a large
// area changes every frame (a cross-fade): after two such presentations in a row the copy is let go,
// and it is taken again at the first presentation of a smaller area. Taking it then relies on what
// every presentation relies on: whatever changed on the screen lies in the dirty rectangle, so that
// once that is presented the window shows the whole screen.
class PresentedCopy {
 public:
  // The whole unit is presented: the copy becomes all of it.
  void Take(const TDIBUnit& screen);
  // Something else was presented: nothing is known about the window until the next Take.
  void Forget();
  bool Known() const { return known_; }
  // The area (right and bottom exclusive, inside the unit) is about to be presented: brings the copy
  // up to date there and returns the smallest rectangle holding every pixel that changed; none when
  // nothing did. Without a known copy (or for a unit of another shape) the whole area is returned.
  std::optional<Rect> Update(const TDIBUnit& screen, const Rect& area);

 private:
  // The copy of the area brought up to date; the changed rectangle as for Update.
  std::optional<Rect> Compare(const TDIBUnit& screen, const Rect& area);
  bool SameShape(const TDIBUnit& screen) const;
  // At least half of the unit.
  bool Large(const Rect& area) const;

  std::vector<uint8_t> bytes_;  // the unit's rows as presented, same layout
  int32_t width_ = 0, height_ = 0, stride_ = 0, bytes_per_pixel_ = 0;
  bool known_ = false;
  int busy_ = 0;             // presentations in a row of large areas that mostly changed
  bool take_again_ = false;  // the copy was let go while busy: take it at the next smaller area
};

}  // namespace tessel
