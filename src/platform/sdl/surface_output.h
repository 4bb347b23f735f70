// Presentation through the window's surface, for machines without a graphics processor: our own
// nearest-neighbour scaling of only the presented rectangle, then an update of only the rectangle
// it covers (on X11, shared-memory images of the changed pixels alone).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/frame_scale.h"
#include "platform/sdl/window_output.h"

struct SDL_Window;
union SDL_Event;

namespace tessel::platform {

class SurfaceOutput : public WindowOutput {
 public:
  // Empty, with `error` set, when the window has no surface of a 32-bit XRGB format.
  static std::unique_ptr<SurfaceOutput> Create(SDL_Window* window, std::string* error);
  ~SurfaceOutput() override;
  SurfaceOutput(const SurfaceOutput&) = delete;
  SurfaceOutput& operator=(const SurfaceOutput&) = delete;

  void Present(const FrameView& frame, const PresentArea& area) override;
  void Refresh() override { stale_ = true; }
  DisplaySize OutputSize() const override;
  const char* Name() const override { return "surface"; }

 private:
  explicit SurfaceOutput(SDL_Window* window);
  // Marks the surface stale when SDL reports that the window's size changed or it was uncovered.
  static int WatchEvents(void* self, SDL_Event* event);

  SDL_Window* window_;
  uint32_t window_id_;
  ScaleKernel kernel_;
  // The surface may have been made anew, or lost its pixels: the next present clears it (the bars
  // around the picture are black) and draws the whole frame.
  bool stale_ = true;
};

}  // namespace tessel::platform
