// The compositor's 16-byte row kernels with the byte shuffles of SSSE3 (rule wipes, sprites), built
// for SSSE3 as a whole file (see src/CMakeLists.txt) and called only when the processor has it.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "graphics/kernel_rows.h"
#include "graphics/kernel_vector128.h"

namespace tessel::kernels {
namespace {

struct Shuffles128 : Vector128 {
  // Sixteen one-byte values spread over 48 bytes.
  static void Spread3(T m, T out[3]) {
    out[0] = _mm_shuffle_epi8(m, Load(kSpread0));
    out[1] = _mm_shuffle_epi8(m, Load(kSpread1));
    out[2] = _mm_shuffle_epi8(m, Load(kSpread2));
  }

  // Sixteen sprite pixels (64 bytes) as 48 colour bytes and 48 alpha bytes.
  static void SplitSprite(const uint8_t* sprite, T colours[3], T alphas[3]) {
    T c[4], a[4];
#pragma GCC unroll 6
    for (int k = 0; k < 4; ++k) {
      const T s = Load(sprite + k * 16);
      c[k] = _mm_shuffle_epi8(s, Load(kColours));
      a[k] = _mm_shuffle_epi8(s, Load(kAlphas));
    }
    Join12(c, colours);
    Join12(a, alphas);
  }

  // Joins four 12-byte groups (low bytes of g[0..3]) into 48 contiguous bytes.
  static void Join12(const T g[4], T out[3]) {
    out[0] = _mm_or_si128(g[0], _mm_slli_si128(g[1], 12));
    out[1] = _mm_or_si128(_mm_srli_si128(g[1], 4), _mm_slli_si128(g[2], 8));
    out[2] = _mm_or_si128(_mm_srli_si128(g[2], 8), _mm_slli_si128(g[3], 4));
  }
};

}  // namespace

// The blends and the halving are the SSE2 rows, built here as well.
const RowKernels kSsse3Rows = {
    &BlendTableRows<Shuffles128>, &BlendMmxRows<Shuffles128>,   &WipeRows<Shuffles128>,
    &SoftWipeRows<Shuffles128>,   &SpriteOverRows<Shuffles128>, &HalveRows<Shuffles128>,
};

}  // namespace tessel::kernels
#endif
