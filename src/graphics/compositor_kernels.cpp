// Row kernels of the compositor: scalar references and their SSE2/SSSE3/AVX2 twins.
//
// Sections: processor detection; scalar references; SSE2/SSSE3; AVX2; dispatch.
//
// The vector versions compute the blend table's entries instead of looking them up:
// (a * x + 127) / 255 == ((a * x + 127) * 0x8081) >> 23 for every a, x in 0..255 (the product stays
// below 2^16, where this division by 255 is exact), and table[a][x] + table[255 - a][y] never
// exceeds 255, so a saturating pack loses nothing.
#include "graphics/compositor_kernels.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#define TESSEL_X86 1
#include <immintrin.h>
#endif

namespace tessel {

SimdLevel DetectSimdLevel() {
#if TESSEL_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
  if (__builtin_cpu_supports("ssse3")) return SimdLevel::Ssse3;
  if (__builtin_cpu_supports("sse2")) return SimdLevel::Sse2;
#endif
  return SimdLevel::Scalar;
}

namespace kernels {
namespace {

// ---- Scalar references ----

void BlendTableScalar(const BlendTable& table, const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes,
                      int32_t level, const uint8_t* select) {
  const uint8_t* ta = table[level];
  const uint8_t* tb = table[255 - level];
  for (int32_t i = 0; i < bytes; ++i)
    if (!select || select[i]) dst[i] = static_cast<uint8_t>(ta[src[i]] + tb[other[i]]);
}

void BlendMmxScalar(const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes, int32_t level,
                    const uint8_t* select) {
  for (int32_t i = 0; i < bytes; ++i)
    if (!select || select[i])
      dst[i] = static_cast<uint8_t>(((src[i] * level) >> 8) + ((other[i] * (255 - level)) >> 8));
}

void WipeScalar(const uint8_t* src, const uint8_t* other, const uint8_t* mask, uint8_t* dst, int32_t pixels,
                uint8_t limit, bool src_when_at_most) {
  for (int32_t i = 0; i < pixels; ++i) {
    const uint8_t* from = ((mask[i] <= limit) == src_when_at_most) ? src : other;
    dst[i * 3] = from[i * 3];
    dst[i * 3 + 1] = from[i * 3 + 1];
    dst[i * 3 + 2] = from[i * 3 + 2];
  }
}

void SoftWipeScalar(const BlendTable& table, const uint8_t* src, const uint8_t* other, const uint8_t* mask,
                    uint8_t* dst, int32_t pixels, int32_t offset) {
  for (int32_t i = 0; i < pixels; ++i) {
    const int32_t c = std::clamp(mask[i] + offset, 0, 255);
    for (int k = 0; k < 3; ++k)
      dst[i * 3 + k] = static_cast<uint8_t>(table[c][src[i * 3 + k]] + table[255 - c][other[i * 3 + k]]);
  }
}

void SpriteOverScalar(const BlendTable& table, const uint8_t* sprite, const uint8_t* under, uint8_t* out,
                      int32_t pixels) {
  for (int32_t i = 0; i < pixels; ++i) {
    const uint8_t* s = sprite + i * 4;
    const uint8_t* u = under + i * 3;
    uint8_t* o = out + i * 3;
    const uint8_t a = s[3];
    if (a == 0) {
      o[0] = u[0];
      o[1] = u[1];
      o[2] = u[2];
    } else {
      for (int k = 0; k < 3; ++k) o[k] = static_cast<uint8_t>(table[a][s[k]] + table[255 - a][u[k]]);
    }
  }
}

void HalveScalar(const uint8_t* src, uint8_t* dst, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>(src[i] >> 1);
}

#if TESSEL_X86

// ---- SSE2 and SSSE3 ----

// (w * x + 127) / 255 in 16-bit lanes.
inline __m128i MulDiv255(__m128i w, __m128i x) {
  const __m128i v = _mm_add_epi16(_mm_mullo_epi16(w, x), _mm_set1_epi16(127));
  return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// table[w][a] + table[255 - w][b] per byte, weights per byte.
inline __m128i BlendBytes(__m128i w, __m128i a, __m128i b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i wl = _mm_unpacklo_epi8(w, zero), wh = _mm_unpackhi_epi8(w, zero);
  const __m128i lo = _mm_add_epi16(MulDiv255(wl, _mm_unpacklo_epi8(a, zero)),
                                   MulDiv255(_mm_sub_epi16(full, wl), _mm_unpacklo_epi8(b, zero)));
  const __m128i hi = _mm_add_epi16(MulDiv255(wh, _mm_unpackhi_epi8(a, zero)),
                                   MulDiv255(_mm_sub_epi16(full, wh), _mm_unpackhi_epi8(b, zero)));
  return _mm_packus_epi16(lo, hi);
}

// The same with one weight w (and 255 - w) for all bytes, given as 16-bit lanes.
inline __m128i BlendBytesConst(__m128i w, __m128i iw, __m128i a, __m128i b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_add_epi16(MulDiv255(w, _mm_unpacklo_epi8(a, zero)), MulDiv255(iw, _mm_unpacklo_epi8(b, zero)));
  const __m128i hi = _mm_add_epi16(MulDiv255(w, _mm_unpackhi_epi8(a, zero)), MulDiv255(iw, _mm_unpackhi_epi8(b, zero)));
  return _mm_packus_epi16(lo, hi);
}

// (a * l >> 8) + (b * (255 - l) >> 8) per byte; each term is below 256 and so is the sum.
inline __m128i MmxBytes(__m128i l, __m128i il, __m128i a, __m128i b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), l), 8),
                                   _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), il), 8));
  const __m128i hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), l), 8),
                                   _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), il), 8));
  return _mm_packus_epi16(lo, hi);
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// select ? value : old, select bytes 0 or 0xFF.
inline __m128i Select(__m128i select, __m128i value, __m128i old) {
  return _mm_or_si128(_mm_and_si128(select, value), _mm_andnot_si128(select, old));
}

