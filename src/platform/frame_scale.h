// Nearest-neighbour scaling of presented areas of a bottom-up 24-bit BGR frame into a top-down
// 32-bit target (bytes blue, green, red, 0xFF: a window surface's XRGB8888 on a little-endian
// machine). Whole factors have vector paths that give exactly the scalar bytes; any other size goes
// through index tables. Pure memory, no SDL.
#pragma once
#include <cstdint>

#include "platform/display.h"
#include "platform/presenter.h"

namespace tessel::platform {

// Scalar reference and SSSE3 row kernels; a level the processor lacks must not be passed.
enum class ScaleKernel { kScalar, kSsse3 };
// The best level this processor runs.
ScaleKernel BestScaleKernel();

// Top-down rows of 4-byte pixels.
struct XrgbTarget {
  uint8_t* Pixels = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Pitch = 0;  // bytes from one row to the next
};

// The picture (the coordinates a PresentArea's Dst is in) shown at a rectangle of the target.
struct ScaledPlacement {
  PixelRect rect;
  DisplaySize picture;
};

// Draws `area` of `frame` (cut beforehand, see CutPresentArea) at its place in the scaled picture:
// target pixel (tx, ty) inside the placement's rectangle r shows picture pixel
// ((tx - r.x) * picture.width / r.width, (ty - r.y) * picture.height / r.height). Returns the target rectangle written
// (cut at the target's edges; empty when nothing was).
PixelRect DrawScaled(ScaleKernel kernel, const FrameView& frame, const PresentArea& area,
                     const ScaledPlacement& placement, const XrgbTarget& target);

}  // namespace tessel::platform
