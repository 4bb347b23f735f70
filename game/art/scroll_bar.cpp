// The backlog's scroll bar ("Data\VscrBar.mbf"): its groove, the up, down and close buttons in the
// normal and focused looks, and the slider's knob (normal, focused and selected).
#include <cmath>

#include "art.h"

namespace tessel::art {
namespace {

// The buttons and the knob share a 40 px width; the knob is 48 px tall against the buttons' 32.
constexpr int kButtonW = 40;
constexpr int kButtonH = 32;
constexpr int kKnobH = 48;
constexpr int kGrooveW = 12;
constexpr int kGrooveH = 472;

// Draws the plate shared by the buttons and the knob. `h` is passed in so the knob gets a 48 px
// face.
void Face(cairo_t* cr, double w, double h, bool focused) {
  RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 7);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgb top = focused ? Hex(0xfff0c8) : Hex(0x6a6490);
  const Rgb bottom = focused ? Hex(0xe0a860) : Hex(0x2e2a50);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, 0.95);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, 0.95);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 2);
  SetColor(cr, Hex(0xe8d6a8), 0.9);
  cairo_stroke(cr);
}

// An arrow pointing up (dir -1) or down (dir 1) in the middle of a button.
void Arrow(cairo_t* cr, int dir, bool focused) {
  // The arrow is centred with the button constants, so it lines up only on 40x32 pictures. For dir
  // 1, the base sits at y 11 and the tip at 22, pointing down. For dir -1, the base is at 21 and
  // the tip at 10.
  const double cx = kButtonW / 2.0, cy = kButtonH / 2.0;
  cairo_move_to(cr, cx - 9, cy - 5 * dir);
  cairo_line_to(cr, cx + 9, cy - 5 * dir);
  cairo_line_to(cr, cx, cy + 6 * dir);
  cairo_close_path(cr);
  SetColor(cr, focused ? Hex(0x402a10) : Hex(0xf4ecd8));
  cairo_fill(cr);
}

// Both strokes go into one path and are stroked once. The round cap setting stays on `cr` after
// this call.
void Cross(cairo_t* cr, bool focused) {
  const double cx = kButtonW / 2.0, cy = kButtonH / 2.0;
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColor(cr, focused ? Hex(0x402a10) : Hex(0xf4ecd8));
  cairo_move_to(cr, cx - 7, cy - 7);
  cairo_line_to(cr, cx + 7, cy + 7);
  cairo_move_to(cr, cx + 7, cy - 7);
  cairo_line_to(cr, cx - 7, cy + 7);
  cairo_stroke(cr);
}

// A focused or selected knob gets the same light face; only a selected knob changes the grip
// colour. The three grip lines sit at y 18, 24 and 30, run from x 12 to 28, and are stroked
// together.
void Knob(cairo_t* cr, bool focused, bool selected) {
  Face(cr, kButtonW, kKnobH, focused || selected);
  SetColor(cr, selected ? Hex(0x402a10) : Hex(0xe8d6a8), 0.8);
  cairo_set_line_width(cr, 1.5);
  for (int i = -1; i <= 1; ++i) {
    cairo_move_to(cr, 12, kKnobH / 2.0 + 6 * i);
    cairo_line_to(cr, kButtonW - 12, kKnobH / 2.0 + 6 * i);
  }
  cairo_stroke(cr);
}

// Draws a translucent groove inset by 1 px, with a faint 1 px frame.
void Groove(cairo_t* cr) {
  RoundedRect(cr, 1, 1, kGrooveW - 2, kGrooveH - 2, 5);
  SetColor(cr, Hex(0x0c0a1c), 0.7);
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0xe8d6a8), 0.5);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Button pictures use the N_ and F_ prefixes, and knob pictures use NV_, FV_ and SV_. The focused
// and selected knobs differ only in the colour of their grip lines.
const bool registered = [] {
  Register({"vscrbar/track", kGrooveW, kGrooveH, true, Groove});
  Register({"vscrbar/N_DOWN", kButtonW, kButtonH, true, [](cairo_t* cr) {
              Face(cr, kButtonW, kButtonH, false);
              Arrow(cr, 1, false);
            }});
  Register({"vscrbar/F_DOWN", kButtonW, kButtonH, true, [](cairo_t* cr) {
              Face(cr, kButtonW, kButtonH, true);
              Arrow(cr, 1, true);
            }});
  Register({"vscrbar/N_UP", kButtonW, kButtonH, true, [](cairo_t* cr) {
              Face(cr, kButtonW, kButtonH, false);
              Arrow(cr, -1, false);
            }});
  Register({"vscrbar/F_UP", kButtonW, kButtonH, true, [](cairo_t* cr) {
              Face(cr, kButtonW, kButtonH, true);
              Arrow(cr, -1, true);
            }});
  Register({"vscrbar/NV_BAR", kButtonW, kKnobH, true, [](cairo_t* cr) { Knob(cr, false, false); }});
  Register({"vscrbar/FV_BAR", kButtonW, kKnobH, true, [](cairo_t* cr) { Knob(cr, true, false); }});
  Register({"vscrbar/SV_BAR", kButtonW, kKnobH, true, [](cairo_t* cr) { Knob(cr, false, true); }});
  Register({"vscrbar/N_CLOSE", kButtonW, kButtonH, true, [](cairo_t* cr) {
              Face(cr, kButtonW, kButtonH, false);
              Cross(cr, false);
            }});
  Register({"vscrbar/F_CLOSE", kButtonW, kButtonH, true, [](cairo_t* cr) {
              Face(cr, kButtonW, kButtonH, true);
              Cross(cr, true);
            }});
  return true;
}();

}  // namespace
}  // namespace tessel::art