void BlendTableSse2(const BlendTable& table, const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes,
                    int32_t level, const uint8_t* select) {
  const __m128i w = _mm_set1_epi16(static_cast<short>(level));
  const __m128i iw = _mm_set1_epi16(static_cast<short>(255 - level));
  int32_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    __m128i r = BlendBytesConst(w, iw, Load(src + i), Load(other + i));
    if (select) r = Select(Load(select + i), r, Load(dst + i));
    Store(dst + i, r);
  }
  BlendTableScalar(table, src + i, other + i, dst + i, bytes - i, level, select ? select + i : nullptr);
}

void BlendMmxSse2(const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes, int32_t level,
                  const uint8_t* select) {
  const __m128i l = _mm_set1_epi16(static_cast<short>(level));
  const __m128i il = _mm_set1_epi16(static_cast<short>(255 - level));
  int32_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    __m128i r = MmxBytes(l, il, Load(src + i), Load(other + i));
    if (select) r = Select(Load(select + i), r, Load(dst + i));
    Store(dst + i, r);
  }
  BlendMmxScalar(src + i, other + i, dst + i, bytes - i, level, select ? select + i : nullptr);
}

void HalveSse2(const uint8_t* src, uint8_t* dst, int32_t bytes) {
  const __m128i low7 = _mm_set1_epi8(0x7F);
  int32_t i = 0;
  for (; i + 16 <= bytes; i += 16) Store(dst + i, _mm_and_si128(_mm_srli_epi16(Load(src + i), 1), low7));
  HalveScalar(src + i, dst + i, bytes - i);
}

// Shuffles that spread 16 one-byte values over 48 bytes (each value three times).
alignas(16) const uint8_t kSpread0[16] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5};
alignas(16) const uint8_t kSpread1[16] = {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10};
alignas(16) const uint8_t kSpread2[16] = {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15};
// Shuffles of four 4-byte pixels: blue, green, red packed into the low 12 bytes; alpha three times.
alignas(16) const uint8_t kColours[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0x80, 0x80, 0x80, 0x80};
alignas(16) const uint8_t kAlphas[16] = {3, 3, 3, 7, 7, 7, 11, 11, 11, 15, 15, 15, 0x80, 0x80, 0x80, 0x80};

