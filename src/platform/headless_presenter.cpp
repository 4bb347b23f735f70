// Presentation into an in-memory RGB frame.
#include "platform/headless_presenter.h"

#include <algorithm>
#include <optional>

namespace tessel::platform {

// Negative sizes clamp to 0, giving an empty buffer. Every byte starts at 0, so the window is
// black until presented.
HeadlessPresenter::HeadlessPresenter(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rgb_(static_cast<size_t>(width_) * height_ * 3, 0) {}

const uint8_t* HeadlessPresenter::PixelRgb(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  // The offset is (y * width + x) * 3: pixel (2, 1) in an 800-wide window starts at byte 2406.
  return &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
}

void HeadlessPresenter::Present(const FrameView& frame, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                                int32_t dstX, int32_t dstY) {
  // CutPresentArea clips the request to the frame and the window. When nothing is left, the call
  // returns before copying or recording anything.
  std::optional<PresentArea> area = CutPresentArea(frame, srcX, srcY, width, height, dstX, dstY, width_, height_);
  if (!area) return;
  for (int32_t j = 0; j < area->Height; ++j) {
    // Frame rows are stored bottom-up, so picture row r is stored row Height - 1 - r, while the
    // window buffer is top-down.
    const uint8_t* src = frame.Pixels + static_cast<size_t>(frame.Height - 1 - (area->SrcY + j)) * frame.Stride +
                         static_cast<size_t>(area->SrcX) * 3;
    uint8_t* dst = &rgb_[(static_cast<size_t>(area->DstY + j) * width_ + area->DstX) * 3];
    for (int32_t i = 0; i < area->Width; ++i) {
      // Reverses each pixel's byte order, from the frame's blue-green-red to red-green-blue.
      dst[i * 3] = src[i * 3 + 2];
      dst[i * 3 + 1] = src[i * 3 + 1];
      dst[i * 3 + 2] = src[i * 3];
    }
  }
  // Records the cut area, not the requested one.
  presented_.push_back(Area{area->DstX, area->DstY, area->Width, area->Height});
}

void HeadlessPresenter::PresentAll(const FrameView& frame) { Present(frame, 0, 0, frame.Width, frame.Height, 0, 0); }

}  // namespace tessel::platform
