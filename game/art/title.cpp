// Title screen: the title picture, the base picture of the title menu (the part of the title
// picture behind the buttons) and the buttons of both menu pages in their states.
#include <cmath>
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kW = 800;
constexpr int kH = 600;
constexpr int kButtonW = 180;
constexpr int kButtonH = 36;
// Area behind the buttons that the menu's base picture repaints.
constexpr int kBaseX = 380;
constexpr int kBaseY = 300;

void DrawTitle(cairo_t* cr) {
  Random rnd(3);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 460);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.09, 0.08, 0.25);
  cairo_pattern_add_color_stop_rgb(sky, 0.45, 0.33, 0.20, 0.45);
  cairo_pattern_add_color_stop_rgb(sky, 0.8, 0.86, 0.47, 0.45);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.99, 0.78, 0.52);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  // Stars in the upper sky.
  for (int i = 0; i < 120; ++i) {
    double y = rnd.Uniform(0, 230);
    SetColor(cr, Hex(0xfff8e8), rnd.Uniform(0.3, 0.9) * (1 - y / 260));
    cairo_arc(cr, rnd.Uniform(0, kW), y, rnd.Uniform(0.6, 1.6), 0, 2 * M_PI);
    cairo_fill(cr);
  }

  // The mosaic: a field of hexagonal tiles, brightest near the setting sun.
  const double r = 26;
  const double dx = r * std::sqrt(3.0), dy = r * 1.5;
  for (int row = 0; row * dy < 470; ++row) {
    for (int col = -1; col * dx < kW + dx; ++col) {
      double cx = col * dx + (row % 2) * dx / 2;
      double cy = row * dy;
      double dist = std::hypot(cx - 560, cy - 430) / 600;
      double a = std::fmax(0, 0.22 - dist * 0.2) * rnd.Uniform(0.4, 1.3);
      Hexagon(cr, cx, cy, r - 2, M_PI / 6);
      SetColor(cr, Mix(Hex(0xffd6a0), Hex(0xb6a8ff), rnd.Uniform(0, 1)), a);
      cairo_fill_preserve(cr);
      SetColor(cr, Hex(0xffffff), a * 0.6);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  }

  Glow(cr, 560, 440, 260, Hex(0xffc070), 0.7);

  // Silhouette hills with a lone tree.
  cairo_move_to(cr, 0, kH);
  cairo_line_to(cr, 0, 470);
  cairo_curve_to(cr, 180, 420, 330, 470, 470, 455);
  cairo_curve_to(cr, 600, 440, 700, 420, kW, 450);
  cairo_line_to(cr, kW, kH);
  cairo_close_path(cr);
  SetColor(cr, Hex(0x2a1d3a));
  cairo_fill(cr);
  cairo_move_to(cr, 0, kH);
  cairo_line_to(cr, 0, 520);
  cairo_curve_to(cr, 200, 490, 420, 540, kW, 500);
  cairo_line_to(cr, kW, kH);
  cairo_close_path(cr);
  SetColor(cr, Hex(0x181026));
  cairo_fill(cr);
  SetColor(cr, Hex(0x181026));
  cairo_rectangle(cr, 205, 380, 8, 120);
  cairo_fill(cr);
  for (int i = 0; i < 9; ++i) {
    cairo_arc(cr, 209 + rnd.Uniform(-34, 34), 380 + rnd.Uniform(-30, 10), rnd.Uniform(16, 26), 0, 2 * M_PI);
    cairo_fill(cr);
  }

  // Title lettering with a soft shadow and a warm gradient.
  const double tx = 250, ty = 150;
  SetColor(cr, Hex(0x0a0614), 0.6);
  CenteredText(cr, "Tessel", "IPAPMincho", 112, false, tx + 4, ty + 5);
  cairo_pattern_t* gold = cairo_pattern_create_linear(0, ty - 50, 0, ty + 50);
  cairo_pattern_add_color_stop_rgb(gold, 0, 1.0, 0.96, 0.82);
  cairo_pattern_add_color_stop_rgb(gold, 1, 0.93, 0.70, 0.38);
  cairo_set_source(cr, gold);
  CenteredText(cr, "Tessel", "IPAPMincho", 112, false, tx, ty);
  cairo_pattern_destroy(gold);
  SetColor(cr, Hex(0xf3e6ff), 0.9);
  CenteredText(cr, "テッセル　〜欠片をつなぐ物語〜", "IPAMincho", 24, false, tx, ty + 78);
}

