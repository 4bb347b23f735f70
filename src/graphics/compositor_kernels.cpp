// Row kernels of the compositor: scalar references, the SSE2 instances of the vector rows, and the
// dispatch by level. The vector rows are written once for both widths (kernel_rows.h); the SSSE3 and
// AVX2 instances are built in files of their own for those instruction sets.
//
// Sections: processor detection; scalar references; SSE2; dispatch.
#include "graphics/compositor_kernels.h"

#include <algorithm>

#include "graphics/kernel_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#define TESSEL_X86 1
#include "graphics/kernel_vector128.h"
#endif

namespace tessel {

// Returns the highest of AVX2, SSSE3 and SSE2 that the processor reports, checked in that order.
// Builds for other processors, and x86 processors without SSE2, get Scalar.
SimdLevel DetectSimdLevel() {
#if TESSEL_X86
  // __builtin_cpu_init must run before __builtin_cpu_supports is queried.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
  if (__builtin_cpu_supports("ssse3")) return SimdLevel::Ssse3;
  if (__builtin_cpu_supports("sse2")) return SimdLevel::Sse2;
#endif
  return SimdLevel::Scalar;
}

namespace kernels {

// ---- Scalar references ----

void BlendTableScalar(const BlendTable& table, const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes,
                      int32_t level, const uint8_t* select) {
  // ta weights src by level and tb weights other by 255 - level.
  const uint8_t* ta = table[level];
  const uint8_t* tb = table[255 - level];
  // A non-null select writes only the bytes whose select byte is nonzero, leaving the rest of dst
  // as it was.
  for (int32_t i = 0; i < bytes; ++i)
    if (!select || select[i]) dst[i] = static_cast<uint8_t>(ta[src[i]] + tb[other[i]]);
}

// Weights without tables, with each term shifted down by 8. With src 200, other 100 and level 128,
// the byte is (25600 >> 8) + (12700 >> 8) = 100 + 49 = 149.
void BlendMmxScalar(const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes, int32_t level,
                    const uint8_t* select) {
  for (int32_t i = 0; i < bytes; ++i)
    if (!select || select[i])
      dst[i] = static_cast<uint8_t>(((src[i] * level) >> 8) + ((other[i] * (255 - level)) >> 8));
}

// The mask has one byte per pixel while src, other and dst have three, so mask[i] picks all three
// bytes of pixel i from one input.
void WipeScalar(const uint8_t* src, const uint8_t* other, const uint8_t* mask, uint8_t* dst, int32_t pixels,
                uint8_t limit, bool src_when_at_most) {
  for (int32_t i = 0; i < pixels; ++i) {
    const uint8_t* from = ((mask[i] <= limit) == src_when_at_most) ? src : other;
    dst[i * 3] = from[i * 3];
    dst[i * 3 + 1] = from[i * 3 + 1];
    dst[i * 3 + 2] = from[i * 3 + 2];
  }
}

// Mask plus offset, clamped to 0..255, is the weight of src, and 255 minus it is the weight of
// other, per pixel.
void SoftWipeScalar(const BlendTable& table, const uint8_t* src, const uint8_t* other, const uint8_t* mask,
                    uint8_t* dst, int32_t pixels, int32_t offset) {
  for (int32_t i = 0; i < pixels; ++i) {
    const int32_t c = std::clamp(mask[i] + offset, 0, 255);
    for (int k = 0; k < 3; ++k)
      dst[i * 3 + k] = static_cast<uint8_t>(table[c][src[i * 3 + k]] + table[255 - c][other[i * 3 + k]]);
  }
}

// Sprite pixels are four bytes with alpha last, while under and out have three. under and out may
// be the same row, as Draw passes them.
void SpriteOverScalar(const BlendTable& table, const uint8_t* sprite, const uint8_t* under, uint8_t* out,
                      int32_t pixels) {
  for (int32_t i = 0; i < pixels; ++i) {
    const uint8_t* s = sprite + i * 4;
    const uint8_t* u = under + i * 3;
    uint8_t* o = out + i * 3;
    const uint8_t a = s[3];
    // A zero alpha copies under unchanged.
    if (a == 0) {
      o[0] = u[0];
      o[1] = u[1];
      o[2] = u[2];
    } else {
      for (int k = 0; k < 3; ++k) o[k] = static_cast<uint8_t>(table[a][s[k]] + table[255 - a][u[k]]);
    }
  }
}

// Halves every byte by shifting, so 255 becomes 127 and 1 becomes 0.
void HalveScalar(const uint8_t* src, uint8_t* dst, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>(src[i] >> 1);
}

// This set is returned for Scalar and for any build without the x86 sets.
const RowKernels kScalarRows = {&BlendTableScalar, &BlendMmxScalar,   &WipeScalar,
                                &SoftWipeScalar,   &SpriteOverScalar, &HalveScalar};

#if TESSEL_X86

// ---- SSE2 ----

const RowKernels kSse2Rows = {&BlendTableRows<Vector128>, &BlendMmxRows<Vector128>, &WipeScalar, &SoftWipeScalar,
                              &SpriteOverScalar,          &HalveRows<Vector128>};

#endif  // TESSEL_X86

// ---- Dispatch ----

namespace {

// Levels compare with >=, so a level takes the richest set at or below it. The SSE2 set runs the
// vector blend and halve rows at 128-bit width and keeps the wipe, soft wipe and sprite rows
// scalar.
const RowKernels& RowsOf(SimdLevel level) {
#if TESSEL_X86
  if (level >= SimdLevel::Avx2) return kAvx2Rows;
  if (level >= SimdLevel::Ssse3) return kSsse3Rows;
  if (level >= SimdLevel::Sse2) return kSse2Rows;
#endif
  return kScalarRows;
}

}  // namespace

// Each wrapper looks its set up on every call, so one row's work goes to a single function chosen
// by level.
void BlendTableRow(SimdLevel level, const BlendTable& table, const uint8_t* src, const uint8_t* other, uint8_t* dst,
                   int32_t bytes, int32_t blend_level, const uint8_t* select) {
  RowsOf(level).blend_table(table, src, other, dst, bytes, blend_level, select);
}

void BlendMmxRow(SimdLevel level, const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes,
                 int32_t blend_level, const uint8_t* select) {
  RowsOf(level).blend_mmx(src, other, dst, bytes, blend_level, select);
}

void WipeRow(SimdLevel level, const uint8_t* src, const uint8_t* other, const uint8_t* mask, uint8_t* dst,
             int32_t pixels, uint8_t limit, bool src_when_at_most) {
  RowsOf(level).wipe(src, other, mask, dst, pixels, limit, src_when_at_most);
}

void SoftWipeRow(SimdLevel level, const BlendTable& table, const uint8_t* src, const uint8_t* other,
                 const uint8_t* mask, uint8_t* dst, int32_t pixels, int32_t offset) {
  RowsOf(level).soft_wipe(table, src, other, mask, dst, pixels, offset);
}

void SpriteOverRow(SimdLevel level, const BlendTable& table, const uint8_t* sprite, const uint8_t* under, uint8_t* out,
                   int32_t pixels) {
  RowsOf(level).sprite_over(table, sprite, under, out, pixels);
}

void HalveRow(SimdLevel level, const uint8_t* src, uint8_t* dst, int32_t bytes) {
  RowsOf(level).halve(src, dst, bytes);
}

}  // namespace kernels
}  // namespace tessel
