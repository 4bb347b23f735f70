// Nearest-neighbour scaling of presented areas into a 32-bit target: a worked example, every
// placement against the pixel-by-pixel definition, and the vector kernels against the scalar one.
#include "platform/frame_scale.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tessel::platform {
namespace {

// A bottom-up BGR frame of random bytes, its rows padded; the top row ends where the memory does,
// so that a read past it shows under the address sanitizer.
struct RandomFrame {
  RandomFrame(int32_t width, int32_t height, uint32_t seed)
      : stride(width * 3 + 5), bytes(static_cast<size_t>(stride) * (height - 1) + static_cast<size_t>(width) * 3) {
    std::mt19937 rng(seed);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    view = {bytes.data(), width, height, stride};
  }
  // Blue, green, red of pixel (x, y), y from the top.
  const uint8_t* Pixel(int32_t x, int32_t y) const {
    return &bytes[static_cast<size_t>(view.Height - 1 - y) * stride + static_cast<size_t>(x) * 3];
  }
  int32_t stride;
  std::vector<uint8_t> bytes;
  FrameView view;
};

// A target filled with a marker byte, so that every byte written shows.
struct Target {
  Target(int32_t width, int32_t height) : pitch(width * 4 + 8), bytes(static_cast<size_t>(pitch) * height, 0x5A) {
    view = {bytes.data(), width, height, pitch};
  }
  const uint8_t* Pixel(int32_t x, int32_t y) const {
    return &bytes[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4];
  }
  int32_t pitch;
  std::vector<uint8_t> bytes;
  XrgbTarget view;
};

std::vector<ScaleKernel> KernelsHere() {
  std::vector<ScaleKernel> kernels{ScaleKernel::kScalar};
  if (BestScaleKernel() != ScaleKernel::kScalar) kernels.push_back(BestScaleKernel());
  return kernels;
}

TEST(DrawScaled, DoublesPixelsTheRightWayUp) {
  // A 2 x 2 frame; bottom-up rows: the bottom row (y 1) comes first in memory.
  const uint8_t bytes[] = {1, 2, 3, 4,  5,  6,  0, 0,  // y 1: (0,1) (1,1), padded
                           7, 8, 9, 10, 11, 12, 0, 0};
  const FrameView frame{bytes, 2, 2, 8};
  for (ScaleKernel kernel : KernelsHere()) {
    Target target(5, 5);
    const PixelRect rect = DrawScaled(kernel, frame, {0, 0, 2, 2, 0, 0}, {{1, 1, 4, 4}, {2, 2}}, target.view);
    EXPECT_EQ(rect, (PixelRect{1, 1, 4, 4}));
    const uint8_t top_left[] = {7, 8, 9, 0xFF}, top_right[] = {10, 11, 12, 0xFF};
    const uint8_t bottom_left[] = {1, 2, 3, 0xFF}, bottom_right[] = {4, 5, 6, 0xFF};
    EXPECT_EQ(0, memcmp(target.Pixel(1, 1), top_left, 4));
    EXPECT_EQ(0, memcmp(target.Pixel(2, 2), top_left, 4));
    EXPECT_EQ(0, memcmp(target.Pixel(4, 1), top_right, 4));
    EXPECT_EQ(0, memcmp(target.Pixel(1, 4), bottom_left, 4));
    EXPECT_EQ(0, memcmp(target.Pixel(4, 4), bottom_right, 4));
    EXPECT_EQ(target.Pixel(0, 0)[0], 0x5A);
    EXPECT_EQ(target.Pixel(1, 0)[3], 0x5A);
  }
}

struct PlacementCase {
  const char* name;
  ScaledPlacement placement;
  PresentArea area;
  int32_t target_width, target_height;
};

// Every target pixel inside the returned rectangle shows the picture pixel under it, and no byte
// outside it changed.
TEST(DrawScaled, EveryPlacementShowsThePicturePixelUnderEachTargetPixel) {
  // A 40 x 30 frame shown as a 40 x 30 picture.
  const RandomFrame frame(40, 30, 7);
  const PlacementCase cases[] = {
      {"factor 1, corner", {{0, 0, 40, 30}, {40, 30}}, {0, 0, 40, 30, 0, 0}, 40, 30},
      {"factor 2, letterboxed", {{5, 3, 80, 60}, {40, 30}}, {3, 4, 17, 9, 3, 4}, 90, 66},
      {"factor 3, one pixel", {{0, 0, 120, 90}, {40, 30}}, {39, 29, 1, 1, 39, 29}, 120, 90},
      {"factor 2, moved area", {{0, 0, 80, 60}, {40, 30}}, {1, 2, 10, 5, 20, 21}, 80, 60},
      {"smaller", {{2, 0, 29, 22}, {40, 30}}, {0, 0, 40, 30, 0, 0}, 33, 22},
      {"smaller, an area", {{0, 0, 29, 22}, {40, 30}}, {11, 7, 13, 9, 11, 7}, 29, 22},
      {"larger, not whole", {{0, 4, 57, 43}, {40, 30}}, {5, 5, 30, 20, 5, 5}, 57, 50},
      {"placement past the target", {{0, 0, 80, 60}, {40, 30}}, {0, 0, 40, 30, 0, 0}, 51, 33},
  };
  for (const PlacementCase& c : cases) {
    for (ScaleKernel kernel : KernelsHere()) {
      Target target(c.target_width, c.target_height);
      const Target untouched = target;
      const PixelRect rect = DrawScaled(kernel, frame.view, c.area, c.placement, target.view);
      const PixelRect& r = c.placement.rect;
      const DisplaySize& picture = c.placement.picture;
      for (int32_t ty = 0; ty < c.target_height; ++ty) {
        for (int32_t tx = 0; tx < c.target_width; ++tx) {
          const bool inside = tx >= rect.x && tx < rect.x + rect.width && ty >= rect.y && ty < rect.y + rect.height;
          if (!inside) {
            ASSERT_EQ(0, memcmp(target.Pixel(tx, ty), untouched.Pixel(tx, ty), 4)) << c.name << " " << tx << "," << ty;
            continue;
          }
          const int32_t px = (tx - r.x) * picture.width / r.width, py = (ty - r.y) * picture.height / r.height;
          // Picture pixels of the area only, taken from the frame at the area's source.
          ASSERT_TRUE(px >= c.area.DstX && px < c.area.DstX + c.area.Width && py >= c.area.DstY &&
                      py < c.area.DstY + c.area.Height)
              << c.name << " " << tx << "," << ty;
          const uint8_t* src = frame.Pixel(px - c.area.DstX + c.area.SrcX, py - c.area.DstY + c.area.SrcY);
          const uint8_t expected[] = {src[0], src[1], src[2], 0xFF};
          ASSERT_EQ(0, memcmp(target.Pixel(tx, ty), expected, 4)) << c.name << " " << tx << "," << ty;
        }
      }
      // Every target pixel showing an area pixel is written.
      const int32_t first_x = std::max(0, r.x + (c.area.DstX * r.width + picture.width - 1) / picture.width);
      const int32_t first_y = std::max(0, r.y + (c.area.DstY * r.height + picture.height - 1) / picture.height);
      EXPECT_EQ(rect.x, first_x) << c.name;
      EXPECT_EQ(rect.y, first_y) << c.name;
    }
  }
}

TEST(DrawScaled, VectorKernelsWriteTheScalarBytesAtEveryWidth) {
  const RandomFrame frame(64, 4, 11);
  for (int32_t factor = 1; factor <= 3; ++factor) {
    for (int32_t width = 1; width <= 40; ++width) {
      for (int32_t src_x : {0, 1, 64 - width}) {
        const PresentArea area{src_x, 0, width, 4, src_x, 0};
        const ScaledPlacement placement{{0, 0, 64 * factor, 4 * factor}, {64, 4}};
        Target scalar(64 * factor, 4 * factor);
        DrawScaled(ScaleKernel::kScalar, frame.view, area, placement, scalar.view);
        for (ScaleKernel kernel : KernelsHere()) {
          Target vector(64 * factor, 4 * factor);
          DrawScaled(kernel, frame.view, area, placement, vector.view);
          ASSERT_EQ(vector.bytes, scalar.bytes)
              << "kernel " << static_cast<int>(kernel) << " factor " << factor << " width " << width << " x " << src_x;
        }
      }
    }
  }
}

TEST(DrawScaled, NothingToDrawWritesNothing) {
  const RandomFrame frame(8, 8, 3);
  Target target(16, 16);
  const Target untouched = target;
  EXPECT_EQ(DrawScaled(ScaleKernel::kScalar, frame.view, {0, 0, 0, 4, 0, 0}, {{0, 0, 16, 16}, {8, 8}}, target.view),
            PixelRect{});
  EXPECT_EQ(DrawScaled(ScaleKernel::kScalar, frame.view, {0, 0, 4, 4, 0, 0}, {{20, 20, 16, 16}, {8, 8}}, target.view),
            PixelRect{});
  EXPECT_EQ(target.bytes, untouched.bytes);
}

}  // namespace
}  // namespace tessel::platform
