// Nearest-neighbour scaling into a 32-bit target.
//
// Sections: processor detection; row kernels (scalar, SSSE3); whole factors; index tables.
// (AVX2 rows were measured no faster than SSSE3: the work is bound by memory.)
#include "platform/frame_scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define TESSEL_X86 1
#include <immintrin.h>
#endif

namespace tessel::platform {

ScaleKernel BestScaleKernel() {
#if TESSEL_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) return ScaleKernel::kSsse3;
#endif
  return ScaleKernel::kScalar;
}

namespace {

// ---- Row kernels: `pixels` BGR pixels from `src`, each written `factor` times side by side ----

inline void PutPixel(const uint8_t* src, uint8_t* dst) {
  dst[0] = src[0];
  dst[1] = src[1];
  dst[2] = src[2];
  dst[3] = 0xFF;
}

void ExpandRowScalar(const uint8_t* src, uint8_t* dst, int32_t pixels, int32_t factor) {
  for (int32_t i = 0; i < pixels; ++i, src += 3) {
    for (int32_t k = 0; k < factor; ++k, dst += 4) PutPixel(src, dst);
  }
}

#if TESSEL_X86
#define TESSEL_SSSE3 __attribute__((target("ssse3")))

// Four pixels (12 bytes) to four 32-bit pixels, and to the same four each twice.
constexpr int8_t kZ = -128;  // a shuffle index that gives 0
#define TESSEL_SPREAD_1 kZ, 11, 10, 9, kZ, 8, 7, 6, kZ, 5, 4, 3, kZ, 2, 1, 0
#define TESSEL_SPREAD_2A kZ, 5, 4, 3, kZ, 5, 4, 3, kZ, 2, 1, 0, kZ, 2, 1, 0
#define TESSEL_SPREAD_2B kZ, 11, 10, 9, kZ, 11, 10, 9, kZ, 8, 7, 6, kZ, 8, 7, 6

TESSEL_SSSE3 void ExpandRowSsse3(const uint8_t* src, uint8_t* dst, int32_t pixels, int32_t factor) {
  const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  int32_t i = 0;
  // A 16-byte load reads 4 bytes past the 4 pixels used: stop while 6 pixels remain.
  if (factor == 1) {
    const __m128i spread = _mm_set_epi8(TESSEL_SPREAD_1);
    for (; i + 6 <= pixels; i += 4, src += 12, dst += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_shuffle_epi8(v, spread), opaque));
    }
  } else if (factor == 2) {
    const __m128i spread_a = _mm_set_epi8(TESSEL_SPREAD_2A), spread_b = _mm_set_epi8(TESSEL_SPREAD_2B);
    for (; i + 6 <= pixels; i += 4, src += 12, dst += 32) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_shuffle_epi8(v, spread_a), opaque));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_or_si128(_mm_shuffle_epi8(v, spread_b), opaque));
    }
  }
  ExpandRowScalar(src, dst, pixels - i, factor);
}

#endif

void ExpandRow(ScaleKernel kernel, const uint8_t* src, uint8_t* dst, int32_t pixels, int32_t factor) {
#if TESSEL_X86
  if (kernel == ScaleKernel::kSsse3) return ExpandRowSsse3(src, dst, pixels, factor);
#endif
  (void)kernel;
  ExpandRowScalar(src, dst, pixels, factor);
}

const uint8_t* FrameRow(const FrameView& frame, int32_t y) {
  return frame.Pixels + static_cast<size_t>(frame.Height - 1 - y) * frame.Stride;
}

uint8_t* TargetAt(const XrgbTarget& target, int32_t x, int32_t y) {
  return target.Pixels + static_cast<size_t>(y) * target.Pitch + static_cast<size_t>(x) * 4;
}

// The whole factor of a placement, 0 when it has none.
int32_t WholeFactor(const ScaledPlacement& p) {
  if (p.rect.width % p.picture.width != 0) return 0;
  const int32_t factor = p.rect.width / p.picture.width;
  return factor >= 1 && p.rect.height == p.picture.height * factor ? factor : 0;
}

