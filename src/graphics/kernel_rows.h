// The compositor's vector row kernels, written once for any vector width: each template takes the
// operations of one width (V: kernel_vector128.h, compositor_kernels_avx2.cpp) and is instantiated
// in a file built for that width's instruction set, so that the 16-byte and the 32-byte kernels are
// the same code. The rows end in the scalar references, which give the same bytes.
//
// The vector versions compute the blend table's entries instead of looking them up:
// (a * x + 127) / 255 == ((a * x + 127) * 0x8081) >> 23 for every a, x in 0..255 (the product stays
// below 2^16, where this division by 255 is exact), and table[a][x] + table[255 - a][y] never
// exceeds 255, so a saturating pack loses nothing.
//
// The templates have internal linkage, and the files that include them call no inline function of
// another header: a copy built for a wider instruction set must not stand in for the baseline's.
// Each file gives its instances as one table of row kernels.
#pragma once
#include <cstdint>

#include "graphics/pixel_ops.h"

namespace tessel::kernels {

// ---- The scalar references (compositor_kernels.cpp), for the ends of rows ----

void BlendTableScalar(const BlendTable& table, const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes,
                      int32_t level, const uint8_t* select);
void BlendMmxScalar(const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes, int32_t level,
                    const uint8_t* select);
void WipeScalar(const uint8_t* src, const uint8_t* other, const uint8_t* mask, uint8_t* dst, int32_t pixels,
                uint8_t limit, bool src_when_at_most);
void SoftWipeScalar(const BlendTable& table, const uint8_t* src, const uint8_t* other, const uint8_t* mask,
                    uint8_t* dst, int32_t pixels, int32_t offset);
void SpriteOverScalar(const BlendTable& table, const uint8_t* sprite, const uint8_t* under, uint8_t* out,
                      int32_t pixels);
void HalveScalar(const uint8_t* src, uint8_t* dst, int32_t bytes);

// ---- The kernels of each level, as the dispatch calls them ----

struct RowKernels {
  decltype(&BlendTableScalar) blend_table;
  decltype(&BlendMmxScalar) blend_mmx;
  decltype(&WipeScalar) wipe;
  decltype(&SoftWipeScalar) soft_wipe;
  decltype(&SpriteOverScalar) sprite_over;
  decltype(&HalveScalar) halve;
};

extern const RowKernels kScalarRows;  // compositor_kernels.cpp
extern const RowKernels kSse2Rows;    // compositor_kernels.cpp: the shuffling rows are scalar
extern const RowKernels kSsse3Rows;   // compositor_kernels_ssse3.cpp
extern const RowKernels kAvx2Rows;    // compositor_kernels_avx2.cpp

// ---- Shuffles of one 16-byte lane, which both widths use ----

// Spread 16 one-byte values over 48 bytes (each value three times).
alignas(16) inline constexpr uint8_t kSpread0[16] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5};
alignas(16) inline constexpr uint8_t kSpread1[16] = {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10};
alignas(16) inline constexpr uint8_t kSpread2[16] = {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15};
// Four 4-byte pixels: blue, green, red packed into the low 12 bytes; alpha three times.
alignas(16) inline constexpr uint8_t kColours[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0x80, 0x80, 0x80, 0x80};
alignas(16) inline constexpr uint8_t kAlphas[16] = {3, 3, 3, 7, 7, 7, 11, 11, 11, 15, 15, 15, 0x80, 0x80, 0x80, 0x80};

