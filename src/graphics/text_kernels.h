// Vector kernel of the glyph blit with shadow: the four shadow copies and the glyph blended in one
// pass, 16 pixels at a time, giving the same bytes as the table path.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tessel {

struct ShadowBlitColours {
  uint8_t Shadow[3];  // blue, green, red
  uint8_t Ink[3];
  uint8_t Halo[3];
  bool Outline;  // halo pixels of the glyph take the halo colour
};

// Blends the area around a glyph: `width` x `height` pixels (3 or 4 bytes each) whose first row
// starts at `first_row`, each next row `row_step` bytes further. `padded` holds the glyph's bitmap
// framed by two zero pixels on every side (`pitch` bytes a row); area pixel (i, r) reads padded row
// r + 1 at i (the copy moved right), i + 2 (moved left) and i + 1 (the glyph), row r at i + 1
// (moved down) and row r + 2 at i + 1 (moved up). `padded` must be readable 32 bytes beyond its last
// row; `scratch` must hold (width rounded up to 16) * 4 bytes. Ink value v (2 ... 63) blends at
// alpha 4v: channel = (4v * colour + 127) / 255 + ((255 - 4v) * channel + 127) / 255; a 4-byte
// pixel's alpha becomes 255 wherever anything is written.
void ShadowBlitAvx2(const uint8_t* padded, int pitch, uint8_t* first_row, ptrdiff_t row_step, int width, int height,
                    int bytes_per_pixel, const ShadowBlitColours& colours, uint8_t* scratch);

}  // namespace tessel
