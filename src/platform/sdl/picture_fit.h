// Where the 800 x 600 picture goes on screen: the window's whole scale factor, the placement of the
// picture in an output of any size (whole factors centred, smooth scaling only when none fits) and
// the mapping of mouse positions back to picture coordinates. Pure arithmetic, no SDL.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/display.h"

namespace tessel::platform {

inline constexpr int32_t kPictureWidth = 800;
inline constexpr int32_t kPictureHeight = 600;

// The picture's area in an output and whether it is scaled smoothly (linear) rather than by
// repeating pixels.
struct PicturePlacement {
  PixelRect rect;
  bool smooth = false;
  bool operator==(const PicturePlacement&) const = default;
};

struct PicturePoint {
  int32_t x = 0;
  int32_t y = 0;
  // The position lies on the picture; false over the black bars around it or outside the window.
  bool inside = true;
  bool operator==(const PicturePoint&) const = default;
};

// Largest whole factor at which the picture fits in `area`; 0 when it does not fit even at 1.
int32_t WholeFitFactor(DisplaySize area);

// The window's factor: `setting` (the SCALE setting) when given, else 2 on a desktop of at least
// 1600 x 1200 and 1 below; then lowered until the window fits the desktop, but never below 1.
int32_t WindowScale(DisplaySize desktop, std::optional<int> setting);

// The picture in an output of `output` pixels: at the largest whole factor that fits, centred, the
// rest black; when not even factor 1 fits, scaled smoothly to the largest size of the picture's
// aspect that fits, centred.
PicturePlacement PlacePicture(DisplaySize output);

// The picture pixel under a position in window coordinates. `window` is the window's size in the
// coordinates mouse events use and `output` its size in pixels (they differ on high-density
// screens). Positions outside the picture give the nearest pixel on its edge, marked as outside.
PicturePoint WindowToPicture(int32_t x, int32_t y, DisplaySize window, DisplaySize output,
                             const PicturePlacement& placement);

// The other way: a rectangle of the picture in window coordinates (the area that shows it).
PixelRect PictureToWindow(const PixelRect& picture, DisplaySize window, DisplaySize output,
                          const PicturePlacement& placement);

}  // namespace tessel::platform
