// The night sea seen from the cape ("BG\sea"): a calm, dark picture under the novel-style passages,
// whose text runs over the upper three quarters, so the sky there stays plain and dim; the
// lighthouse and its beam keep to the horizon at the bottom.
#include <cmath>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kW = 800;
constexpr int kH = 600;
constexpr double kHorizon = 470;

void FillGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_rectangle(cr, 0, y0, kW, y1 - y0);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void DrawSea(cairo_t* cr) {
  Random rnd(47);
  FillGradient(cr, 0, kHorizon, Hex(0x070b1c), Hex(0x1b2748));
  // Faint stars, fewer near the top where the text is densest.
  for (int i = 0; i < 140; ++i) {
    const double x = rnd.Uniform(0, kW);
    const double y = rnd.Uniform(0, kHorizon - 20);
    SetColor(cr, Hex(0xdfe6ff), 0.10 + 0.25 * y / kHorizon);
    cairo_arc(cr, x, y, rnd.Uniform(0.5, 1.3), 0, 2 * M_PI);
    cairo_fill(cr);
  }
  FillGradient(cr, kHorizon, kH, Hex(0x101a33), Hex(0x050812));
  // Long, low swells catching a little light.
  for (int i = 0; i < 36; ++i) {
    const double y = kHorizon + 6 + i * i * 0.1;
    const double x = rnd.Uniform(-100, kW);
    SetColor(cr, Hex(0x6d86b8), 0.10);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + rnd.Uniform(80, 260), y);
    cairo_stroke(cr);
  }
  // The cape and the lighthouse at the right end of the horizon.
  SetColor(cr, Hex(0x03050b));
  cairo_move_to(cr, 560, kHorizon + 4);
  cairo_curve_to(cr, 640, kHorizon - 22, 720, kHorizon - 30, kW, kHorizon - 34);
  cairo_line_to(cr, kW, kHorizon + 10);
  cairo_close_path(cr);
  cairo_fill(cr);
  const double tower_x = 716;
  const double lamp_y = kHorizon - 96;
  cairo_move_to(cr, tower_x - 12, kHorizon - 28);
  cairo_line_to(cr, tower_x - 7, lamp_y + 10);
  cairo_line_to(cr, tower_x + 7, lamp_y + 10);
  cairo_line_to(cr, tower_x + 12, kHorizon - 28);
  cairo_close_path(cr);
  cairo_fill(cr);
  // The amber beam reaching out low over the water, and the lamp itself.
  cairo_pattern_t* beam = cairo_pattern_create_linear(tower_x, 0, 180, 0);
  cairo_pattern_add_color_stop_rgba(beam, 0, 1.0, 0.82, 0.45, 0.35);
  cairo_pattern_add_color_stop_rgba(beam, 1, 1.0, 0.82, 0.45, 0.0);
  cairo_move_to(cr, tower_x, lamp_y + 4);
  cairo_line_to(cr, 180, lamp_y - 30);
  cairo_line_to(cr, 180, lamp_y + 46);
  cairo_close_path(cr);
  cairo_set_source(cr, beam);
  cairo_fill(cr);
  cairo_pattern_destroy(beam);
  Glow(cr, tower_x, lamp_y + 4, 26, Hex(0xffd27a), 0.9);
  // The beam's reflection on the sea.
  for (int i = 0; i < 10; ++i) {
    SetColor(cr, Hex(0xffc66a), 0.18 - i * 0.015);
    cairo_rectangle(cr, tower_x - 40 - i * 30, kHorizon + 8 + i * 9, 50 + i * 12, 2);
    cairo_fill(cr);
  }
}

const bool registered = [] {
  Register({"bg/sea", kW, kH, false, DrawSea});
  return true;
}();

}  // namespace
}  // namespace tessel::art