// ---- Whole factors: each row converted once, its copies below it by memcpy ----

void DrawWhole(ScaleKernel kernel, const FrameView& frame, const PresentArea& area, int32_t factor,
               const PixelRect& out, const XrgbTarget& target) {
  const size_t row_bytes = static_cast<size_t>(out.width) * 4;
  for (int32_t j = 0; j < area.Height; ++j) {
    const uint8_t* src = FrameRow(frame, area.SrcY + j) + static_cast<size_t>(area.SrcX) * 3;
    uint8_t* first = TargetAt(target, out.x, out.y + j * factor);
    ExpandRow(kernel, src, first, area.Width, factor);
    for (int32_t k = 1; k < factor; ++k) std::memcpy(first + static_cast<size_t>(k) * target.Pitch, first, row_bytes);
  }
}

// ---- Any size: a table of source columns; a target row showing the same picture row as the one
// above it is a copy of it ----

// The first target offset (from the placement's edge) whose picture coordinate is at least `picture`.
int32_t FirstShowing(int64_t picture, int32_t size, int32_t picture_size) {
  return static_cast<int32_t>((picture * size + picture_size - 1) / picture_size);
}

void DrawByTable(const FrameView& frame, const PresentArea& area, const ScaledPlacement& placement,
                 const PixelRect& out, const XrgbTarget& target) {
  const PixelRect& r = placement.rect;
  const DisplaySize& picture_size = placement.picture;
  std::vector<int32_t> columns(static_cast<size_t>(out.width));
  for (int32_t i = 0; i < out.width; ++i) {
    const int64_t picture = static_cast<int64_t>(out.x + i - r.x) * picture_size.width / r.width;
    columns[static_cast<size_t>(i)] = static_cast<int32_t>(picture - area.DstX + area.SrcX) * 3;
  }
  int32_t previous = -1;
  for (int32_t j = 0; j < out.height; ++j) {
    const int32_t ty = out.y + j;
    const auto picture = static_cast<int32_t>(static_cast<int64_t>(ty - r.y) * picture_size.height / r.height);
    uint8_t* dst = TargetAt(target, out.x, ty);
    if (picture == previous) {
      std::memcpy(dst, dst - target.Pitch, static_cast<size_t>(out.width) * 4);
      continue;
    }
    previous = picture;
    const uint8_t* src = FrameRow(frame, picture - area.DstY + area.SrcY);
    for (int32_t i = 0; i < out.width; ++i) PutPixel(src + columns[static_cast<size_t>(i)], dst + i * 4);
  }
}

}  // namespace

PixelRect DrawScaled(ScaleKernel kernel, const FrameView& frame, const PresentArea& area,
                     const ScaledPlacement& placement, const XrgbTarget& target) {
  const PixelRect& r = placement.rect;
  const DisplaySize& picture = placement.picture;
  if (area.Width <= 0 || area.Height <= 0 || r.width <= 0 || r.height <= 0 || picture.width <= 0 || picture.height <= 0)
    return {};
  // The target columns and rows that show the area's picture pixels, cut at the target's edges.
  const int32_t x0 = std::max(0, r.x + FirstShowing(area.DstX, r.width, picture.width));
  const int32_t x1 =
      std::min(target.Width, r.x + FirstShowing(int64_t{area.DstX} + area.Width, r.width, picture.width));
  const int32_t y0 = std::max(0, r.y + FirstShowing(area.DstY, r.height, picture.height));
  const int32_t y1 =
      std::min(target.Height, r.y + FirstShowing(int64_t{area.DstY} + area.Height, r.height, picture.height));
  if (x1 <= x0 || y1 <= y0) return {};
  const PixelRect out{x0, y0, x1 - x0, y1 - y0};
  const int32_t factor = WholeFactor(placement);
  if (factor > 0 && out.width == area.Width * factor && out.height == area.Height * factor) {
    DrawWhole(kernel, frame, area, factor, out, target);
  } else {
    DrawByTable(frame, area, placement, out, target);
  }
  return out;
}

}  // namespace tessel::platform
