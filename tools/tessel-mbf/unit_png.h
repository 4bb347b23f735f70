// Conversions between PNG images (RGBA, top-down) and bitmap units (bottom-up BGR(A)).
#pragma once
#include <memory>

#include "formats/dib_unit.h"
#include "toolkit/png_io.h"

namespace tessel::tools {

// A 24-bit (alpha dropped) or 32-bit (straight alpha kept) unit at position x, y.
std::unique_ptr<TDIBUnit> UnitFromImage(const RgbaImage& image, int bits, int x, int y);
// Any decoded unit (8-bit with its colour table, 16-bit 5-5-5, 24-bit, 32-bit with alpha).
RgbaImage ImageFromUnit(const TDIBUnit& unit);

}  // namespace tessel::tools