namespace {

// ---- Byte arithmetic in 16-bit lanes ----

// (w * x + 127) / 255 per 16-bit lane.
template <class V>
inline typename V::T MulDiv255(typename V::T w, typename V::T x) {
  const typename V::T v = V::Add16(V::MulLo16(w, x), V::Set16(127));
  return V::ShiftRight16(V::MulHiU16(v, V::Set16(0x8081)), 7);
}

// table[w][a] + table[255 - w][b] per byte, weights per byte. Unpacking and packing stay within
// 16-byte lanes, so the byte order comes back unchanged.
template <class V>
inline typename V::T BlendBytes(typename V::T w, typename V::T a, typename V::T b) {
  const typename V::T zero = V::Zero(), full = V::Set16(255);
  const typename V::T wl = V::UnpackLo8(w, zero), wh = V::UnpackHi8(w, zero);
  const typename V::T lo =
      V::Add16(MulDiv255<V>(wl, V::UnpackLo8(a, zero)), MulDiv255<V>(V::Sub16(full, wl), V::UnpackLo8(b, zero)));
  const typename V::T hi =
      V::Add16(MulDiv255<V>(wh, V::UnpackHi8(a, zero)), MulDiv255<V>(V::Sub16(full, wh), V::UnpackHi8(b, zero)));
  return V::PackUs16(lo, hi);
}

// The same with one weight w (and 255 - w) for all bytes, given as 16-bit lanes.
template <class V>
inline typename V::T BlendBytesConst(typename V::T w, typename V::T iw, typename V::T a, typename V::T b) {
  const typename V::T zero = V::Zero();
  const typename V::T lo = V::Add16(MulDiv255<V>(w, V::UnpackLo8(a, zero)), MulDiv255<V>(iw, V::UnpackLo8(b, zero)));
  const typename V::T hi = V::Add16(MulDiv255<V>(w, V::UnpackHi8(a, zero)), MulDiv255<V>(iw, V::UnpackHi8(b, zero)));
  return V::PackUs16(lo, hi);
}

// (a * l >> 8) + (b * (255 - l) >> 8) per byte; each term is below 256 and so is the sum.
template <class V>
inline typename V::T MmxBytes(typename V::T l, typename V::T il, typename V::T a, typename V::T b) {
  const typename V::T zero = V::Zero();
  const typename V::T lo = V::Add16(V::ShiftRight16(V::MulLo16(V::UnpackLo8(a, zero), l), 8),
                                    V::ShiftRight16(V::MulLo16(V::UnpackLo8(b, zero), il), 8));
  const typename V::T hi = V::Add16(V::ShiftRight16(V::MulLo16(V::UnpackHi8(a, zero), l), 8),
                                    V::ShiftRight16(V::MulLo16(V::UnpackHi8(b, zero), il), 8));
  return V::PackUs16(lo, hi);
}

// c = clamp(m + offset, 0, 255) with saturating byte arithmetic.
template <class V>
inline typename V::T OffsetMask(typename V::T m, int32_t offset) {
  if (offset >= 0) return V::AddSaturate8(m, V::Set8(offset < 255 ? offset : 255));
  return V::SubSaturate8(m, V::Set8(-offset < 255 ? -offset : 255));
}

// ---- Rows ----

// The vector part of a cross-fade with one weight for the row: Bytes(level, 255 - level, src, other)
// in 16-bit lanes, written where `select` allows; gives the number of bytes done.
template <class V, typename V::T (*Bytes)(typename V::T, typename V::T, typename V::T, typename V::T)>
inline int32_t ConstantBlendVectors(const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes,
                                    int32_t level, const uint8_t* select) {
  const typename V::T l = V::Set16(level), il = V::Set16(255 - level);
  int32_t i = 0;
  for (; i + V::kBytes <= bytes; i += V::kBytes) {
    typename V::T r = Bytes(l, il, V::Load(src + i), V::Load(other + i));
    if (select) r = V::Select(V::Load(select + i), r, V::Load(dst + i));
    V::Store(dst + i, r);
  }
  return i;
}

template <class V>
inline void BlendTableRows(const BlendTable& table, const uint8_t* src, const uint8_t* other, uint8_t* dst,
                           int32_t bytes, int32_t level, const uint8_t* select) {
  const int32_t i = ConstantBlendVectors<V, BlendBytesConst<V>>(src, other, dst, bytes, level, select);
  BlendTableScalar(table, src + i, other + i, dst + i, bytes - i, level, select ? select + i : nullptr);
}

template <class V>
inline void BlendMmxRows(const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes, int32_t level,
                         const uint8_t* select) {
  const int32_t i = ConstantBlendVectors<V, MmxBytes<V>>(src, other, dst, bytes, level, select);
  BlendMmxScalar(src + i, other + i, dst + i, bytes - i, level, select ? select + i : nullptr);
}

template <class V>
inline void HalveRows(const uint8_t* src, uint8_t* dst, int32_t bytes) {
  const typename V::T low7 = V::Set8(0x7F);
  int32_t i = 0;
  for (; i + V::kBytes <= bytes; i += V::kBytes) V::Store(dst + i, V::And(V::ShiftRight16(V::Load(src + i), 1), low7));
  HalveScalar(src + i, dst + i, bytes - i);
}

// The rows below take V::kBytes pixels a step: as many mask bytes, three times as many colour bytes.

// Per-byte condition mask <= limit, spread to three bytes a pixel, as 0xFF/0.
template <class V>
inline void WipeRows(const uint8_t* src, const uint8_t* other, const uint8_t* mask, uint8_t* dst, int32_t pixels,
                     uint8_t limit, bool src_when_at_most) {
  const typename V::T lim = V::Set8(limit);
  const typename V::T flip = src_when_at_most ? V::Zero() : V::Set8(-1);
  int32_t i = 0;
  for (; i + V::kBytes <= pixels; i += V::kBytes) {
    const typename V::T m = V::Load(mask + i);
    const typename V::T take = V::Xor(V::Equal8(V::MinU8(m, lim), m), flip);
    typename V::T t[3];
    V::Spread3(take, t);
#pragma GCC unroll 6
    for (int k = 0; k < 3; ++k) {
      const int32_t at = i * 3 + k * V::kBytes;
      V::Store(dst + at, V::Select(t[k], V::Load(src + at), V::Load(other + at)));
    }
  }
  WipeScalar(src + i * 3, other + i * 3, mask + i, dst + i * 3, pixels - i, limit, src_when_at_most);
}

template <class V>
inline void SoftWipeRows(const BlendTable& table, const uint8_t* src, const uint8_t* other, const uint8_t* mask,
                         uint8_t* dst, int32_t pixels, int32_t offset) {
  int32_t i = 0;
  for (; i + V::kBytes <= pixels; i += V::kBytes) {
    const typename V::T c = OffsetMask<V>(V::Load(mask + i), offset);
    // Weights 0 and 255 take one side whole (table[255][x] = x, table[0][x] = 0).
    const bool none = V::AllZero(c), full = V::AllOnes(c);
    if (none || full) {
      const uint8_t* from = full ? src : other;
#pragma GCC unroll 6
      for (int k = 0; k < 3; ++k) V::Store(dst + i * 3 + k * V::kBytes, V::Load(from + i * 3 + k * V::kBytes));
      continue;
    }
    typename V::T w[3];
    V::Spread3(c, w);
#pragma GCC unroll 6
    for (int k = 0; k < 3; ++k) {
      const int32_t at = i * 3 + k * V::kBytes;
      V::Store(dst + at, BlendBytes<V>(w[k], V::Load(src + at), V::Load(other + at)));
    }
  }
  SoftWipeScalar(table, src + i * 3, other + i * 3, mask + i, dst + i * 3, pixels - i, offset);
}

template <class V>
inline void SpriteOverRows(const BlendTable& table, const uint8_t* sprite, const uint8_t* under, uint8_t* out,
                           int32_t pixels) {
  int32_t i = 0;
  for (; i + V::kBytes <= pixels; i += V::kBytes) {
    typename V::T c[3], a[3];
    V::SplitSprite(sprite + i * 4, c, a);
    uint8_t* o = out + i * 3;
    const uint8_t* u = under + i * 3;
    // A step of transparent or of opaque pixels needs no arithmetic.
    const typename V::T a01 = V::And(a[0], a[1]), o01 = V::Or(a[0], a[1]);
    const typename V::T opaque = V::And(a01, a[2]), any = V::Or(o01, a[2]);
    if (V::AllZero(any)) {
      if (out != under)
#pragma GCC unroll 6
        for (int k = 0; k < 3; ++k) V::Store(o + k * V::kBytes, V::Load(u + k * V::kBytes));
      continue;
    }
    if (V::AllOnes(opaque)) {
#pragma GCC unroll 6
      for (int k = 0; k < 3; ++k) V::Store(o + k * V::kBytes, c[k]);
      continue;
    }
#pragma GCC unroll 6
    for (int k = 0; k < 3; ++k) V::Store(o + k * V::kBytes, BlendBytes<V>(a[k], c[k], V::Load(u + k * V::kBytes)));
  }
  SpriteOverScalar(table, sprite + i * 4, under + i * 3, out + i * 3, pixels - i);
}

}  // namespace
}  // namespace tessel::kernels
