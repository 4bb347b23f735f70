// Pixel primitives: each processes one run of pixels; callers loop over rows. Counts are >= 1.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tessel {

// 256 x 256 blend table: entry [a][x] = (a * x + 127) / 255.
using BlendTable = uint8_t[256][256];
void BuildBlendTable(BlendTable& table);

void CopyBytes(uint8_t* dst, const uint8_t* src, size_t byteCount);
void ConvertCopy(uint8_t* dst, const uint8_t* src, int pixelCount, int dstBytesPerPixel, int srcBytesPerPixel);
void BlendWithTables(const uint8_t* tableA, const uint8_t* tableB, const uint8_t* srcA, uint8_t* dst,
                     const uint8_t* srcB, int srcAStep, int dstStep, int srcBStep, int pixelCount);
// dst = floor(srcA * alpha / 256) + floor(srcB * (255 - alpha) / 256) per channel; the vector path.
void BlendConstantMmx(const uint8_t* srcA, uint8_t* dst, const uint8_t* srcB, int srcAStep, int dstStep,
                      int srcBStep, int alpha, int pixelCount);
void BlendAlpha(uint8_t* dst, const uint8_t* src, int pixelCount, int dstExtraStep, const BlendTable& table);
void HalveCopy(uint8_t* dst, const uint8_t* src, int pixelCount, int dstStep, int srcStep);
// True when the processor has the vector unit the constant blend uses (SSE2 here).
bool HasMmx();

}  // namespace tessel
