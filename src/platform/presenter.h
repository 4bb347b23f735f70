// Presentation of the composed picture: copies rectangles of a bottom-up 24-bit BGR frame (the
// compositor's screen buffer) to the window. The program presents through SDL, headless runs and
// tests into a frame kept in memory.
#pragma once
#include <cstdint>
#include <optional>

namespace tessel::platform {

// A bottom-up 24-bit frame: row y (0 at the top) starts at Pixels + (Height - 1 - y) * Stride;
// channels blue, green, red.
struct FrameView {
  const uint8_t* Pixels = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;
};

// The part of a Present call left after cutting at the frame's edges and at a target of a given
// size: the source corner in the frame, the size, and the corner in the target.
struct PresentArea {
  int32_t SrcX = 0;
  int32_t SrcY = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t DstX = 0;
  int32_t DstY = 0;
  bool operator==(const PresentArea&) const = default;
};

// Cuts a Present call's area; empty when nothing of it is inside both the frame and the target.
std::optional<PresentArea> CutPresentArea(const FrameView& frame, int32_t src_x, int32_t src_y, int32_t width,
                                          int32_t height, int32_t dst_x, int32_t dst_y, int32_t target_width,
                                          int32_t target_height);

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Copies the width x height area of `frame` whose top-left corner is (srcX, srcY) to (dstX, dstY) of
  // the window and shows it. Parts outside the frame or the window are cut.
  virtual void Present(const FrameView& frame, int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
                       int32_t dstY) = 0;
  // Copies the whole frame to the window at 0, 0 (cut at the window's edges) and shows it.
  virtual void PresentAll(const FrameView& frame) = 0;
};

}  // namespace tessel::platform
