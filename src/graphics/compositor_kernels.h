// Row kernels of the compositor's hot operations: a plain scalar reference and vector versions
// (SSE2, SSSE3, AVX2, chosen by the caller's SimdLevel) that give exactly the same bytes.
//
// All kernels work on one row of contiguous pixels, 3 bytes a pixel (blue, green, red) unless said
// otherwise; a level the processor lacks must not be passed (DetectSimdLevel() gives the best one).
// `dst` may be the same memory as `other`/`under` (read and written at the same place), but must not
// overlap any input at another position.
#pragma once
#include <cstdint>

#include "graphics/compositor.h"
#include "graphics/pixel_ops.h"

namespace tessel::kernels {

// Constant cross-fade, table arithmetic: dst = table[level][src] + table[255 - level][other] for each
// of `bytes` bytes. With `select`, only bytes whose select byte is 0xFF are written (the others keep
// what dst held); select bytes must be 0 or 0xFF.
void BlendTableRow(SimdLevel level, const BlendTable& table, const uint8_t* src, const uint8_t* other, uint8_t* dst,
                   int32_t bytes, int32_t blend_level, const uint8_t* select);

// Constant cross-fade, multimedia-register arithmetic: dst = (src * level >> 8) +
// (other * (255 - level) >> 8) for each byte; `select` as for BlendTableRow.
void BlendMmxRow(SimdLevel level, const uint8_t* src, const uint8_t* other, uint8_t* dst, int32_t bytes,
                 int32_t blend_level, const uint8_t* select);

// Rule wipe over `pixels` pixels with an 8-bit mask (one byte a pixel): dst = src where
// (mask <= limit) == srcWhenAtMost, else other. limit 0..255.
void WipeRow(SimdLevel level, const uint8_t* src, const uint8_t* other, const uint8_t* mask, uint8_t* dst,
             int32_t pixels, uint8_t limit, bool src_when_at_most);

// Soft rule wipe: c = clamp(mask + offset, 0, 255); dst = table[c][src] + table[255 - c][other].
void SoftWipeRow(SimdLevel level, const BlendTable& table, const uint8_t* src, const uint8_t* other,
                 const uint8_t* mask, uint8_t* dst, int32_t pixels, int32_t offset);

// A 32-bit sprite row (blue, green, red, alpha) over a 24-bit row: out = under where alpha is 0, else
// table[a][sprite] + table[255 - a][under].
void SpriteOverRow(SimdLevel level, const BlendTable& table, const uint8_t* sprite, const uint8_t* under, uint8_t* out,
                   int32_t pixels);

// Every byte halved (rounded down): `bytes` bytes of 3-byte pixels, as HalveCopy does per channel.
void HalveRow(SimdLevel level, const uint8_t* src, uint8_t* dst, int32_t bytes);

}  // namespace tessel::kernels
