// The art program: draws every registered picture of the sample game to OUT/<name>.png.
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "art.h"

namespace {

void PrintHelp() {
  std::printf(
      "usage: tessel-game-art OUTDIR [NAME...]\n"
      "       tessel-game-art --list\n"
      "Draws the sample game's pictures as PNG files OUTDIR/<name>.png (all of them, or only the\n"
      "named ones). --list prints every picture's name, size and whether it has alpha.\n");
}

bool DrawOne(const tessel::art::Drawing& d, const std::filesystem::path& out) {
  cairo_surface_t* surface =
      cairo_image_surface_create(d.alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, d.width, d.height);
  cairo_t* cr = cairo_create(surface);
  if (!d.alpha) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  }
  d.draw(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  std::filesystem::path file = out / (d.name + ".png");
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "tessel-game-art: %s: %s\n", d.name.c_str(), cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintHelp();
    return argc < 2 ? 1 : 0;
  }
  const auto& drawings = tessel::art::Drawings();
  if (std::strcmp(argv[1], "--list") == 0) {
    for (const auto& d : drawings)
      std::printf("%s %dx%d%s\n", d.name.c_str(), d.width, d.height, d.alpha ? " alpha" : "");
    return 0;
  }
  std::filesystem::path out = argv[1];
  int failed = 0;
  if (argc == 2) {
    for (const auto& d : drawings) failed += DrawOne(d, out) ? 0 : 1;
  } else {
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
  return failed == 0 ? 0 : 1;
}
