// Small generated units for the compositor tests: gradients, patterns, masks, sprites and random
// pictures, plus direct pixel access.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "formats/dib_unit.h"
#include "graphics/compositor.h"

namespace tessel::test {

inline std::unique_ptr<TDIBUnit> BlankUnit(int w, int h, int bits) {
  auto u = std::make_unique<TDIBUnit>();
  u->CreateBlank(w, h, bits);
  return u;
}

// Sets pixel (x, y) from blue, green, red (and alpha on 4-byte units; one value on 1-byte units).
inline void SetPixel(TDIBUnit& u, int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255) {
  uint8_t* p = u.PixelAt(x, y);
  if (u.BytesPerPixel == 1) {
    p[0] = b;
    return;
  }
  p[0] = b;
  p[1] = g;
  p[2] = r;
  if (u.BytesPerPixel == 4) p[3] = a;
}

inline std::vector<uint8_t> PixelBytes(const TDIBUnit& u, int x, int y) {
  const uint8_t* p = u.PixelAt(x, y);
  return std::vector<uint8_t>(p, p + u.BytesPerPixel);
}

// Colours running left to right and top to bottom.
inline std::unique_ptr<TDIBUnit> Gradient(int w, int h, int bits = 24) {
  auto u = BlankUnit(w, h, bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      SetPixel(*u, x, y, static_cast<uint8_t>(x * 255 / std::max(w - 1, 1)),
               static_cast<uint8_t>(y * 255 / std::max(h - 1, 1)), static_cast<uint8_t>((x + y) * 7), 255);
  return u;
}

// Blocks of `cell` pixels in two colours with a diagonal stripe.
inline std::unique_ptr<TDIBUnit> Checks(int w, int h, int cell, int bits = 24) {
  auto u = BlankUnit(w, h, bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool on = ((x / cell) + (y / cell)) % 2 == 0;
      const bool stripe = (x + y) % 11 == 0;
      SetPixel(*u, x, y, on ? 200 : 30, stripe ? 250 : (on ? 60 : 140), on ? 90 : 220, 255);
    }
  return u;
}

// 8-bit rule mask: distance from the centre, 0 in the middle.
inline std::unique_ptr<TDIBUnit> RadialMask(int w, int h) {
  auto u = BlankUnit(w, h, 8);
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, r = std::sqrt(cx * cx + cy * cy);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      u->PixelAt(x, y)[0] = static_cast<uint8_t>(std::min(255.0, d * 255.0 / r));
    }
  return u;
}

// 32-bit sprite: a disc whose alpha falls from 255 in the middle to 0 outside, transparent corners.
inline std::unique_ptr<TDIBUnit> DiscSprite(int w, int h) {
  auto u = BlankUnit(w, h, 32);
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, r = std::min(cx, cy);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
      const uint8_t a = d >= 1.0 ? 0 : (d < 0.4 ? 255 : static_cast<uint8_t>((1.0 - d) / 0.6 * 255.0));
      SetPixel(*u, x, y, static_cast<uint8_t>(40 + x * 3), static_cast<uint8_t>(200 - y * 2), 230, a);
    }
  return u;
}

// Random bytes in every pixel (alpha included).
inline std::unique_ptr<TDIBUnit> RandomUnit(int w, int h, int bits, std::mt19937& rng) {
  auto u = BlankUnit(w, h, bits);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = u->RowStart(y);
    for (int i = 0; i < w * u->BytesPerPixel; ++i) row[i] = static_cast<uint8_t>(byte(rng));
  }
  return u;
}

// Random alpha favouring the special values 0 and 255.
inline std::unique_ptr<TDIBUnit> RandomSprite(int w, int h, std::mt19937& rng) {
  auto u = RandomUnit(w, h, 32, rng);
  std::uniform_int_distribution<int> pick(0, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int k = pick(rng);
      if (k == 0) u->PixelAt(x, y)[3] = 0;
      if (k == 1) u->PixelAt(x, y)[3] = 255;
    }
  return u;
}

// Pixel bytes of all rows (without row padding), top row first.
inline std::vector<uint8_t> AllPixels(const TDIBUnit& u) {
  std::vector<uint8_t> out;
  for (int y = 0; y < u.Height; ++y) {
    const uint8_t* row = u.RowStart(y);
    out.insert(out.end(), row, row + static_cast<size_t>(u.Width) * u.BytesPerPixel);
  }
  return out;
}

// A compositor with a screen of the given size, on the heap (it holds the 64 KB blend table).
inline std::unique_ptr<TDIBBox> MakeBox(int w = 800, int h = 600) {
  auto box = std::make_unique<TDIBBox>();
  box->CreateScreen(w, h);
  return box;
}

}  // namespace tessel::test