__attribute__((target("ssse3"))) inline void Spread3(__m128i m, __m128i out[3]) {
  out[0] = _mm_shuffle_epi8(m, Load(kSpread0));
  out[1] = _mm_shuffle_epi8(m, Load(kSpread1));
  out[2] = _mm_shuffle_epi8(m, Load(kSpread2));
}

// Joins four 12-byte groups (low bytes of g[0..3]) into 48 contiguous bytes.
inline void Join12(const __m128i g[4], __m128i out[3]) {
  out[0] = _mm_or_si128(g[0], _mm_slli_si128(g[1], 12));
  out[1] = _mm_or_si128(_mm_srli_si128(g[1], 4), _mm_slli_si128(g[2], 8));
  out[2] = _mm_or_si128(_mm_srli_si128(g[2], 8), _mm_slli_si128(g[3], 4));
}

// Sixteen sprite pixels (64 bytes) as 48 colour bytes and 48 alpha bytes.
__attribute__((target("ssse3"))) inline void SplitSprite(const uint8_t* sprite, __m128i colours[3], __m128i alphas[3]) {
  __m128i c[4], a[4];
#pragma GCC unroll 6
  for (int k = 0; k < 4; ++k) {
    const __m128i s = Load(sprite + k * 16);
    c[k] = _mm_shuffle_epi8(s, Load(kColours));
    a[k] = _mm_shuffle_epi8(s, Load(kAlphas));
  }
  Join12(c, colours);
  Join12(a, alphas);
}

// Per-byte condition mask <= limit, spread to three bytes a pixel, as 0xFF/0.
__attribute__((target("ssse3"))) void WipeSsse3(const uint8_t* src, const uint8_t* other, const uint8_t* mask,
                                                uint8_t* dst, int32_t pixels, uint8_t limit, bool src_when_at_most) {
  const __m128i lim = _mm_set1_epi8(static_cast<char>(limit));
  const __m128i flip = src_when_at_most ? _mm_setzero_si128() : _mm_set1_epi8(-1);
  int32_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    const __m128i m = Load(mask + i);
    const __m128i take = _mm_xor_si128(_mm_cmpeq_epi8(_mm_min_epu8(m, lim), m), flip);
    __m128i t[3];
    Spread3(take, t);
#pragma GCC unroll 6
    for (int k = 0; k < 3; ++k) {
      const int32_t at = i * 3 + k * 16;
      Store(dst + at, Select(t[k], Load(src + at), Load(other + at)));
    }
  }
  WipeScalar(src + i * 3, other + i * 3, mask + i, dst + i * 3, pixels - i, limit, src_when_at_most);
}

// c = clamp(m + offset, 0, 255) with saturating byte arithmetic.
inline __m128i OffsetMask(__m128i m, int32_t offset) {
  if (offset >= 0) return _mm_adds_epu8(m, _mm_set1_epi8(static_cast<char>(std::min(offset, 255))));
  return _mm_subs_epu8(m, _mm_set1_epi8(static_cast<char>(std::min(-offset, 255))));
}

__attribute__((target("ssse3"))) void SoftWipeSsse3(const BlendTable& table, const uint8_t* src, const uint8_t* other,
                                                    const uint8_t* mask, uint8_t* dst, int32_t pixels, int32_t offset) {
  int32_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    const __m128i c = OffsetMask(Load(mask + i), offset);
    // Weights 0 and 255 take one side whole (table[255][x] = x, table[0][x] = 0).
    const int all = _mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_setzero_si128()));
    const int full = _mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_set1_epi8(-1)));
    if (all == 0xFFFF || full == 0xFFFF) {
      const uint8_t* from = full == 0xFFFF ? src : other;
#pragma GCC unroll 6
      for (int k = 0; k < 3; ++k) Store(dst + i * 3 + k * 16, Load(from + i * 3 + k * 16));
      continue;
    }
    __m128i w[3];
    Spread3(c, w);
