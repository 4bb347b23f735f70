// Cells of the message window's cursor animations: the click-wait mark (a turning gold star, six
// frames of 16x16) and the page-wait mark (one arrow and four glows of 24x24, combined in patterns).
#include <cmath>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kClickFrames = 6;
constexpr int kGlowFrames = 4;

// A four-pointed star turned by `turn` (0 to 1 is a quarter turn), squeezed as if seen edge-on.
void DrawClickStar(cairo_t* cr, int frame) {
  const double t = static_cast<double>(frame) / kClickFrames;
  const double cx = 8, cy = 8;
  Glow(cr, cx, cy, 8, Hex(0xffe9a0), 0.55 + 0.25 * std::sin(t * 2 * M_PI));
  const double squeeze = 0.35 + 0.65 * std::fabs(std::cos(t * M_PI));
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, squeeze, 1.0);
  cairo_new_path(cr);
  for (int i = 0; i < 8; ++i) {
    const double angle = i * M_PI / 4 - M_PI / 2;
    const double r = (i % 2 == 0) ? 7.0 : 2.8;
    cairo_line_to(cr, r * std::cos(angle), r * std::sin(angle));
  }
  cairo_close_path(cr);
  cairo_restore(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 1, 0, 15);
  cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.97, 0.80);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.93, 0.66, 0.22);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 0.8);
  SetColor(cr, Hex(0x7a4a12), 0.9);
  cairo_stroke(cr);
}

// A rounded downward arrow, 16x12.
void DrawPageArrow(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, 1.5, 1.5);
  cairo_line_to(cr, 14.5, 1.5);
  cairo_line_to(cr, 8, 10.5);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 1, 0, 11);
  cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.85);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.95, 0.62, 0.48);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 1.2);
  SetColor(cr, Hex(0x5a2438), 0.9);
  cairo_stroke(cr);
}

// A soft pink glow behind the arrow, brighter with each frame.
void DrawPageGlow(cairo_t* cr, int frame) { Glow(cr, 12, 12, 12, Hex(0xffb6c8), 0.25 + 0.15 * frame); }

const bool registered = [] {
  for (int i = 0; i < kClickFrames; ++i) {
    Register({"anim/click_" + std::to_string(i), 16, 16, true, [i](cairo_t* cr) { DrawClickStar(cr, i); }});
  }
  Register({"anim/page_arrow", 16, 12, true, DrawPageArrow});
  for (int i = 0; i < kGlowFrames; ++i) {
    Register({"anim/page_glow_" + std::to_string(i), 24, 24, true, [i](cairo_t* cr) { DrawPageGlow(cr, i); }});
  }
  return true;
}();

}  // namespace
}  // namespace tessel::art
