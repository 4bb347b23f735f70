// Integer rectangles used for clipping and dirty areas.
#pragma once
#include <cstdint>

namespace tessel {

// Left, top, right, bottom. Whether right/bottom are inclusive depends on the use; each member
// that holds one says so.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

}  // namespace tessel
