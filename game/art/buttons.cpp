// The button scene's pictures: a picture-set button (a glass card), the cells of an animated
// button (a lamp that glows and flashes), a still button (a round seal, plain and lit) and the three
// stained-glass windows of the region button.
#include <cmath>
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kCardW = 220;
constexpr int kCardH = 150;
constexpr int kLampFrames = 4;   // glow frames of the hovered lamp
constexpr int kFlashFrames = 3;  // frames of the clicked lamp
constexpr int kSealSize = 150;
constexpr int kWindowW = 180;
constexpr int kWindowH = 200;

void Outline(cairo_t* cr, Rgb c, double width) {
  cairo_set_line_width(cr, width);
  SetColor(cr, c);
  cairo_stroke(cr);
}

// Picture-set button: a pane of coloured glass in a lead frame with its caption; focused, the
// pane is lit from behind.
void DrawCard(cairo_t* cr, bool focused) {
  RoundedRect(cr, 3, 3, kCardW - 6, kCardH - 6, 12);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kCardW, kCardH);
  const Rgb a = focused ? Hex(0x9ee8ff) : Hex(0x2a5a8a);
  const Rgb b = focused ? Hex(0xfff2b0) : Hex(0x183050);
  cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, 0.95);
  cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, 0.95);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  Outline(cr, Hex(0x202020), 5);
  // Lead lines dividing the pane.
  cairo_move_to(cr, 20, 40);
  cairo_line_to(cr, kCardW - 20, 110);
  cairo_move_to(cr, 70, 10);
  cairo_line_to(cr, 120, kCardH - 10);
  Outline(cr, Hex(0x303030), 3);
  SetColor(cr, focused ? Hex(0x402000) : Hex(0xf0f0ff));
  CenteredText(cr, "青い硝子", "IPAGothic", 24, true, kCardW / 2.0, kCardH / 2.0);
}

// Animated button: a lamp; `glow` 0 is unlit, 1.. the glow growing; `flash` draws the white burst
// of the click.
void DrawLamp(cairo_t* cr, double glow, bool flash) {
  const double cx = kCardW / 2.0, cy = 66;
  RoundedRect(cr, 3, 3, kCardW - 6, kCardH - 6, 20);
  SetColor(cr, Hex(0x3a2410), 0.92);
  cairo_fill_preserve(cr);
  Outline(cr, Hex(0xd8a040), 3);
  if (glow > 0) Glow(cr, cx, cy, 30 + 40 * glow, Hex(0xffc040), 0.5 + 0.4 * glow);
  cairo_arc(cr, cx, cy, 28, 0, 2 * M_PI);
  SetColor(cr, Mix(Hex(0x806030), Hex(0xffe890), glow));
  cairo_fill_preserve(cr);
  Outline(cr, Hex(0x201008), 3);
  if (flash) {
    for (int i = 0; i < 12; ++i) {
      const double angle = i * M_PI / 6;
      cairo_move_to(cr, cx + 34 * std::cos(angle), cy + 34 * std::sin(angle));
      cairo_line_to(cr, cx + 60 * std::cos(angle), cy + 60 * std::sin(angle));
    }
    Outline(cr, Hex(0xffffff), 4);
  }
  SetColor(cr, Hex(0xffe8c0));
  CenteredText(cr, "ランプ", "IPAGothic", 22, true, cx, 124);
}

// Still button: a round green seal; lit, it turns gold.
void DrawSeal(cairo_t* cr, bool lit) {
  const double c = kSealSize / 2.0;
  cairo_arc(cr, c, c, c - 4, 0, 2 * M_PI);
  SetColor(cr, lit ? Hex(0xf0c030) : Hex(0x2e7a40));
  cairo_fill_preserve(cr);
  Outline(cr, lit ? Hex(0xfff4c0) : Hex(0x103018), 6);
  cairo_arc(cr, c, c, c - 20, 0, 2 * M_PI);
  Outline(cr, lit ? Hex(0x805010) : Hex(0x90d0a0), 2);
  SetColor(cr, lit ? Hex(0x402000) : Hex(0xf0fff0));
  CenteredText(cr, "印", "IPAGothic", 48, true, c, c);
}

// Region button: one arched stained-glass window in its colour.
void DrawWindow(cairo_t* cr, uint32_t colour, const char* caption) {
  const double w = kWindowW, h = kWindowH, r = w / 2 - 6;
  cairo_move_to(cr, 6, h - 6);
  cairo_line_to(cr, 6, r + 6);
  cairo_arc(cr, w / 2, r + 6, r, M_PI, 2 * M_PI);
  cairo_line_to(cr, w - 6, h - 6);
  cairo_close_path(cr);
  SetColor(cr, Hex(colour), 0.9);
  cairo_fill_preserve(cr);
  Outline(cr, Hex(0x181818), 6);
  Random rnd(colour);
  for (int i = 0; i < 5; ++i) {
    cairo_move_to(cr, rnd.Uniform(10, w - 10), rnd.Uniform(r, h - 10));
    cairo_line_to(cr, rnd.Uniform(10, w - 10), rnd.Uniform(r, h - 10));
  }
  Outline(cr, Hex(0x282828), 2);
  SetColor(cr, Hex(0xffffff));
  CenteredText(cr, caption, "IPAGothic", 22, true, w / 2, h - 36);
}

const bool registered = [] {
  Register({"buttons/card_normal", kCardW, kCardH, true, [](cairo_t* cr) { DrawCard(cr, false); }});
  Register({"buttons/card_focus", kCardW, kCardH, true, [](cairo_t* cr) { DrawCard(cr, true); }});
  Register({"buttons/lamp_0", kCardW, kCardH, true, [](cairo_t* cr) { DrawLamp(cr, 0, false); }});
  for (int i = 1; i <= kLampFrames; ++i) {
    Register({"buttons/lamp_" + std::to_string(i), kCardW, kCardH, true,
              [i](cairo_t* cr) { DrawLamp(cr, static_cast<double>(i) / kLampFrames, false); }});
  }
  for (int i = 0; i < kFlashFrames; ++i) {
    Register({"buttons/flash_" + std::to_string(i), kCardW, kCardH, true,
              [i](cairo_t* cr) { DrawLamp(cr, 1.0 - 0.3 * i, i % 2 == 0); }});
  }
  Register({"buttons/seal_normal", kSealSize, kSealSize, true, [](cairo_t* cr) { DrawSeal(cr, false); }});
  Register({"buttons/seal_lit", kSealSize, kSealSize, true, [](cairo_t* cr) { DrawSeal(cr, true); }});
  Register({"buttons/window_red", kWindowW, kWindowH, true, [](cairo_t* cr) { DrawWindow(cr, 0xc02830, "赤"); }});
  Register({"buttons/window_green", kWindowW, kWindowH, true, [](cairo_t* cr) { DrawWindow(cr, 0x30a040, "緑"); }});
  Register({"buttons/window_blue", kWindowW, kWindowH, true, [](cairo_t* cr) { DrawWindow(cr, 0x3050c0, "青"); }});
  return true;
}();

}  // namespace
}  // namespace tessel::art
