// Pixel primitives run by the compositor row by row, the blend table, and the vector-unit query.
// The constant blend has an SSE2 path (bit-identical to BlendConstantScalar) chosen at run time.
#include "graphics/pixel_ops.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define TESSEL_HAVE_SSE2_PATH 1
#endif

namespace tessel {

void BuildBlendTable(BlendTable& table) {
  for (int a = 0; a < 256; ++a) {
    for (int x = 0; x < 256; ++x) table[a][x] = static_cast<uint8_t>((a * x + 127) / 255);
  }
}

void CopyBytes(uint8_t* dst, const uint8_t* src, size_t byte_count) { std::memcpy(dst, src, byte_count); }

std::optional<ByteSpan> DifferingBytes(const uint8_t* a, const uint8_t* b, size_t count) {
  if (count == 0 || std::memcmp(a, b, count) == 0) return std::nullopt;
  // Whole blocks first from either end, then the bytes of the block that differs.
  constexpr size_t kBlock = 32;
  size_t first = 0;
  while (first + kBlock <= count && std::memcmp(a + first, b + first, kBlock) == 0) first += kBlock;
  while (a[first] == b[first]) ++first;
  size_t end = count;
  while (end >= first + kBlock && std::memcmp(a + end - kBlock, b + end - kBlock, kBlock) == 0) end -= kBlock;
  while (a[end - 1] == b[end - 1]) --end;
  return ByteSpan{first, end - 1};
}

void ConvertCopy(uint8_t* dst, const uint8_t* src, int pixel_count, int dst_bytes_per_pixel, int src_bytes_per_pixel) {
  if (pixel_count <= 0) return;
  const size_t n = static_cast<size_t>(pixel_count);
  if (dst_bytes_per_pixel == src_bytes_per_pixel && (dst_bytes_per_pixel == 3 || dst_bytes_per_pixel == 4)) {
    std::memcpy(dst, src, n * static_cast<size_t>(dst_bytes_per_pixel));
    return;
  }
  if (dst_bytes_per_pixel == 3 && src_bytes_per_pixel == 4) {
    for (size_t i = 0; i < n; ++i, dst += 3, src += 4) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
  } else if (dst_bytes_per_pixel == 4 && src_bytes_per_pixel == 3) {
    for (size_t i = 0; i < n; ++i, dst += 4, src += 3) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
  }
}

void BlendWithTables(const uint8_t* table_a, const uint8_t* table_b, const uint8_t* src_a, uint8_t* dst,
                     const uint8_t* src_b, int src_a_step, int dst_step, int src_b_step, int pixel_count) {
  for (int i = 0; i < pixel_count; ++i) {
    for (int k = 0; k < 3; ++k) dst[k] = static_cast<uint8_t>(table_a[src_a[k]] + table_b[src_b[k]]);
    src_a += src_a_step;
    dst += dst_step;
    src_b += src_b_step;
  }
}

void BlendConstantScalar(const uint8_t* src_a, uint8_t* dst, const uint8_t* src_b, int src_a_step, int dst_step,
                         int src_b_step, int alpha, int pixel_count) {
  alpha = std::clamp(alpha, 0, 255);
  const int beta = 255 - alpha;
  for (int i = 0; i < pixel_count; ++i) {
    for (int k = 0; k < 3; ++k) dst[k] = static_cast<uint8_t>(((src_a[k] * alpha) >> 8) + ((src_b[k] * beta) >> 8));
    src_a += src_a_step;
    dst += dst_step;
    src_b += src_b_step;
  }
}

#ifdef TESSEL_HAVE_SSE2_PATH
namespace {

// 16 bytes at a time: (a * alpha >> 8) + (b * beta >> 8) per byte, in 16-bit lanes.
inline __m128i BlendBytes(__m128i a, __m128i b, __m128i alpha, __m128i beta) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a_lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), alpha), 8);
  const __m128i a_hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), alpha), 8);
  const __m128i b_lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), beta), 8);
  const __m128i b_hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), beta), 8);
  // Each sum is at most 254, so packing does not saturate.
  return _mm_packus_epi16(_mm_add_epi16(a_lo, b_lo), _mm_add_epi16(a_hi, b_hi));
}

inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline uint32_t Load4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

