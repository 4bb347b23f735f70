// The 16-byte vector operations of the compositor's row kernels (kernel_rows.h), over SSE2; the
// shuffles that need SSSE3 are added where that instruction set is built
// (compositor_kernels_ssse3.cpp).
#pragma once
#include <immintrin.h>

#include <cstdint>

namespace tessel::kernels {
namespace {

// Gathers the SSE2 intrinsics the row kernels use as static functions over one 16-byte register
// type.
struct Vector128 {
  using T = __m128i;
  static constexpr int32_t kBytes = 16;

  // Load and Store are unaligned, so `p` needs no 16-byte alignment but must reach 16 bytes.
  static T Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static T Zero() { return _mm_setzero_si128(); }
  // Only the low byte of `value` is kept, so 255 and -1 fill the lanes alike.
  static T Set8(int32_t value) { return _mm_set1_epi8(static_cast<char>(value)); }
  static T Set16(int32_t value) { return _mm_set1_epi16(static_cast<short>(value)); }

  static T And(T a, T b) { return _mm_and_si128(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  static T Xor(T a, T b) { return _mm_xor_si128(a, b); }
  static T Equal8(T a, T b) { return _mm_cmpeq_epi8(a, b); }
  static T MinU8(T a, T b) { return _mm_min_epu8(a, b); }
  // Byte lanes saturate: 200 + 100 gives 255, and 50 - 100 gives 0.
  static T AddSaturate8(T a, T b) { return _mm_adds_epu8(a, b); }
  static T SubSaturate8(T a, T b) { return _mm_subs_epu8(a, b); }
  static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
  static T MulLo16(T a, T b) { return _mm_mullo_epi16(a, b); }
  // Keeps the upper half of each unsigned 32-bit product: 0x8000 * 300 gives 150.
  static T MulHiU16(T a, T b) { return _mm_mulhi_epu16(a, b); }
  static T ShiftRight16(T a, int count) { return _mm_srli_epi16(a, count); }
  // Unpacking against Zero() widens bytes to 16-bit lanes; PackUs16 narrows them back, clamping
  // each to 0..255.
  static T UnpackLo8(T a, T b) { return _mm_unpacklo_epi8(a, b); }
  static T UnpackHi8(T a, T b) { return _mm_unpackhi_epi8(a, b); }
  static T PackUs16(T a, T b) { return _mm_packus_epi16(a, b); }

  // select ? value : old, select bytes 0 or 0xFF.
  static T Select(T select, T value, T old) {
    // Works bit by bit, so each select byte must be 0 or 0xFF.
    return _mm_or_si128(_mm_and_si128(select, value), _mm_andnot_si128(select, old));
  }
  // The movemask takes one bit per byte; 0xFFFF means all 16 byte lanes compared equal.
  static bool AllZero(T v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF; }
  static bool AllOnes(T v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))) == 0xFFFF; }
};

}  // namespace
}  // namespace tessel::kernels
