// How the picture reaches the game window: through the window's own surface (scaled by our code,
// only the changed rectangles sent) or through an SDL renderer and a streaming texture.
#pragma once
#include "platform/display.h"
#include "platform/presenter.h"

namespace tessel::platform {

class WindowOutput {
 public:
  virtual ~WindowOutput() = default;
  // Shows `area` of `frame` (already cut to the 800 x 600 picture) at its place in the window.
  virtual void Present(const FrameView& frame, const PresentArea& area) = 0;
  // The window changed size or mode: the picture is shown again at its new place as soon as it can.
  virtual void Refresh() = 0;
  // The window's size in pixels, which the picture is placed in.
  virtual DisplaySize OutputSize() const = 0;
  // "surface" or "renderer".
  virtual const char* Name() const = 0;
};

}  // namespace tessel::platform
