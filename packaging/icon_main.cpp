// tessel-icon: draws the game's menu icon (a tessellation of rhombus tiles on a rounded square) as a
// scalable SVG and as PNG pictures of the hicolor theme's sizes.
// usage: tessel-icon OUT_DIR ID  writes OUT_DIR/scalable/apps/ID.svg and OUT_DIR/NxN/apps/ID.png
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr double kUnit = 256;  // the drawing's size; every picture scales it
constexpr int kPngSizes[] = {32, 48, 64, 128, 256};

void RoundedSquare(cairo_t* cr, double inset, double radius) {
  const double lo = inset, hi = kUnit - inset;
  cairo_new_sub_path(cr);
  cairo_arc(cr, hi - radius, lo + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, hi - radius, hi - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, lo + radius, hi - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, lo + radius, lo + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// One rhombus of the tiling, centred at (x, y), its colour by its place.
void Tile(cairo_t* cr, double x, double y, double w, double h, int shade) {
  static constexpr double kColours[][3] = {
      {0.96, 0.74, 0.36}, {0.91, 0.45, 0.42}, {0.55, 0.73, 0.90}, {0.98, 0.90, 0.78}};
  const double* c = kColours[shade % 4];
  cairo_move_to(cr, x, y - h / 2);
  cairo_line_to(cr, x + w / 2, y);
  cairo_line_to(cr, x, y + h / 2);
  cairo_line_to(cr, x - w / 2, y);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, c[0], c[1], c[2]);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.10, 0.11, 0.25);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void Draw(cairo_t* cr) {
  RoundedSquare(cr, 12, 40);
  cairo_set_source_rgb(cr, 0.18, 0.14, 0.35);
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  // Rhombus tiles meeting edge to edge, each row offset by half a tile, across the middle band.
  const double w = 64, h = 44;
  for (int row = 0; row < 7; ++row) {
    const double y = 62 + row * h / 2;
    for (int col = -1; col < 5; ++col) {
      const double x = col * w + (row % 2) * w / 2 + 32;
      Tile(cr, x, y, w, h, row + 2 * col + 8);
    }
  }
  cairo_restore(cr);
  // The rim.
  RoundedSquare(cr, 12, 40);
  cairo_set_source_rgb(cr, 0.98, 0.90, 0.78);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
}

bool WritePng(const fs::path& path, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / kUnit, size / kUnit);
  Draw(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool WriteSvg(const fs::path& path) {
  cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), kUnit, kUnit);
  cairo_t* cr = cairo_create(surface);
  Draw(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tessel-icon OUT_DIR ID\n");
    return 2;
  }
  const fs::path out = argv[1];
  const std::string id = argv[2];
  std::error_code error;
  fs::create_directories(out / "scalable" / "apps", error);
  bool ok = WriteSvg(out / "scalable" / "apps" / (id + ".svg"));
  for (int size : kPngSizes) {
    const fs::path folder = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    fs::create_directories(folder, error);
    ok = WritePng(folder / (id + ".png"), size) && ok;
  }
  if (!ok) std::fprintf(stderr, "tessel-icon: could not write the icon into %s\n", out.c_str());
  return ok ? 0 : 1;
}
