// The compositor's 32-byte row kernels, built for AVX2 as a whole file (see src/CMakeLists.txt) and
// called only when the processor has it: the operations of kernel_rows.h over 32 bytes.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "graphics/kernel_rows.h"

namespace tessel::kernels {
namespace {

struct Vector256 {
  using T = __m256i;
  static constexpr int32_t kBytes = 32;

  static T Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint8_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static T Zero() { return _mm256_setzero_si256(); }
  static T Set8(int32_t value) { return _mm256_set1_epi8(static_cast<char>(value)); }
  static T Set16(int32_t value) { return _mm256_set1_epi16(static_cast<short>(value)); }

  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
  static T Equal8(T a, T b) { return _mm256_cmpeq_epi8(a, b); }
  static T MinU8(T a, T b) { return _mm256_min_epu8(a, b); }
  static T AddSaturate8(T a, T b) { return _mm256_adds_epu8(a, b); }
  static T SubSaturate8(T a, T b) { return _mm256_subs_epu8(a, b); }
  static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
  static T MulLo16(T a, T b) { return _mm256_mullo_epi16(a, b); }
  static T MulHiU16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
  static T ShiftRight16(T a, int count) { return _mm256_srli_epi16(a, count); }
  static T UnpackLo8(T a, T b) { return _mm256_unpacklo_epi8(a, b); }
  static T UnpackHi8(T a, T b) { return _mm256_unpackhi_epi8(a, b); }
  static T PackUs16(T a, T b) { return _mm256_packus_epi16(a, b); }

  // select ? value : old, select bytes 0 or 0xFF.
  static T Select(T select, T value, T old) { return _mm256_blendv_epi8(old, value, select); }
  static bool AllZero(T v) { return _mm256_testz_si256(v, v); }
  static bool AllOnes(T v) { return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(-1))) == -1; }

  // Thirty-two one-byte values spread over 96 bytes: the 16-byte shuffles, per lane.
  static void Spread3(T m, T out[3]) {
    const __m128i lo = _mm256_castsi256_si128(m), hi = _mm256_extracti128_si256(m, 1);
    const T s01 = Pair(Lane(kSpread0), Lane(kSpread1));
    const T s20 = Pair(Lane(kSpread2), Lane(kSpread0));
    const T s12 = Pair(Lane(kSpread1), Lane(kSpread2));
    out[0] = _mm256_shuffle_epi8(Pair(lo, lo), s01);
    out[1] = _mm256_shuffle_epi8(Pair(lo, hi), s20);
    out[2] = _mm256_shuffle_epi8(Pair(hi, hi), s12);
  }

  // Thirty-two sprite pixels (128 bytes) as 96 colour bytes and 96 alpha bytes.
  static void SplitSprite(const uint8_t* sprite, T colours[3], T alphas[3]) {
    const T pick_colours = Pair(Lane(kColours), Lane(kColours));
    const T pick_alphas = Pair(Lane(kAlphas), Lane(kAlphas));
    const T s0 = Load(sprite), s1 = Load(sprite + 32), s2 = Load(sprite + 64), s3 = Load(sprite + 96);
    Join24(_mm256_shuffle_epi8(s0, pick_colours), _mm256_shuffle_epi8(s1, pick_colours),
           _mm256_shuffle_epi8(s2, pick_colours), _mm256_shuffle_epi8(s3, pick_colours), colours);
    Join24(_mm256_shuffle_epi8(s0, pick_alphas), _mm256_shuffle_epi8(s1, pick_alphas),
           _mm256_shuffle_epi8(s2, pick_alphas), _mm256_shuffle_epi8(s3, pick_alphas), alphas);
  }

  static __m128i Lane(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static T Pair(__m128i lo, __m128i hi) { return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1); }

  // Joins the packed 12-byte halves of four shuffled sprite vectors (packed dwords of a lane pair sit
  // at 0, 1, 2 and 4, 5, 6) into 96 contiguous bytes with dword permutes and blends.
  static void Join24(T p0, T p1, T p2, T p3, T out[3]) {
    const T i00 = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0), i10 = _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, 1);
    const T i11 = _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 0), i21 = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 2, 4);
    const T i22 = _mm256_setr_epi32(5, 6, 0, 0, 0, 0, 0, 0), i32 = _mm256_setr_epi32(0, 0, 0, 1, 2, 4, 5, 6);
    out[0] = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(p0, i00), _mm256_permutevar8x32_epi32(p1, i10), 0xC0);
    out[1] = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(p1, i11), _mm256_permutevar8x32_epi32(p2, i21), 0xF0);
    out[2] = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(p2, i22), _mm256_permutevar8x32_epi32(p3, i32), 0xFC);
  }
};

}  // namespace

const RowKernels kAvx2Rows = {
    &BlendTableRows<Vector256>, &BlendMmxRows<Vector256>,   &WipeRows<Vector256>,
    &SoftWipeRows<Vector256>,   &SpriteOverRows<Vector256>, &HalveRows<Vector256>,
};

}  // namespace tessel::kernels
#endif