void BlendConstantMmx(const uint8_t* src_a, uint8_t* dst, const uint8_t* src_b, int src_a_step, int dst_step,
                      int src_b_step, int alpha, int pixel_count) {
  if (pixel_count <= 0) return;
  alpha = std::clamp(alpha, 0, 255);
  const __m128i va = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(255 - alpha));
  int i = 0;
  if (src_a_step == 3 && dst_step == 3 && src_b_step == 3) {
    // Packed 24-bit rows: every byte of the run is a channel, so the run is blended as bytes
    // (16 at a time, then the rest one by one; dst may be one of the sources).
    const size_t bytes = static_cast<size_t>(pixel_count) * 3;
    size_t k = 0;
    for (; k + 16 <= bytes; k += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), BlendBytes(Load16(src_a + k), Load16(src_b + k), va, vb));
    }
    for (; k < bytes; ++k) dst[k] = static_cast<uint8_t>(((src_a[k] * alpha) >> 8) + ((src_b[k] * (255 - alpha)) >> 8));
    return;
  } else if (src_a_step == 4 && dst_step == 4 && src_b_step == 4) {
    // 32-bit rows: blend 4 pixels at a time and keep the destination's fourth bytes. The last
    // pixel ends 3 bytes into its 4, so full blocks stop before it.
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 < pixel_count; i += 4) {
      const size_t k = static_cast<size_t>(i) * 4;
      const __m128i old = Load16(dst + k);
      const __m128i blended = BlendBytes(Load16(src_a + k), Load16(src_b + k), va, vb);
      const __m128i merged = _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, blended));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), merged);
    }
  } else if (src_a_step >= 3 && src_b_step >= 3) {
    // Any other steps (the checkerboard cross-fade): gather four pixels of 4 bytes each (every
    // pixel but the last of the run has a fourth byte inside the run), write back 3 bytes each.
    for (; i + 4 < pixel_count; i += 4) {
      const uint8_t* a = src_a + static_cast<ptrdiff_t>(i) * src_a_step;
      const uint8_t* b = src_b + static_cast<ptrdiff_t>(i) * src_b_step;
      const __m128i va4 =
          _mm_set_epi32(static_cast<int>(Load4(a + 3 * src_a_step)), static_cast<int>(Load4(a + 2 * src_a_step)),
                        static_cast<int>(Load4(a + src_a_step)), static_cast<int>(Load4(a)));
      const __m128i vb4 =
          _mm_set_epi32(static_cast<int>(Load4(b + 3 * src_b_step)), static_cast<int>(Load4(b + 2 * src_b_step)),
                        static_cast<int>(Load4(b + src_b_step)), static_cast<int>(Load4(b)));
      alignas(16) uint8_t out[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(out), BlendBytes(va4, vb4, va, vb));
      uint8_t* d = dst + static_cast<ptrdiff_t>(i) * dst_step;
      for (int p = 0; p < 4; ++p) std::memcpy(d + static_cast<ptrdiff_t>(p) * dst_step, out + p * 4, 3);
    }
  }
  if (i < pixel_count) {
    BlendConstantScalar(src_a + static_cast<ptrdiff_t>(i) * src_a_step, dst + static_cast<ptrdiff_t>(i) * dst_step,
                        src_b + static_cast<ptrdiff_t>(i) * src_b_step, src_a_step, dst_step, src_b_step, alpha,
                        pixel_count - i);
  }
}

bool HasMmx() { return __builtin_cpu_supports("sse2"); }

#else

void BlendConstantMmx(const uint8_t* srcA, uint8_t* dst, const uint8_t* srcB, int srcAStep, int dstStep, int srcBStep,
                      int alpha, int pixelCount) {
  BlendConstantScalar(srcA, dst, srcB, srcAStep, dstStep, srcBStep, alpha, pixelCount);
}

bool HasMmx() { return false; }

#endif

void BlendAlpha(uint8_t* dst, const uint8_t* src, int pixel_count, int dst_extra_step, const BlendTable& table) {
  const int dst_step = 3 + dst_extra_step;
  for (int i = 0; i < pixel_count; ++i, dst += dst_step, src += 4) {
    const uint8_t a = src[3];
    if (a == 0) continue;
    const uint8_t* ta = table[a];
    const uint8_t* tb = table[255 - a];
    dst[0] = static_cast<uint8_t>(ta[src[0]] + tb[dst[0]]);
    dst[1] = static_cast<uint8_t>(ta[src[1]] + tb[dst[1]]);
    dst[2] = static_cast<uint8_t>(ta[src[2]] + tb[dst[2]]);
  }
}

void HalveCopy(uint8_t* dst, const uint8_t* src, int pixel_count, int dst_step, int src_step) {
  for (int i = 0; i < pixel_count; ++i, dst += dst_step, src += src_step) {
    dst[0] = static_cast<uint8_t>(src[0] >> 1);
    dst[1] = static_cast<uint8_t>(src[1] >> 1);
    dst[2] = static_cast<uint8_t>(src[2] >> 1);
  }
}

}  // namespace tessel
