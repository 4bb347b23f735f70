// PNG <-> unit pixel conversion for tessel-mbf.
#include "unit_png.h"

namespace tessel::tools {

// Each RGBA pixel is stored as B,G,R, plus A for 32 bits. Any bits value other than 32 makes a
// 24-bit unit, which drops alpha. RowStart decides where each row lies in storage.
std::unique_ptr<TDIBUnit> UnitFromImage(const RgbaImage& image, int bits, int x, int y) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(image.Width, image.Height, bits == 32 ? 32 : 24);
  const int n = unit->BytesPerPixel;
  for (int row = 0; row < image.Height; ++row) {
    uint8_t* out = unit->RowStart(row);
    for (int col = 0; col < image.Width; ++col) {
      const uint8_t* in = image.At(col, row);
      out[col * n + 0] = in[2];
      out[col * n + 1] = in[1];
      out[col * n + 2] = in[0];
      if (n == 4) out[col * n + 3] = in[3];
    }
  }
  unit->PosX = x;
  unit->PosY = y;
  return unit;
}

RgbaImage ImageFromUnit(const TDIBUnit& unit) {
  RgbaImage image;
  image.Width = unit.Width;
  image.Height = unit.Height;
  image.HasAlpha = unit.BytesPerPixel == 4;
  // The image is prefilled with 255, so pictures without alpha come out opaque. A unit without
  // pixels returns an opaque white image of the unit's size.
  image.Pixels.assign(static_cast<size_t>(image.Width) * image.Height * 4, 255);
  if (!unit.HasImage || !unit.Pixels) return image;
  for (int row = 0; row < unit.Height; ++row) {
    const uint8_t* in = unit.RowStart(row);
    for (int col = 0; col < unit.Width; ++col) {
      uint8_t* out = image.At(col, row);
      switch (unit.BytesPerPixel) {
        case 1: {
          // Colour table entries are read as 0x00RRGGBB, with red in bits 16 to 23.
          uint32_t c = unit.Info.Colors[in[col]];
          out[0] = static_cast<uint8_t>(c >> 16);
          out[1] = static_cast<uint8_t>(c >> 8);
          out[2] = static_cast<uint8_t>(c);
          break;
        }
        case 2: {
          unsigned v = in[col * 2] | (in[col * 2 + 1] << 8);
          // Each 5-bit channel is scaled to 8 bits by v*255/31: 31 gives 255 and 16 gives 131.
          // This always assumes 5-5-5, unlike Decode in tessel-pic.
          out[0] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
          out[1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
          out[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
          break;
        }
        default: {
          const int n = unit.BytesPerPixel;
          out[0] = in[col * n + 2];
          out[1] = in[col * n + 1];
          out[2] = in[col * n + 0];
          if (n == 4) out[3] = in[col * n + 3];
        }
      }
    }
  }
  return image;
}

}  // namespace tessel::tools
