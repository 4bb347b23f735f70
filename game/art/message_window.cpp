// Message window pictures: the frame of the dialogue window (800x175, placed at 0,425) and the
// normal and focused choice panels.
#include <cmath>

#include "art.h"

namespace tessel::art {
namespace {

void DrawMainWindow(cairo_t* cr) {
  const double w = 800, h = 175;
  // Translucent panel with a thin double border.
  RoundedRect(cr, 6, 8, w - 12, h - 14, 18);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 8, 0, h);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.10, 0.09, 0.22, 0.80);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0.04, 0.12, 0.86);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 2.5);
  SetColor(cr, Hex(0xe8d6a8), 0.9);
  cairo_stroke(cr);
  RoundedRect(cr, 12, 14, w - 24, h - 26, 14);
  cairo_set_line_width(cr, 1);
  SetColor(cr, Hex(0xe8d6a8), 0.45);
  cairo_stroke(cr);

  // Face frame on the left (text starts at x 266).
  RoundedRect(cr, 24, 24, 220, 136, 10);
  SetColor(cr, Hex(0x000000), 0.25);
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0xe8d6a8), 0.5);
  cairo_stroke(cr);

  // Name plate above the text (the speaker's name is drawn at y 443 on screen, 18 in the frame).
  RoundedRect(cr, 256, 14, 200, 28, 8);
  SetColor(cr, Hex(0x3b2c5e), 0.85);
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0xe8d6a8), 0.8);
  cairo_stroke(cr);

  // Corner tiles.
  for (int i = 0; i < 3; ++i) {
    cairo_rectangle(cr, w - 40 - i * 12, h - 26, 8, 8);
    SetColor(cr, Hex(0xe8d6a8), 0.3 + 0.2 * i);
    cairo_fill(cr);
  }
}

void DrawChoicePanel(cairo_t* cr, bool focused) {
  const double w = 520, h = 44;
  RoundedRect(cr, 2, 2, w - 4, h - 4, 16);
  if (focused) {
    // The focused choice's text is yellow: a deep amber panel, lit in the middle, keeps it legible.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    const Rgb edge = Hex(0x5a2a0c), middle = Hex(0x84461a);
    cairo_pattern_add_color_stop_rgba(p, 0, edge.r, edge.g, edge.b, 0.94);
    cairo_pattern_add_color_stop_rgba(p, 0.5, middle.r, middle.g, middle.b, 0.96);
    cairo_pattern_add_color_stop_rgba(p, 1, edge.r, edge.g, edge.b, 0.94);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0xffd870), 1.0);
  } else {
    SetColor(cr, Hex(0x140f2c), 0.78);
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0xe8d6a8), 0.8);
  }
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

const bool registered = [] {
  Register({"window/mainwin", 800, 175, true, DrawMainWindow});
  Register({"window/n_sel", 520, 44, true, [](cairo_t* cr) { DrawChoicePanel(cr, false); }});
  Register({"window/f_sel", 520, 44, true, [](cairo_t* cr) { DrawChoicePanel(cr, true); }});
  return true;
}();

}  // namespace
}  // namespace tessel::art