#pragma GCC unroll 6
    for (int k = 0; k < 3; ++k) {
      const int32_t at = i * 3 + k * 16;
      Store(dst + at, BlendBytes(w[k], Load(src + at), Load(other + at)));
    }
  }
  SoftWipeScalar(table, src + i * 3, other + i * 3, mask + i, dst + i * 3, pixels - i, offset);
}

__attribute__((target("ssse3"))) void SpriteOverSsse3(const BlendTable& table, const uint8_t* sprite,
                                                      const uint8_t* under, uint8_t* out, int32_t pixels) {
  int32_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    __m128i c[3], a[3];
    SplitSprite(sprite + i * 4, c, a);
    // Sixteen transparent or sixteen opaque pixels need no arithmetic.
    const __m128i a01 = _mm_and_si128(a[0], a[1]), o01 = _mm_or_si128(a[0], a[1]);
    const __m128i opaque = _mm_and_si128(a01, a[2]), any = _mm_or_si128(o01, a[2]);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF) {
      if (out != under)
#pragma GCC unroll 6
        for (int k = 0; k < 3; ++k) Store(out + i * 3 + k * 16, Load(under + i * 3 + k * 16));
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(opaque, _mm_set1_epi8(-1))) == 0xFFFF) {
#pragma GCC unroll 6
      for (int k = 0; k < 3; ++k) Store(out + i * 3 + k * 16, c[k]);
      continue;
    }
#pragma GCC unroll 6
    for (int k = 0; k < 3; ++k) {
      const int32_t at = i * 3 + k * 16;
      Store(out + at, BlendBytes(a[k], c[k], Load(under + at)));
    }
  }
  SpriteOverScalar(table, sprite + i * 4, under + i * 3, out + i * 3, pixels - i);
}

// ---- AVX2 ----

#define TESSEL_AVX2 __attribute__((target("avx2")))

TESSEL_AVX2 inline __m256i MulDiv255x(__m256i w, __m256i x) {
  const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(w, x), _mm256_set1_epi16(127));
  return _mm256_srli_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Unpacking and packing stay within 128-bit lanes, so the byte order comes back unchanged.
TESSEL_AVX2 inline __m256i BlendBytesX(__m256i w, __m256i a, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi16(255);
  const __m256i wl = _mm256_unpacklo_epi8(w, zero), wh = _mm256_unpackhi_epi8(w, zero);
  const __m256i lo = _mm256_add_epi16(MulDiv255x(wl, _mm256_unpacklo_epi8(a, zero)),
                                      MulDiv255x(_mm256_sub_epi16(full, wl), _mm256_unpacklo_epi8(b, zero)));
  const __m256i hi = _mm256_add_epi16(MulDiv255x(wh, _mm256_unpackhi_epi8(a, zero)),
                                      MulDiv255x(_mm256_sub_epi16(full, wh), _mm256_unpackhi_epi8(b, zero)));
  return _mm256_packus_epi16(lo, hi);
}

TESSEL_AVX2 inline __m256i BlendBytesConstX(__m256i w, __m256i iw, __m256i a, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo =
      _mm256_add_epi16(MulDiv255x(w, _mm256_unpacklo_epi8(a, zero)), MulDiv255x(iw, _mm256_unpacklo_epi8(b, zero)));
  const __m256i hi =
      _mm256_add_epi16(MulDiv255x(w, _mm256_unpackhi_epi8(a, zero)), MulDiv255x(iw, _mm256_unpackhi_epi8(b, zero)));
  return _mm256_packus_epi16(lo, hi);
}

TESSEL_AVX2 inline __m256i MmxBytesX(__m256i l, __m256i il, __m256i a, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), l), 8),
                                      _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), il), 8));
  const __m256i hi = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), l), 8),
                                      _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), il), 8));
  return _mm256_packus_epi16(lo, hi);
}

