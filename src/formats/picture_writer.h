// Writes bitmap units as "BM" or "BC" picture records, and decodes a picture held in memory.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formats/dib_unit.h"

namespace tessel {

enum class PictureFormat { BM, BC };

// A picture record of the unit: 14-byte file header (the placement offset PosX/PosY in bytes 6-9
// for 24- and 32-bit units), 40-byte info header, the palette of 8-bit units or the channel masks
// of 32-bit units, then the pixel rows as stored ("BM") or predicted and compressed ("BC"). Empty
// when the unit has no pixels, or for "BC" when the picture is too large for the block's 16-bit
// row length and count.
std::vector<uint8_t> EncodePicture(const TDIBUnit& unit, PictureFormat format);

// Decodes one picture ("BM", "BC" or JPEG) from bytes in memory through a memory-backed handle.
// The unit is without HasImage when the bytes were refused.
std::unique_ptr<TDIBUnit> LoadPictureFromBytes(std::span<const uint8_t> bytes);

}  // namespace tessel
