// Presentation into an in-memory RGB frame.
#include "platform/headless_presenter.h"

#include <algorithm>

namespace tessel::platform {

HeadlessPresenter::HeadlessPresenter(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rgb_(static_cast<size_t>(width_) * height_ * 3, 0) {}

const uint8_t* HeadlessPresenter::PixelRgb(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
}

void HeadlessPresenter::Present(const FrameView& frame, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                                int32_t dstX, int32_t dstY) {
  if (!frame.Pixels || width <= 0 || height <= 0) return;
  // Cut at the frame's edges, then at the window's, moving both corners together.
  auto cut = [](int32_t& src, int32_t& dst, int32_t& size, int32_t srcLimit, int32_t dstLimit) {
    int64_t lead = std::max<int64_t>({0, -static_cast<int64_t>(src), -static_cast<int64_t>(dst)});
    int64_t s = src + lead, d = dst + lead, n = size - lead;
    n = std::min<int64_t>({n, srcLimit - s, dstLimit - d});
    if (n <= 0) return false;
    src = static_cast<int32_t>(s);
    dst = static_cast<int32_t>(d);
    size = static_cast<int32_t>(n);
    return true;
  };
  if (!cut(srcX, dstX, width, frame.Width, width_)) return;
  if (!cut(srcY, dstY, height, frame.Height, height_)) return;
  for (int32_t j = 0; j < height; ++j) {
    const uint8_t* src = frame.Pixels + static_cast<size_t>(frame.Height - 1 - (srcY + j)) * frame.Stride +
                         static_cast<size_t>(srcX) * 3;
    uint8_t* dst = &rgb_[(static_cast<size_t>(dstY + j) * width_ + dstX) * 3];
    for (int32_t i = 0; i < width; ++i) {
      dst[i * 3] = src[i * 3 + 2];
      dst[i * 3 + 1] = src[i * 3 + 1];
      dst[i * 3 + 2] = src[i * 3];
    }
  }
  presented_.push_back(Area{dstX, dstY, width, height});
}

void HeadlessPresenter::PresentAll(const FrameView& frame) { Present(frame, 0, 0, frame.Width, frame.Height, 0, 0); }

}  // namespace tessel::platform
