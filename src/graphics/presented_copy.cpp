// The copy of what the window shows.
#include "graphics/presented_copy.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "graphics/pixel_ops.h"

namespace tessel {

namespace {

// Presentations of large, mostly changed areas after which the copy is let go.
constexpr int kBusyPresentations = 2;

// The product is taken in 64 bits, so a full-unit area's width times height cannot overflow 32
// bits.
int64_t AreaOf(const Rect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

}  // namespace

void PresentedCopy::Take(const TDIBUnit& screen) {
  known_ = false;
  busy_ = 0;
  take_again_ = false;
  // An unusable unit leaves the copy unknown, so every later Update returns its whole area.
  if (screen.Pixels == nullptr || screen.Width <= 0 || screen.Height <= 0) return;
  width_ = screen.Width;
  height_ = screen.Height;
  stride_ = screen.Stride;
  bytes_per_pixel_ = screen.BytesPerPixel;
  // The copy keeps each row's full stride, padding included, so one byte offset addresses the same
  // pixel in both buffers.
  const size_t size = static_cast<size_t>(stride_) * static_cast<size_t>(height_);
  bytes_.assign(screen.Pixels, screen.Pixels + size);
  known_ = true;
}

void PresentedCopy::Forget() {
  known_ = false;
  take_again_ = false;
}

bool PresentedCopy::SameShape(const TDIBUnit& screen) const {
  return screen.Pixels != nullptr && screen.Width == width_ && screen.Height == height_ && screen.Stride == stride_ &&
         screen.BytesPerPixel == bytes_per_pixel_;
}

// For a 640x480 unit, a 640x240 area gives 2 x 153600 = 307200, which equals 640 x 480, so it
// counts as large.
bool PresentedCopy::Large(const Rect& area) const { return 2 * AreaOf(area) >= int64_t{width_} * height_; }

std::optional<Rect> PresentedCopy::Update(const TDIBUnit& screen, const Rect& area) {
  if (!SameShape(screen)) {
    Forget();
    return area;
  }
  if (!known_) {
    // The whole unit is retaken from the screen about to be presented, and the full area is still
    // returned.
    if (take_again_ && !Large(area)) Take(screen);
    return area;
  }
  const std::optional<Rect> changed = Compare(screen, area);
  // The count grows only while each large area has at least three quarters changed, and any other
  // presentation resets it: for a 100x100 area, a changed 90x90 gives 4 x 8100 = 32400 >= 30000.
  busy_ = Large(area) && changed && 4 * AreaOf(*changed) >= 3 * AreaOf(area) ? busy_ + 1 : 0;
  if (busy_ >= kBusyPresentations) {
    known_ = false;
    take_again_ = true;
  }
  return changed;
}

std::optional<Rect> PresentedCopy::Compare(const TDIBUnit& screen, const Rect& area) {
  const Rect cut{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width_),
                 std::min(area.bottom, height_)};
  if (cut.right <= cut.left || cut.bottom <= cut.top) return std::nullopt;
  const size_t bpp = static_cast<size_t>(bytes_per_pixel_);
  const size_t row_bytes = static_cast<size_t>(cut.right - cut.left) * bpp;
  Rect changed{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = cut.top; y < cut.bottom; ++y) {
    // Rows are stored bottom-up, so screen row y sits at stored row height - 1 - y.
    const size_t offset =
        static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(stride_) + static_cast<size_t>(cut.left) * bpp;
    const uint8_t* now = screen.Pixels + offset;
    uint8_t* shown = bytes_.data() + offset;
    const std::optional<ByteSpan> span = DifferingBytes(now, shown, row_bytes);
    if (!span) continue;
    // With 3 bytes a pixel, a differing byte 5 rounds down to pixel 1, so whole pixels are copied.
    const size_t first = span->first / bpp, last = span->last / bpp;
    std::memcpy(shown + first * bpp, now + first * bpp, (last - first + 1) * bpp);
    changed.left = std::min(changed.left, cut.left + static_cast<int32_t>(first));
    changed.right = std::max(changed.right, cut.left + static_cast<int32_t>(last) + 1);
    changed.top = std::min(changed.top, y);
    // Rows go top-down, so the latest changed row is the bottom.
    changed.bottom = y + 1;
  }
  // The start values leave right below left when no row differed.
  if (changed.right <= changed.left) return std::nullopt;
  return changed;
}

}  // namespace tessel
