// Scale factors, placement and mouse mapping of the 800 x 600 picture.
#include "platform/sdl/picture_fit.h"

#include <algorithm>

namespace tessel::platform {

// Each axis divides by the picture size and the smaller quotient wins, so 1920 x 1080 gives min(2,
// 1) = 1; max(0, ...) keeps a negative size at 0 instead of a negative factor.
int32_t WholeFitFactor(DisplaySize area) {
  return std::max(0, std::min(area.width / kPictureWidth, area.height / kPictureHeight));
}

int32_t WindowScale(DisplaySize desktop, std::optional<int> setting) {
  // With no setting, a desktop that holds factor 2 gets 2. Either way the result is capped at what
  // fits and raised to at least 1: a setting of 3 on 1920 x 1200 gives 2, and a 640 x 480 desktop
  // gives 1.
  int32_t wanted = setting ? *setting : (WholeFitFactor(desktop) >= 2 ? 2 : 1);
  return std::max(1, std::min(wanted, WholeFitFactor(desktop)));
}

PicturePlacement PlacePicture(DisplaySize output) {
  PicturePlacement placement;
  int32_t factor = WholeFitFactor(output);
  int32_t width = kPictureWidth * factor;
  int32_t height = kPictureHeight * factor;
  if (factor == 0) {
    // Keep the 4:3 aspect: limited by the width when the output is relatively narrower.
    placement.smooth = true;
    // The aspect test compares width/height with 800/600 by cross-multiplying in 64 bits, avoiding
    // division and overflow. For 640 x 400, 384000 > 320000, so the height limits it: 400 high and
    // 400*800/600 = 533 wide.
    if (static_cast<int64_t>(output.width) * kPictureHeight <= static_cast<int64_t>(output.height) * kPictureWidth) {
      width = std::max(0, output.width);
      height = static_cast<int32_t>(static_cast<int64_t>(width) * kPictureHeight / kPictureWidth);
    } else {
      height = std::max(0, output.height);
      width = static_cast<int32_t>(static_cast<int64_t>(height) * kPictureWidth / kPictureHeight);
    }
  }
  // Centring splits the spare pixels, so 1920 x 1080 at factor 1 gives {560, 240, 800, 600}.
  placement.rect = {(output.width - width) / 2, (output.height - height) / 2, width, height};
  return placement;
}

namespace {

// One axis: window coordinate -> output pixel -> picture pixel, clamped to [0, picture_size);
// `inside` is cleared when the clamp was needed.
int32_t MapAxis(int32_t pos, int32_t window_size, int32_t output_size, int32_t rect_pos, int32_t rect_size,
                int32_t picture_size, bool& inside) {
  int64_t pixel = pos;
  // With a zero window or output size the position is taken as an output pixel unscaled.
  if (window_size > 0 && output_size > 0) pixel = pixel * output_size / window_size;
  if (rect_size <= 0) {
    inside = false;
    return 0;
  }
  int64_t offset = pixel - rect_pos;
  // A negative offset is forced to -1 because division truncates toward zero: -1 * 800 / 1600
  // would give 0 and count as inside.
  int64_t picture = offset < 0 ? -1 : offset * picture_size / rect_size;
  if (picture < 0 || picture >= picture_size) inside = false;
  // Both axes share `inside`, which starts true, so either axis alone can mark the point outside.
  return static_cast<int32_t>(std::clamp<int64_t>(picture, 0, picture_size - 1));
}

// One axis: picture pixel -> output pixel -> window coordinate.
int32_t UnmapAxis(int32_t pos, int32_t window_size, int32_t output_size, int32_t rect_pos, int32_t rect_size,
                  int32_t picture_size) {
  int64_t pixel = rect_pos + int64_t{pos} * rect_size / picture_size;
  if (window_size > 0 && output_size > 0) pixel = pixel * window_size / output_size;
  return static_cast<int32_t>(pixel);
}

}  // namespace

PicturePoint WindowToPicture(int32_t x, int32_t y, DisplaySize window, DisplaySize output,
                             const PicturePlacement& placement) {
  const PixelRect& r = placement.rect;
  PicturePoint point;
  point.x = MapAxis(x, window.width, output.width, r.x, r.width, kPictureWidth, point.inside);
  point.y = MapAxis(y, window.height, output.height, r.y, r.height, kPictureHeight, point.inside);
  return point;
}

PixelRect PictureToWindow(const PixelRect& picture, DisplaySize window, DisplaySize output,
                          const PicturePlacement& placement) {
  const PixelRect& r = placement.rect;
  const int32_t left = UnmapAxis(picture.x, window.width, output.width, r.x, r.width, kPictureWidth);
  const int32_t top = UnmapAxis(picture.y, window.height, output.height, r.y, r.height, kPictureHeight);
  const int32_t right = UnmapAxis(picture.x + picture.width, window.width, output.width, r.x, r.width, kPictureWidth);
  const int32_t bottom =
      UnmapAxis(picture.y + picture.height, window.height, output.height, r.y, r.height, kPictureHeight);
  // Right and bottom come from the far edge, not from scaling the width, so adjacent rectangles
  // meet without gaps from rounding.
  return {left, top, right - left, bottom - top};
}

}  // namespace tessel::platform