TESSEL_AVX2 inline __m256i LoadX(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
TESSEL_AVX2 inline void StoreX(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
TESSEL_AVX2 inline __m256i SelectX(__m256i select, __m256i value, __m256i old) {
  return _mm256_blendv_epi8(old, value, select);
}
TESSEL_AVX2 inline __m256i Pair(__m128i lo, __m128i hi) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

TESSEL_AVX2 void BlendTableAvx2(const BlendTable& table, const uint8_t* src, const uint8_t* other, uint8_t* dst,
                                int32_t bytes, int32_t level, const uint8_t* select) {
  const __m256i w = _mm256_set1_epi16(static_cast<short>(level));
  const __m256i iw = _mm256_set1_epi16(static_cast<short>(255 - level));
  int32_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    __m256i r = BlendBytesConstX(w, iw, LoadX(src + i), LoadX(other + i));
    if (select) r = SelectX(LoadX(select + i), r, LoadX(dst + i));
    StoreX(dst + i, r);
  }
  BlendTableScalar(table, src + i, other + i, dst + i, bytes - i, level, select ? select + i : nullptr);
}

TESSEL_AVX2 void BlendMmxAvx2(const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes, int32_t level,
                              const uint8_t* select) {
  const __m256i l = _mm256_set1_epi16(static_cast<short>(level));
  const __m256i il = _mm256_set1_epi16(static_cast<short>(255 - level));
  int32_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    __m256i r = MmxBytesX(l, il, LoadX(src + i), LoadX(other + i));
    if (select) r = SelectX(LoadX(select + i), r, LoadX(dst + i));
    StoreX(dst + i, r);
  }
  BlendMmxScalar(src + i, other + i, dst + i, bytes - i, level, select ? select + i : nullptr);
}

TESSEL_AVX2 void HalveAvx2(const uint8_t* src, uint8_t* dst, int32_t bytes) {
  const __m256i low7 = _mm256_set1_epi8(0x7F);
  int32_t i = 0;
  for (; i + 32 <= bytes; i += 32) StoreX(dst + i, _mm256_and_si256(_mm256_srli_epi16(LoadX(src + i), 1), low7));
  HalveScalar(src + i, dst + i, bytes - i);
}

// Thirty-two one-byte values spread over 96 bytes (three 32-byte vectors).
TESSEL_AVX2 inline void Spread3X(__m256i m, __m256i out[3]) {
  const __m128i lo = _mm256_castsi256_si128(m), hi = _mm256_extracti128_si256(m, 1);
  const __m256i s01 = Pair(Load(kSpread0), Load(kSpread1));
  const __m256i s20 = Pair(Load(kSpread2), Load(kSpread0));
  const __m256i s12 = Pair(Load(kSpread1), Load(kSpread2));
  out[0] = _mm256_shuffle_epi8(Pair(lo, lo), s01);
  out[1] = _mm256_shuffle_epi8(Pair(lo, hi), s20);
  out[2] = _mm256_shuffle_epi8(Pair(hi, hi), s12);
}

TESSEL_AVX2 void WipeAvx2(const uint8_t* src, const uint8_t* other, const uint8_t* mask, uint8_t* dst, int32_t pixels,
                          uint8_t limit, bool src_when_at_most) {
  const __m256i lim = _mm256_set1_epi8(static_cast<char>(limit));
  const __m256i flip = src_when_at_most ? _mm256_setzero_si256() : _mm256_set1_epi8(-1);
  int32_t i = 0;
  for (; i + 32 <= pixels; i += 32) {
    const __m256i m = LoadX(mask + i);
    const __m256i take = _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(m, lim), m), flip);
    __m256i t[3];
    Spread3X(take, t);
#pragma GCC unroll 6
    for (int k = 0; k < 3; ++k) {
      const int32_t at = i * 3 + k * 32;
      StoreX(dst + at, SelectX(t[k], LoadX(src + at), LoadX(other + at)));
    }
  }
  WipeScalar(src + i * 3, other + i * 3, mask + i, dst + i * 3, pixels - i, limit, src_when_at_most);
}

TESSEL_AVX2 inline __m256i OffsetMaskX(__m256i m, int32_t offset) {
  if (offset >= 0) return _mm256_adds_epu8(m, _mm256_set1_epi8(static_cast<char>(std::min(offset, 255))));
  return _mm256_subs_epu8(m, _mm256_set1_epi8(static_cast<char>(std::min(-offset, 255))));
}

