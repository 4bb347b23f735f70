// The art program: draws every registered picture of the sample game to OUT/<name>.png, and
// turns a drawn PNG into a JPEG picture for the picture archive.
// clang-format off
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <stdio.h>  // before jpeglib.h, which uses FILE
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "art.h"

namespace {

// Prints the usage to standard output; the caller picks the exit code.
void PrintHelp() {
  std::printf(
      "usage: tessel-game-art OUTDIR [NAME...]\n"
      "       tessel-game-art --list\n"
      "       tessel-game-art --jpeg IN.png OUT [QUALITY]\n"
      "Draws the sample game's pictures as PNG files OUTDIR/<name>.png (all of them, or only the\n"
      "named ones). --list prints every picture's name, size and whether it has alpha.\n"
      "--jpeg writes IN.png as a baseline JFIF JPEG (quality 1..100, default 90).\n");
}

bool DrawOne(const tessel::art::Drawing& d, const std::filesystem::path& out) {
  cairo_surface_t* surface =
      cairo_image_surface_create(d.alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, d.width, d.height);
  cairo_t* cr = cairo_create(surface);
  // Opaque pictures start from solid black, so whatever the drawing leaves unpainted comes out
  // black.
  if (!d.alpha) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  }
  d.draw(cr);
  // Cairo keeps the first error on the context instead of failing each call, so one check after
  // the drawing covers all of its steps.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  std::filesystem::path file = out / (d.name + ".png");
  std::error_code ec;
  // Names with slashes need their folders: "bg/hills" becomes OUT/bg/hills.png. An error here is
  // not reported itself; it shows up as the PNG write failing.
  std::filesystem::create_directories(file.parent_path(), ec);
  // The PNG is written only if drawing succeeded; either error is reported with the picture's name
  // after the surface is freed.
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "tessel-game-art: %s: %s\n", d.name.c_str(), cairo_status_to_string(status));
    return false;
  }
  return true;
}

// Opaque pixels of a PNG as a JFIF file (libjpeg writes the JFIF marker the decoder looks for).
bool WriteJpeg(const char* in, const char* out, int quality) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(in);
  // A failed load still returns a surface object, which is destroyed before returning.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "tessel-game-art: %s: %s\n", in, cairo_status_to_string(cairo_surface_status(surface)));
    cairo_surface_destroy(surface);
    return false;
  }
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  FILE* file = std::fopen(out, "wb");
  if (!file) {
    std::fprintf(stderr, "tessel-game-art: cannot write %s\n", out);
    cairo_surface_destroy(surface);
    return false;
  }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  // Three components per pixel: the alpha channel is dropped.
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // One row buffer serves every scanline. Rows are found through the surface's stride, which can
  // exceed four bytes per pixel.
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    // Cairo keeps native-endian 0xAARRGGBB words, premultiplied; opaque pictures need no division.
    const uint32_t* src = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(cinfo.next_scanline) * stride);
    for (int x = 0; x < w; ++x) {
      // The shifts take red, green and blue from each word and ignore alpha: 0xFF336699 gives the
      // bytes 0x33, 0x66, 0x99.
      row[x * 3 + 0] = static_cast<unsigned char>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(src[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The result of fclose decides success, so failing to flush buffered data still counts as a
  // failure.
  bool ok = std::fclose(file) == 0;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // With no arguments the help is an error (exit 1); asked for with --help or -h it succeeds.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintHelp();
    return argc < 2 ? 1 : 0;
  }
  if (std::strcmp(argv[1], "--jpeg") == 0) {
    if (argc < 4 || argc > 5) {
      PrintHelp();
      return 1;
    }
    // atoi turns text that is not a number into 0, so "abc" and "150" both fall back to quality
    // 90.
    int quality = argc == 5 ? std::atoi(argv[4]) : 90;
    if (quality < 1 || quality > 100) quality = 90;
    return WriteJpeg(argv[2], argv[3], quality) ? 0 : 1;
  }
  // Filled by the group files' static initialisers.
  const auto& drawings = tessel::art::Drawings();
  if (std::strcmp(argv[1], "--list") == 0) {
    for (const auto& d : drawings)
      std::printf("%s %dx%d%s\n", d.name.c_str(), d.width, d.height, d.alpha ? " alpha" : "");
    return 0;
  }
  std::filesystem::path out = argv[1];
  int failed = 0;
  // With only OUTDIR every picture is drawn; a failure is counted and the rest still run.
  if (argc == 2) {
    for (const auto& d : drawings) failed += DrawOne(d, out) ? 0 : 1;
  } else {
    // Each named picture is drawn once, since names are unique; an unknown name counts as a
    // failure, and any failure makes the exit code 1.
    for (int i = 2; i < argc; ++i) {
      bool found = false;
      for (const auto& d : drawings) {
        if (d.name == argv[i]) {
          found = true;
          failed += DrawOne(d, out) ? 0 : 1;
        }
      }
      if (!found) {
        std::fprintf(stderr, "tessel-game-art: no picture named %s\n", argv[i]);
        ++failed;
      }
    }
  }
  // Free the font caches of the text drawings, so that leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  // Releases fontconfig's global data, after cairo has dropped its cached fonts.
  FcFini();
  return failed == 0 ? 0 : 1;
}
