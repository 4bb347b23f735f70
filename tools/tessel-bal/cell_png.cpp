// PNG files to animation cells: palette PNGs keep their indices and colours (8-bit cells), others
// become 32-bit cells with alpha.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include "bal_manifest.h"
#include "formats/dib_unit.h"
#include "toolkit/png_io.h"

namespace tessel::tools {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// Reads a palette PNG's indices (expanded to one byte a pixel) and palette. False when the file is
// not a palette PNG; `error` is set only for a broken file. libpng reports errors by a long jump
// back here, so everything changed after setjmp lives in the caller's `pixels` and `rows`.
bool ReadPalettePng(const std::string& path, AnimCellSource& cell, std::vector<uint8_t>& pixels,
                    std::vector<png_bytep>& rows, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    if (error) *error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error) *error = path + " is not a readable PNG file";
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxPictureSide) ||
      height > static_cast<png_uint_32>(kMaxPictureSide)) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error) *error = path + ": a cell must be 1 to " + std::to_string(kMaxPictureSide) + " pixels a side";
    return false;
  }
  png_set_packing(png);  // 1, 2 and 4-bit indices become bytes
  png_read_update_info(png, info);
  png_colorp palette = nullptr;
  int palette_size = 0;
  png_get_PLTE(png, info, &palette, &palette_size);
  cell.Palette.fill(0);
  for (int i = 0; i < palette_size && i < 256; ++i) {
    cell.Palette[static_cast<size_t>(i)] =
        uint32_t{palette[i].red} << 16 | uint32_t{palette[i].green} << 8 | palette[i].blue;
  }
  pixels.resize(static_cast<size_t>(width) * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  cell.BitsPerPixel = 8;
  cell.Width = static_cast<int32_t>(width);
  cell.Height = static_cast<int32_t>(height);
  cell.Pixels = std::move(pixels);
  return true;
}

}  // namespace

std::optional<AnimCellSource> CellFromPng(const std::string& path, bool force_rgba, std::string* error) {
  AnimCellSource cell;
  if (!force_rgba) {
    std::string palette_error;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (ReadPalettePng(path, cell, pixels, rows, &palette_error)) return cell;
    if (!palette_error.empty()) {
      if (error) *error = palette_error;
      return std::nullopt;
    }
  }
  std::string png_error;
  auto image = ReadPng(path, &png_error);
  if (!image) {
    if (error) *error = path + ": " + png_error;
    return std::nullopt;
  }
  if (image->Width <= 0 || image->Height <= 0 || image->Width > kMaxPictureSide || image->Height > kMaxPictureSide) {
    if (error) *error = path + ": a cell must be 1 to " + std::to_string(kMaxPictureSide) + " pixels a side";
    return std::nullopt;
  }
  cell.BitsPerPixel = 32;
  cell.Width = image->Width;
  cell.Height = image->Height;
  cell.Pixels.resize(image->Pixels.size());
  for (size_t i = 0; i < image->Pixels.size(); i += 4) {  // RGBA to BGRA
    cell.Pixels[i] = image->Pixels[i + 2];
    cell.Pixels[i + 1] = image->Pixels[i + 1];
    cell.Pixels[i + 2] = image->Pixels[i];
    cell.Pixels[i + 3] = image->Pixels[i + 3];
  }
  return cell;
}

}  // namespace tessel::tools
