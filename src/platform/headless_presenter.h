// Presentation into memory for headless runs and tests: the presented pixels are kept in a top-down
// RGB frame of the window's size (800 x 600 by default) that tests and tools read and save.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/presenter.h"

namespace tessel::platform {

class HeadlessPresenter : public Presenter {
 public:
  // One presented area, in window coordinates, after cutting at the frame's and window's edges.
  struct Area {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const Area&) const = default;
  };

  explicit HeadlessPresenter(int32_t width = 800, int32_t height = 600);

  void Present(const FrameView& frame, int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
               int32_t dstY) override;
  void PresentAll(const FrameView& frame) override;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Top-down rows of Width() x 3 bytes, red, green, blue; black until something is presented.
  const uint8_t* Rgb() const { return rgb_.data(); }
  // Red, green, blue of one window pixel; none outside the window.
  const uint8_t* PixelRgb(int32_t x, int32_t y) const;
  // Every area copied so far (empty copies are not recorded), oldest first.
  const std::vector<Area>& Presented() const { return presented_; }
  void ClearPresented() { presented_.clear(); }

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> rgb_;
  std::vector<Area> presented_;
};

}  // namespace tessel::platform
