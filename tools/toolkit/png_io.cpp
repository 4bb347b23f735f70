// libpng's simplified API does the conversions to and from 8-bit RGBA.
#include "toolkit/png_io.h"

#include <png.h>

#include <cstring>

namespace tessel::tools {

// Output is requested as RGBA whatever the file holds, so Pixels always has 4 bytes per pixel. On
// any failure the reason is taken from img.message.
std::optional<RgbaImage> ReadPng(const std::string& path, std::string* error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    if (error) *error = img.message;
    return std::nullopt;
  }
  RgbaImage out;
  // The file's own format has to be read here, before the next line replaces it with the requested
  // RGBA.
  out.HasAlpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  img.format = PNG_FORMAT_RGBA;
  out.Width = static_cast<int>(img.width);
  out.Height = static_cast<int>(img.height);
  // PNG_IMAGE_SIZE depends on img.format, so it must come after the format is set to RGBA: a 10×2
  // image needs 80 bytes.
  out.Pixels.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.Pixels.data(), 0, nullptr)) {
    if (error) *error = img.message;
    png_image_free(&img);
    return std::nullopt;
  }
  return out;
}

bool WritePng(const std::string& path, const RgbaImage& image, std::string* error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(image.Width);
  img.height = static_cast<png_uint_32>(image.Height);
  std::vector<uint8_t> rgb;
  const void* data = image.Pixels.data();
  if (image.HasAlpha) {
    img.format = PNG_FORMAT_RGBA;
  } else {
    img.format = PNG_FORMAT_RGB;
    // Drops each pixel's fourth byte: RGBA bytes 4i..4i+2 become RGB bytes 3i..3i+2. The copy
    // lives until the write below finishes.
    rgb.resize(static_cast<size_t>(image.Width) * image.Height * 3);
    for (size_t i = 0, n = static_cast<size_t>(image.Width) * image.Height; i < n; ++i)
      std::memcpy(&rgb[i * 3], &image.Pixels[i * 4], 3);
    data = rgb.data();
  }
  // A row stride of 0 has libpng treat the rows as tightly packed, which matches both the RGBA and
  // the RGB buffers.
  if (!png_image_write_to_file(&img, path.c_str(), 0, data, 0, nullptr)) {
    if (error) *error = img.message;
    return false;
  }
  return true;
}

}  // namespace tessel::tools
