// PNG files for the tools and tests: read any PNG as 8-bit RGBA, write RGB or RGBA.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessel::tools {

// Top-down rows, 4 bytes a pixel in red, green, blue, alpha order.
struct RgbaImage {
  int Width = 0;
  int Height = 0;
  bool HasAlpha = false;  // the file had an alpha channel or transparency
  std::vector<uint8_t> Pixels;
  uint8_t* At(int x, int y) { return &Pixels[(static_cast<size_t>(y) * Width + x) * 4]; }
  const uint8_t* At(int x, int y) const { return &Pixels[(static_cast<size_t>(y) * Width + x) * 4]; }
};

// Empty on any error; `error` says why.
std::optional<RgbaImage> ReadPng(const std::string& path, std::string* error = nullptr);
// Writes RGBA when `image.HasAlpha`, otherwise RGB. False on failure.
bool WritePng(const std::string& path, const RgbaImage& image, std::string* error = nullptr);

}  // namespace tessel::tools
