// Whole-picture JPEG decoding from memory through libjpeg-turbo into 24-bit blue-green-red rows,
// stored bottom-up as bitmap units keep them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/pixel_memory.h"

namespace tessel {

struct JpegPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;  // (Width * 3 + 3) rounded down to a multiple of 4
  size_t Bytes = 0;    // Stride * Height + the spare bytes asked for (zeroed)
  PixelMemory Pixels;
};

// Decodes `data`; false (and `out` empty) for anything libjpeg reports as an error, for data that is
// corrupt or cut short (bad codes, a premature end), for pictures wider or taller than `max_side`,
// and for colour spaces without an RGB form. Harmless warnings (such as stray bytes between markers,
// or bytes after the end of the picture) do not refuse it.
bool DecodeJpeg(std::span<const uint8_t> data, int32_t max_side, size_t spare_bytes, JpegPicture& out);

}  // namespace tessel
