// What the window shows: a copy of the screen as it was last presented, so that a presentation can be
// cut down to the pixels that changed since.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/dib_unit.h"
#include "graphics/rect.h"

namespace tessel {

class PresentedCopy {
 public:
  // The whole unit is presented: the copy becomes all of it.
  void Take(const TDIBUnit& screen);
  // Something else was presented: nothing is known about the window any more.
  void Forget();
  bool Known() const { return known_; }
  // The area (right and bottom exclusive, inside the unit) is about to be presented: brings the copy
  // up to date there and returns the smallest rectangle holding every pixel that changed; none when
  // nothing did. Without a known copy (or for a unit of another shape) the whole area is returned and
  // the copy stays unknown.
  std::optional<Rect> Update(const TDIBUnit& screen, const Rect& area);

 private:
  std::vector<uint8_t> bytes_;  // the unit's rows as presented, same layout
  int32_t width_ = 0, height_ = 0, stride_ = 0, bytes_per_pixel_ = 0;
  bool known_ = false;
};

}  // namespace tessel
