// Sample pictures for the picture tests: flat panels, gradients, noise, and raw pixel checks.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "formats/dib_unit.h"

namespace tessel::testing {

enum class Sample { kPanel, kGradient, kNoise, kMixed };

// A blank unit of the given size and bit count filled with a sample pattern (alpha varies too).
inline std::unique_ptr<TDIBUnit> MakeSample(int width, int height, int bits, Sample kind, uint32_t seed = 1) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(width, height, bits);
  std::mt19937 rng(seed);
  const int n = unit->BytesPerPixel;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = unit->RowStart(y);
    for (int x = 0; x < width; ++x) {
      uint8_t px[4];
      switch (kind) {
        case Sample::kPanel: {  // a framed panel with two buttons
          const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
          const bool button = (y > height / 2 && y < height * 3 / 4) &&
                              ((x > width / 8 && x < width * 3 / 8) || (x > width * 5 / 8 && x < width * 7 / 8));
          const uint8_t base = frame ? 200 : button ? 90 : 40;
          px[0] = base;
          px[1] = static_cast<uint8_t>(base + 10);
          px[2] = static_cast<uint8_t>(base + 30);
          px[3] = frame ? 255 : button ? 160 : 0;
          break;
        }
        case Sample::kGradient:
          px[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
          px[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
          px[2] = static_cast<uint8_t>((x + y) * 255 / std::max(1, width + height - 2));
          px[3] = static_cast<uint8_t>(255 - px[0]);
          break;
        case Sample::kNoise:
          for (auto& c : px) c = static_cast<uint8_t>(rng());
          break;
        case Sample::kMixed:
          for (int k = 0; k < 4; ++k) {
            px[k] = (x / 5 + y / 3) % 3 == 0 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(x * 3 + k * 40);
          }
          break;
      }
      std::memcpy(row + x * n, px, static_cast<size_t>(n));
    }
  }
  if (bits == 8) {
    for (int i = 0; i < 256; ++i) unit->Info.Colors[i] = static_cast<uint32_t>(i * 0x010101);
  }
  return unit;
}

// The pixel rows of a unit (Stride * Height bytes).
inline std::vector<uint8_t> RowBytes(const TDIBUnit& unit) {
  return std::vector<uint8_t>(unit.Pixels, unit.Pixels + static_cast<size_t>(unit.Stride) * unit.Height);
}

}  // namespace tessel::testing