TESSEL_AVX2 void SoftWipeAvx2(const BlendTable& table, const uint8_t* src, const uint8_t* other, const uint8_t* mask,
                              uint8_t* dst, int32_t pixels, int32_t offset) {
  int32_t i = 0;
  for (; i + 32 <= pixels; i += 32) {
    const __m256i c = OffsetMaskX(LoadX(mask + i), offset);
    const uint32_t none = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, _mm256_setzero_si256())));
    const uint32_t full = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, _mm256_set1_epi8(-1))));
    if (none == 0xFFFFFFFFu || full == 0xFFFFFFFFu) {
      const uint8_t* from = full == 0xFFFFFFFFu ? src : other;
#pragma GCC unroll 6
      for (int k = 0; k < 3; ++k) StoreX(dst + i * 3 + k * 32, LoadX(from + i * 3 + k * 32));
      continue;
    }
    __m256i w[3];
    Spread3X(c, w);
#pragma GCC unroll 6
    for (int k = 0; k < 3; ++k) {
      const int32_t at = i * 3 + k * 32;
      StoreX(dst + at, BlendBytesX(w[k], LoadX(src + at), LoadX(other + at)));
    }
  }
  SoftWipeScalar(table, src + i * 3, other + i * 3, mask + i, dst + i * 3, pixels - i, offset);
}

// Joins the packed 12-byte halves of four shuffled sprite vectors (packed dwords of a lane pair sit at
// 0, 1, 2 and 4, 5, 6) into 96 contiguous bytes with dword permutes and blends.
TESSEL_AVX2 inline void Join24(__m256i p0, __m256i p1, __m256i p2, __m256i p3, __m256i out[3]) {
  const __m256i i00 = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0), i10 = _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, 1);
  const __m256i i11 = _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 0), i21 = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 2, 4);
  const __m256i i22 = _mm256_setr_epi32(5, 6, 0, 0, 0, 0, 0, 0), i32 = _mm256_setr_epi32(0, 0, 0, 1, 2, 4, 5, 6);
  out[0] = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(p0, i00), _mm256_permutevar8x32_epi32(p1, i10), 0xC0);
  out[1] = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(p1, i11), _mm256_permutevar8x32_epi32(p2, i21), 0xF0);
  out[2] = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(p2, i22), _mm256_permutevar8x32_epi32(p3, i32), 0xFC);
}

// Thirty-two sprite pixels (128 bytes) as 96 colour bytes and 96 alpha bytes.
TESSEL_AVX2 inline void SplitSpriteX(const uint8_t* sprite, __m256i colours[3], __m256i alphas[3]) {
  const __m256i pick_colours = Pair(Load(kColours), Load(kColours));
  const __m256i pick_alphas = Pair(Load(kAlphas), Load(kAlphas));
  const __m256i s0 = LoadX(sprite), s1 = LoadX(sprite + 32), s2 = LoadX(sprite + 64), s3 = LoadX(sprite + 96);
  Join24(_mm256_shuffle_epi8(s0, pick_colours), _mm256_shuffle_epi8(s1, pick_colours),
         _mm256_shuffle_epi8(s2, pick_colours), _mm256_shuffle_epi8(s3, pick_colours), colours);
  Join24(_mm256_shuffle_epi8(s0, pick_alphas), _mm256_shuffle_epi8(s1, pick_alphas),
         _mm256_shuffle_epi8(s2, pick_alphas), _mm256_shuffle_epi8(s3, pick_alphas), alphas);
}

