// AVX2 kernel of the glyph blit with shadow; built for that instruction set by function attribute
// and called only when the processor has it.
#include "graphics/text_kernels.h"

#include <immintrin.h>

#include <cstring>

namespace tessel {
namespace {

// x / 255 for 0 <= x <= 65152 in 16-bit lanes: (x * 0x8081) >> 23.
__attribute__((target("avx2"))) inline __m256i Div255(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// (a * c + 127) / 255 + ((255 - a) * x + 127) / 255 per 16-bit lane.
__attribute__((target("avx2"))) inline __m256i Blend(__m256i x, __m256i a, __m256i c) {
  const __m256i k127 = _mm256_set1_epi16(127);
  __m256i share = Div255(_mm256_add_epi16(_mm256_mullo_epi16(a, c), k127));
  __m256i rest = Div255(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), a), x), k127));
  return _mm256_add_epi16(share, rest);
}

// Alpha 4v of ink values (v >= 2), 0 elsewhere, for 16 bitmap bytes.
__attribute__((target("avx2"))) inline __m128i InkAlpha(__m128i v) {
  v = _mm_and_si128(v, _mm_set1_epi8(63));
  __m128i ink = _mm_cmpgt_epi8(v, _mm_set1_epi8(1));
  __m128i a = _mm_add_epi8(v, v);
  return _mm_and_si128(_mm_add_epi8(a, a), ink);
}

}  // namespace

__attribute__((target("avx2"))) void ShadowBlitAvx2(const uint8_t* padded, int pitch, uint8_t* first_row,
                                                    ptrdiff_t row_step, int width, int height, int bytes_per_pixel,
                                                    const ShadowBlitColours& colours, uint8_t* scratch) {
  const int bpp = bytes_per_pixel;
  const int groups = bpp;  // 16-byte groups per 16 pixels
  // Per group: which pixel each byte belongs to (0x80: none, for the alpha byte), which pixel's
  // alpha byte it is (4-byte pixels), and the colours of its channel.
  alignas(16) uint8_t spread[4][16];
  alignas(16) uint8_t alpha_spread[4][16];
  alignas(16) uint8_t halo[4][16];
  alignas(32) uint16_t shadow[4][16];
  alignas(32) uint16_t ink[4][16];
  for (int g = 0; g < groups; ++g) {
    for (int i = 0; i < 16; ++i) {
      int byte = g * 16 + i;
      int pixel = byte / bpp;
      int channel = byte % bpp;
      bool colour = channel < 3;
      spread[g][i] = colour ? static_cast<uint8_t>(pixel) : 0x80;
      alpha_spread[g][i] = colour ? 0x80 : static_cast<uint8_t>(pixel);
      halo[g][i] = colour ? colours.Halo[channel] : 0;
      shadow[g][i] = colour ? colours.Shadow[channel] : 0;
      ink[g][i] = colour ? colours.Ink[channel] : 0;
    }
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  const int chunks = (width + 15) / 16;
  const size_t row_bytes = static_cast<size_t>(width) * bpp;
  uint8_t* row = first_row;
  for (int r = 0; r < height; ++r, row += row_step) {
    const uint8_t* above = padded + static_cast<size_t>(r) * pitch;
    const uint8_t* same = above + pitch;
    const uint8_t* below = same + pitch;
    bool copied = false;
    for (int k = 0; k < chunks; ++k) {
      int c = k * 16;
      __m128i own = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(same + c + 1)), _mm_set1_epi8(63));
      __m128i a[5] = {
          InkAlpha(_mm_loadu_si128(reinterpret_cast<const __m128i*>(same + c))),
          InkAlpha(_mm_loadu_si128(reinterpret_cast<const __m128i*>(above + c + 1))),
          InkAlpha(_mm_loadu_si128(reinterpret_cast<const __m128i*>(same + c + 2))),
          InkAlpha(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below + c + 1))),
          InkAlpha(own),
      };
      __m128i halo_here = colours.Outline ? _mm_cmpeq_epi8(own, one) : zero;
      __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(a[0], a[1]), _mm_or_si128(a[2], a[3])), a[4]);
      __m128i written = _mm_or_si128(_mm_xor_si128(_mm_cmpeq_epi8(any, zero), _mm_set1_epi8(-1)), halo_here);
      if (_mm_movemask_epi8(written) == 0) continue;
      if (!copied) {
        // The row goes through the scratch buffer, so that whole groups may be processed.
        std::memcpy(scratch, row, row_bytes);
        copied = true;
      }
      uint8_t* bytes = scratch + static_cast<size_t>(c) * bpp;
      for (int g = 0; g < groups; ++g) {
        __m128i to_bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(spread[g]));
        __m128i* at = reinterpret_cast<__m128i*>(bytes + g * 16);
        __m256i x = _mm256_cvtepu8_epi16(_mm_loadu_si128(at));
        __m256i shadow_colour = _mm256_load_si256(reinterpret_cast<const __m256i*>(shadow[g]));
        for (int copy = 0; copy < 4; ++copy)
          x = Blend(x, _mm256_cvtepu8_epi16(_mm_shuffle_epi8(a[copy], to_bytes)), shadow_colour);
        x = Blend(x, _mm256_cvtepu8_epi16(_mm_shuffle_epi8(a[4], to_bytes)),
                  _mm256_load_si256(reinterpret_cast<const __m256i*>(ink[g])));
        __m128i result = _mm_packus_epi16(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
        if (colours.Outline) {
          __m128i halo_bytes = _mm_shuffle_epi8(halo_here, to_bytes);
          result = _mm_blendv_epi8(result, _mm_load_si128(reinterpret_cast<const __m128i*>(halo[g])), halo_bytes);
        }
        if (bpp == 4) {
          __m128i to_alpha = _mm_load_si128(reinterpret_cast<const __m128i*>(alpha_spread[g]));
          result = _mm_or_si128(result, _mm_shuffle_epi8(written, to_alpha));
        }
        _mm_storeu_si128(at, result);
      }
    }
    if (copied) std::memcpy(row, scratch, row_bytes);
  }
}

}  // namespace tessel
