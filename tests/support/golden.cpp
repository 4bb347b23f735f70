// Golden-image comparison with the expected PNG files under tests/golden.
#include "support/golden.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace tessel::test {
namespace {

// Only the exact value "1" asks for an update; an unset variable, "true" or "yes" all leave the
// expected files untouched.
bool UpdateRequested() {
  const char* v = std::getenv("TESSEL_UPDATE_GOLDEN");
  return v && std::string_view(v) == "1";
}

// The failure copy sits beside the expected file, so a name such as "ui/menu" gives
// tests/golden/ui/menu-actual.png.
std::string ActualPath(std::string_view name) {
  return std::string(TESSEL_SOURCE_DIR) + "/tests/golden/" + std::string(name) + "-actual.png";
}

// A failure to create the folders is not reported by itself; only the result of WritePng decides
// the return value and fills `error`.
bool WriteWithFolders(const std::string& path, const tools::RgbaImage& image, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return tools::WritePng(path, image, error);
}

}  // namespace

// Every byte starts at 255, so 24-bit and 8-bit units come out opaque, and a unit without pixels
// still gives a white image of the unit's size.
tools::RgbaImage ImageFromUnit(const TDIBUnit& unit) {
  tools::RgbaImage image;
  image.Width = unit.Width;
  image.Height = unit.Height;
  image.HasAlpha = unit.BytesPerPixel == 4;
  image.Pixels.assign(static_cast<size_t>(unit.Width) * unit.Height * 4, 255);
  if (!unit.Pixels) return image;
  // Output row y reads stored row Height - 1 - y; with Height 4, output row 0 comes from stored
  // row 3.
  for (int y = 0; y < unit.Height; ++y) {
    // Read the fields directly: bottom-up rows.
    const uint8_t* row = unit.Pixels + static_cast<size_t>(unit.Height - 1 - y) * unit.Stride;
    for (int x = 0; x < unit.Width; ++x) {
      uint8_t* out = image.At(x, y);
      switch (unit.BytesPerPixel) {
        case 1:
          // One byte a pixel is copied to all three colour channels, giving gray; alpha stays 255.
          out[0] = out[1] = out[2] = row[x];
          break;
        case 2: {
          // 5-6-5 is not used by the game; show the two bytes as they are.
          out[0] = row[x * 2 + 1];
          out[1] = row[x * 2];
          out[2] = 0;
          break;
        }
        default: {
          const uint8_t* p = row + static_cast<size_t>(x) * unit.BytesPerPixel;
          // Pixels of three or four bytes are stored blue, green, red; they are swapped into RGB
          // order here.
          out[0] = p[2];
          out[1] = p[1];
          out[2] = p[0];
          if (unit.BytesPerPixel == 4) out[3] = p[3];
        }
      }
    }
  }
  return image;
}

tools::RgbaImage ImageFromRgb(const uint8_t* rgb, int width, int height) {
  tools::RgbaImage image;
  image.Width = width;
  image.Height = height;
  // Alpha is left at 255 and HasAlpha keeps its default; `rgb` must hold width * height * 3 bytes.
  image.Pixels.assign(static_cast<size_t>(width) * height * 4, 255);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    image.Pixels[i * 4] = rgb[i * 3];
    image.Pixels[i * 4 + 1] = rgb[i * 3 + 1];
    image.Pixels[i * 4 + 2] = rgb[i * 3 + 2];
  }
  return image;
}

std::string GoldenPath(std::string_view name) {
  return std::string(TESSEL_SOURCE_DIR) + "/tests/golden/" + std::string(name) + ".png";
}

::testing::AssertionResult MatchesGolden(const tools::RgbaImage& image, std::string_view name, GoldenUpdate update) {
  const std::string expected_path = GoldenPath(name);
  const std::string actual_path = ActualPath(name);
  std::string error;
  // In update mode the image becomes the expected file without any comparison, and any failure
  // copy left from an earlier run is deleted.
  if (update == GoldenUpdate::kAllowed && UpdateRequested()) {
    if (!WriteWithFolders(expected_path, image, &error))
      return ::testing::AssertionFailure() << "cannot write " << expected_path << ": " << error;
    std::error_code ec;
    std::filesystem::remove(actual_path, ec);
    return ::testing::AssertionSuccess();
  }
  auto expected = tools::ReadPng(expected_path, &error);
  std::ostringstream why;
  // The checks run in this order and only the first that fails is reported: missing file, then
  // size, then alpha presence, then pixel bytes.
  if (!expected) {
    why << "no expected image " << expected_path << " (" << error << "); run with TESSEL_UPDATE_GOLDEN=1 to create it";
  } else if (expected->Width != image.Width || expected->Height != image.Height) {
    why << "size " << image.Width << "x" << image.Height << " differs from expected " << expected->Width << "x"
        << expected->Height;
  } else if (expected->HasAlpha != image.HasAlpha) {
    why << (image.HasAlpha ? "alpha channel not expected" : "alpha channel expected");
  } else {
    size_t differing = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x) {
        const uint8_t* a = image.At(x, y);
        const uint8_t* e = expected->At(x, y);
        // Without alpha only the three colour bytes are compared, so a stored alpha byte can
        // differ without failing.
        const int channels = image.HasAlpha ? 4 : 3;
        bool same = true;
        for (int c = 0; c < channels; ++c) same = same && a[c] == e[c];
        if (!same) {
          // Every differing pixel is counted, but only the first one in row order, scanning top to
          // bottom and left to right, is kept for the message.
          if (differing++ == 0) {
            first_x = x;
            first_y = y;
          }
        }
      }
    // On a match the failure copy from an earlier failing run is removed, so only current failures
    // leave files behind.
    if (differing == 0) {
      std::error_code ec;
      std::filesystem::remove(actual_path, ec);
      return ::testing::AssertionSuccess();
    }
    const uint8_t* a = image.At(first_x, first_y);
    const uint8_t* e = expected->At(first_x, first_y);
    // All four bytes are printed even when alpha was not compared.
    why << differing << " pixels differ; first at (" << first_x << ", " << first_y << "): rgba " << int(a[0]) << ","
        << int(a[1]) << "," << int(a[2]) << "," << int(a[3]) << " expected " << int(e[0]) << "," << int(e[1]) << ","
        << int(e[2]) << "," << int(e[3]);
  }
  // The actual image is written on every failure, including when the expected file is missing, so
  // it can be inspected or renamed into place.
  if (WriteWithFolders(actual_path, image, &error))
    why << "; actual image written to " << actual_path;
  else
    why << "; cannot write " << actual_path << ": " << error;
  return ::testing::AssertionFailure() << "golden " << name << ": " << why.str();
}

::testing::AssertionResult MatchesGolden(const TDIBUnit& unit, std::string_view name, GoldenUpdate update) {
  return MatchesGolden(ImageFromUnit(unit), name, update);
}

}  // namespace tessel::test