TESSEL_AVX2 void SpriteOverAvx2(const BlendTable& table, const uint8_t* sprite, const uint8_t* under, uint8_t* out,
                                int32_t pixels) {
  int32_t i = 0;
  for (; i + 32 <= pixels; i += 32) {
    __m256i c[3], a[3];
    SplitSpriteX(sprite + i * 4, c, a);
    const __m256i opaque = _mm256_and_si256(_mm256_and_si256(a[0], a[1]), a[2]);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(a[0], a[1]), a[2]);
    uint8_t* o = out + i * 3;
    const uint8_t* u = under + i * 3;
    if (_mm256_testz_si256(any, any)) {
      if (out != under) {
        StoreX(o, LoadX(u));
        StoreX(o + 32, LoadX(u + 32));
        StoreX(o + 64, LoadX(u + 64));
      }
      continue;
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(opaque, _mm256_set1_epi8(-1))) == -1) {
      StoreX(o, c[0]);
      StoreX(o + 32, c[1]);
      StoreX(o + 64, c[2]);
      continue;
    }
    StoreX(o, BlendBytesX(a[0], c[0], LoadX(u)));
    StoreX(o + 32, BlendBytesX(a[1], c[1], LoadX(u + 32)));
    StoreX(o + 64, BlendBytesX(a[2], c[2], LoadX(u + 64)));
  }
  SpriteOverScalar(table, sprite + i * 4, under + i * 3, out + i * 3, pixels - i);
}

#endif  // TESSEL_X86

}  // namespace

// ---- Dispatch ----

void BlendTableRow(SimdLevel level, const BlendTable& table, const uint8_t* src, const uint8_t* other, uint8_t* dst,
                   int32_t bytes, int32_t blend_level, const uint8_t* select) {
#if TESSEL_X86
  if (level >= SimdLevel::Avx2) return BlendTableAvx2(table, src, other, dst, bytes, blend_level, select);
  if (level >= SimdLevel::Sse2) return BlendTableSse2(table, src, other, dst, bytes, blend_level, select);
#endif
  BlendTableScalar(table, src, other, dst, bytes, blend_level, select);
}

void BlendMmxRow(SimdLevel level, const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes,
                 int32_t blend_level, const uint8_t* select) {
#if TESSEL_X86
  if (level >= SimdLevel::Avx2) return BlendMmxAvx2(src, other, dst, bytes, blend_level, select);
  if (level >= SimdLevel::Sse2) return BlendMmxSse2(src, other, dst, bytes, blend_level, select);
#endif
  BlendMmxScalar(src, other, dst, bytes, blend_level, select);
}

void WipeRow(SimdLevel level, const uint8_t* src, const uint8_t* other, const uint8_t* mask, uint8_t* dst,
             int32_t pixels, uint8_t limit, bool src_when_at_most) {
#if TESSEL_X86
  if (level >= SimdLevel::Avx2) return WipeAvx2(src, other, mask, dst, pixels, limit, src_when_at_most);
  if (level >= SimdLevel::Ssse3) return WipeSsse3(src, other, mask, dst, pixels, limit, src_when_at_most);
#endif
  WipeScalar(src, other, mask, dst, pixels, limit, src_when_at_most);
}

void SoftWipeRow(SimdLevel level, const BlendTable& table, const uint8_t* src, const uint8_t* other,
                 const uint8_t* mask, uint8_t* dst, int32_t pixels, int32_t offset) {
#if TESSEL_X86
  if (level >= SimdLevel::Avx2) return SoftWipeAvx2(table, src, other, mask, dst, pixels, offset);
  if (level >= SimdLevel::Ssse3) return SoftWipeSsse3(table, src, other, mask, dst, pixels, offset);
#endif
  SoftWipeScalar(table, src, other, mask, dst, pixels, offset);
}

void SpriteOverRow(SimdLevel level, const BlendTable& table, const uint8_t* sprite, const uint8_t* under, uint8_t* out,
                   int32_t pixels) {
#if TESSEL_X86
  if (level >= SimdLevel::Avx2) return SpriteOverAvx2(table, sprite, under, out, pixels);
  if (level >= SimdLevel::Ssse3) return SpriteOverSsse3(table, sprite, under, out, pixels);
#endif
  SpriteOverScalar(table, sprite, under, out, pixels);
}

void HalveRow(SimdLevel level, const uint8_t* src, uint8_t* dst, int32_t bytes) {
#if TESSEL_X86
  if (level >= SimdLevel::Avx2) return HalveAvx2(src, dst, bytes);
  if (level >= SimdLevel::Sse2) return HalveSse2(src, dst, bytes);
#endif
  HalveScalar(src, dst, bytes);
}

}  // namespace kernels
}  // namespace tessel
