// The title's key emblem ("DATA\タイトル鍵.mbf"), shown once a character key is earned: twelve
// frames of a two-second loop in which a golden key on a hexagonal tile catches a glint that
// sweeps across it, and a star twinkles on its bow.
#include <cmath>
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kSize = 96;
constexpr int kFrames = 12;

void Star(cairo_t* cr, double x, double y, double r, double alpha) {
  if (alpha <= 0) return;
  Glow(cr, x, y, r * 1.6, Hex(0xfff2c0), alpha * 0.6);
  cairo_move_to(cr, x - r, y);
  for (int i = 0; i < 4; ++i) {
    const double a = M_PI / 2 * i;
    cairo_line_to(cr, x + r * 0.18 * std::cos(a + M_PI / 4), y + r * 0.18 * std::sin(a + M_PI / 4));
    cairo_line_to(cr, x + r * std::cos(a + M_PI / 2), y + r * std::sin(a + M_PI / 2));
  }
  cairo_close_path(cr);
  SetColor(cr, Hex(0xffffff), alpha);
  cairo_fill(cr);
}

void DrawKeyFrame(cairo_t* cr, int frame) {
  const double c = kSize / 2.0;
  const double t = static_cast<double>(frame) / kFrames;  // 0 .. 1 over the loop
  Hexagon(cr, c, c, c - 8, 0);
  SetColor(cr, Hex(0x181026), 0.85);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  SetColor(cr, Hex(0xe8d6a8), 0.85);
  cairo_stroke(cr);

  // The key lies diagonally across the tile.
  KeyPath(cr, kSize / 2.0, kSize / 2.0, 1, -M_PI / 4);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_pattern_t* gold = cairo_pattern_create_linear(0, 0, kSize, kSize);
  cairo_pattern_add_color_stop_rgb(gold, 0, 1.0, 0.93, 0.66);
  cairo_pattern_add_color_stop_rgb(gold, 1, 0.80, 0.52, 0.20);
  cairo_set_source(cr, gold);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(gold);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  // The glint: a bright band running along the key from its bow to its tip in the first two thirds
  // of the loop (the key lies from the lower left to the upper right).
  const double along = -0.3 + 1.6 * t * 1.5, half = 0.12;
  cairo_pattern_t* band = cairo_pattern_create_linear((along - half) * kSize, (1 - along + half) * kSize,
                                                      (along + half) * kSize, (1 - along - half) * kSize);
  cairo_pattern_add_color_stop_rgba(band, 0, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(band, 0.5, 1, 1, 1, 0.85);
  cairo_pattern_add_color_stop_rgba(band, 1, 1, 1, 1, 0);
  cairo_set_source(cr, band);
  cairo_paint(cr);
  cairo_pattern_destroy(band);
  cairo_restore(cr);
  cairo_set_line_width(cr, 1.2);
  SetColor(cr, Hex(0x5a3410));
  cairo_stroke(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

  // The star on the bow twinkles in the last third, after the glint has passed.
  const double star = t < 2.0 / 3 ? 0 : std::sin((t - 2.0 / 3) * 3 * M_PI);
  Star(cr, c - 14, c + 14, 12, star);
}

const bool registered = [] {
  for (int i = 0; i < kFrames; ++i) {
    Register({"titlekey/key_" + std::to_string(i), kSize, kSize, true, [i](cairo_t* cr) { DrawKeyFrame(cr, i); }});
  }
  return true;
}();

}  // namespace
}  // namespace tessel::art
