// Pixel primitives: each processes one run of pixels; callers loop over rows. Counts are >= 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tessel {

// 256 x 256 blend table: entry [a][x] = (a * x + 127) / 255.
using BlendTable = uint8_t[256][256];
void BuildBlendTable(BlendTable& table);

void CopyBytes(uint8_t* dst, const uint8_t* src, size_t byte_count);
// First and last byte (inclusive) at which two runs of `count` bytes differ; none when they are equal.
struct ByteSpan {
  size_t first = 0;
  size_t last = 0;
};
std::optional<ByteSpan> DifferingBytes(const uint8_t* a, const uint8_t* b, size_t count);
// 3->3 and 4->4 copy whole pixels; 4->3 drops the source alpha; 3->4 keeps the destination's fourth
// byte. Other pixel sizes copy nothing.
void ConvertCopy(uint8_t* dst, const uint8_t* src, int pixel_count, int dst_bytes_per_pixel, int src_bytes_per_pixel);
// dst = (tableA[srcA] + tableB[srcB]) mod 256 for blue, green, red; steps are in bytes.
void BlendWithTables(const uint8_t* table_a, const uint8_t* table_b, const uint8_t* src_a, uint8_t* dst,
                     const uint8_t* src_b, int src_a_step, int dst_step, int src_b_step, int pixel_count);
// dst = floor(srcA * alpha / 256) + floor(srcB * (255 - alpha) / 256) for blue, green, red; alpha
// is clamped into 0..255. The vector path: reads only bytes of the run (the first 3 bytes of the last
// pixel, 4 bytes of the others), writes 3 bytes a pixel.
void BlendConstantMmx(const uint8_t* src_a, uint8_t* dst, const uint8_t* src_b, int src_a_step, int dst_step,
                      int src_b_step, int alpha, int pixel_count);
// The same arithmetic one byte at a time; the reference the vector path must match exactly.
void BlendConstantScalar(const uint8_t* src_a, uint8_t* dst, const uint8_t* src_b, int src_a_step, int dst_step,
                         int src_b_step, int alpha, int pixel_count);
// src has 4 bytes a pixel with alpha a last: a = 0 keeps dst, else dst = table[a][src] +
// table[255 - a][dst]; dst steps 3 + dstExtraStep bytes.
void BlendAlpha(uint8_t* dst, const uint8_t* src, int pixel_count, int dst_extra_step, const BlendTable& table);
// dst = src / 2 for blue, green, red.
void HalveCopy(uint8_t* dst, const uint8_t* src, int pixel_count, int dst_step, int src_step);
// True when the processor has the vector unit the constant blend uses (SSE2 here).
bool HasMmx();

}  // namespace tessel