// The base picture: the title picture's area behind the buttons.
void DrawTitleBase(cairo_t* cr) {
  cairo_translate(cr, -kBaseX, -kBaseY);
  DrawTitle(cr);
}

enum class State { Normal, Focus, Disabled };

void DrawButton(cairo_t* cr, const std::string& label, State state) {
  const double w = kButtonW, h = kButtonH;
  RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 12);
  switch (state) {
    case State::Normal: {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
      cairo_pattern_add_color_stop_rgba(p, 0, 0.16, 0.12, 0.32, 0.78);
      cairo_pattern_add_color_stop_rgba(p, 1, 0.08, 0.06, 0.18, 0.78);
      cairo_set_source(cr, p);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(p);
      SetColor(cr, Hex(0xd9c7ff), 0.8);
      break;
    }
    case State::Focus: {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
      cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.90, 0.62, 0.95);
      cairo_pattern_add_color_stop_rgba(p, 1, 0.93, 0.62, 0.34, 0.95);
      cairo_set_source(cr, p);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(p);
      SetColor(cr, Hex(0xfff6dc), 1.0);
      break;
    }
    case State::Disabled:
      // Opaque enough that the grey label stays legible over the bright sunset behind.
      SetColor(cr, Hex(0x26242f), 0.9);
      cairo_fill_preserve(cr);
      SetColor(cr, Hex(0x6a6878), 0.9);
      break;
  }
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // A small tile mark on the left, echoing the title's mosaic.
  Hexagon(cr, 20, h / 2, 7, M_PI / 6);
  SetColor(cr, state == State::Focus ? Hex(0x7a3a20) : Hex(0xd9c7ff), state == State::Disabled ? 0.4 : 0.9);
  cairo_fill(cr);
  const Rgb text = state == State::Focus ? Hex(0x3a1a10) : state == State::Normal ? Hex(0xffffff) : Hex(0xa8a6b8);
  SetColor(cr, text);
  CenteredText(cr, label, "IPAGothic", 18, false, w / 2 + 8, h / 2);
}

struct Button {
  const char* item;  // item name in the title menu
  const char* label;
  bool disabledLook;
};

// Item order matters to the title menu: cg, bgm, list, re, START, LOAD, QLOAD, CONFIG, OMAKE,
// EXIT, KEY. The set manifest lists them in this order; here only the pictures are drawn.
const Button kButtons[] = {
    {"cg", "ＣＧ鑑賞", false},
    {"bgm", "音楽鑑賞", false},
    {"list", "回想", false},
    {"re", "もどる", false},
    {"START", "はじめから", true},
    {"LOAD", "つづきから", true},
    {"QLOAD", "クイックロード", true},
    {"CONFIG", "設定", true},
    {"OMAKE", "おまけ", true},
    {"EXIT", "終了", true},
    {"KEY", "鍵", true},
};

const bool registered = [] {
  Register({"title/title", kW, kH, false, DrawTitle});
  Register({"title/base", kW - kBaseX, kH - kBaseY, false, DrawTitleBase});
  for (const Button& b : kButtons) {
    std::string item = b.item, label = b.label;
    Register(
        {"title/N_" + item, kButtonW, kButtonH, true, [label](cairo_t* cr) { DrawButton(cr, label, State::Normal); }});
    Register(
        {"title/F_" + item, kButtonW, kButtonH, true, [label](cairo_t* cr) { DrawButton(cr, label, State::Focus); }});
    if (b.disabledLook) {
      Register({"title/D_" + item, kButtonW, kButtonH, true,
                [label](cairo_t* cr) { DrawButton(cr, label, State::Disabled); }});
    }
  }
  return true;
}();

}  // namespace
}  // namespace tessel::art
