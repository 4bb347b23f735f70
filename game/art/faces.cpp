// Face pictures of the message window ("FACE\<name>.bmp"): head-and-shoulders portraits of the
// speakers in their expressions, 212x128 with rounded corners, shown in the window's face frame.
#include <cmath>
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kW = 212;
constexpr int kH = 128;

enum class Mood { kNormal, kSmile, kSurprised };

struct Look {
  Rgb backdrop_top, backdrop_bottom;
  Rgb skin, hair, hair_shadow, eyes, clothes, trim;
  bool ponytail;  // 美咲's side ponytail
  bool glasses;   // 先生's round glasses
  bool grey;      // 先生's short grey hair
};

const Look kMisaki{Hex(0xf6d6c8), Hex(0xc98fa8), Hex(0xfbe3d3), Hex(0x7a4630), Hex(0x4e2a1c), Hex(0x6b3f2a),
                   Hex(0x5f7fbf), Hex(0xf4efe4), true,          false,         false};
const Look kTeacher{Hex(0xd8e2d0), Hex(0x7f9a8c), Hex(0xf0d4bd), Hex(0x9a9a98), Hex(0x6b6b6a), Hex(0x3b3026),
                    Hex(0x7b5a3a), Hex(0xd9c7a3), false,         true,          true};

// Builds the ellipse as a unit circle under a scale, then restores before anyone strokes, so the
// path keeps the ellipse's shape but later line widths are not stretched by rx and ry.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// A backdrop of soft light with a few glass shards catching it.
void Backdrop(cairo_t* cr, const Look& look, uint32_t seed) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kH);
  cairo_pattern_add_color_stop_rgb(p, 0, look.backdrop_top.r, look.backdrop_top.g, look.backdrop_top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, look.backdrop_bottom.r, look.backdrop_bottom.g, look.backdrop_bottom.b);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  Random rnd(seed);
  for (int i = 0; i < 7; ++i) {
    const double x = rnd.Uniform(0, kW), y = rnd.Uniform(0, kH), s = rnd.Uniform(8, 18);
    cairo_move_to(cr, x, y - s);
    cairo_line_to(cr, x + s * 0.7, y + s * 0.2);
    cairo_line_to(cr, x - s * 0.4, y + s * 0.8);
    cairo_close_path(cr);
    // Each shard is tinted between white and the lower backdrop colour, by a random mix of up to
    // 0.5, and is kept faint (alpha 0.15 to 0.35).
    SetColor(cr, Mix(Hex(0xffffff), look.backdrop_bottom, rnd.Uniform(0, 0.5)), rnd.Uniform(0.15, 0.35));
    cairo_fill(cr);
  }
  Glow(cr, kW * 0.5, kH * 0.45, 70, Hex(0xfff6e0), 0.35);
}

// The clothes start at the bottom edge, from x = 28 to x = 184 (106 ± 78), and rise to a flat top
// at y = 94.
void Shoulders(cairo_t* cr, const Look& look) {
  const double cx = kW / 2.0;
  cairo_move_to(cr, cx - 78, kH);
  cairo_curve_to(cr, cx - 74, 106, cx - 46, 96, cx - 16, 94);
  cairo_line_to(cr, cx + 16, 94);
  cairo_curve_to(cr, cx + 46, 96, cx + 74, 106, cx + 78, kH);
  cairo_close_path(cr);
  SetColor(cr, look.clothes);
  cairo_fill(cr);
  // Collar.
  cairo_move_to(cr, cx - 18, 94);
  cairo_line_to(cr, cx, 110);
  cairo_line_to(cr, cx + 18, 94);
  cairo_set_line_width(cr, 4);
  SetColor(cr, look.trim);
  cairo_stroke(cr);
  // Neck.
  cairo_rectangle(cr, cx - 9, 80, 18, 16);
  // The neck is darkened 8% toward black so it separates from the face of the same skin colour.
  SetColor(cr, Mix(look.skin, Hex(0x000000), 0.08));
  cairo_fill(cr);
}

// Hair is called twice by DrawFace. With `back` set it runs before the shoulders and face and
// draws what lies behind the head; without it, it runs after the face and draws the crown over the
// forehead.
void Hair(cairo_t* cr, const Look& look, bool back) {
  const double cx = kW / 2.0, cy = 54;
  if (back) {
    if (look.ponytail) {
      cairo_move_to(cr, cx + 30, cy - 20);
      cairo_curve_to(cr, cx + 70, cy - 24, cx + 74, cy + 24, cx + 56, cy + 46);
      cairo_curve_to(cr, cx + 60, cy + 16, cx + 50, cy - 4, cx + 30, cy - 2);
      cairo_close_path(cr);
      SetColor(cr, look.hair);
      cairo_fill(cr);
      Ellipse(cr, cx + 36, cy - 18, 7, 6);  // hair tie
      SetColor(cr, Hex(0xd8506e));
      cairo_fill(cr);
    }
    // With grey hair the mass behind the head is left out.
    if (!look.grey) {
      Ellipse(cr, cx, cy + 8, 37, 40);
      SetColor(cr, look.hair_shadow);
      cairo_fill(cr);
    }
    return;
  }
  // The crown and the fringe over the forehead.
  cairo_move_to(cr, cx - 36, cy + 6);
  cairo_curve_to(cr, cx - 40, cy - 40, cx + 40, cy - 40, cx + 36, cy + 6);
  // Grey hair closes the crown with one shallow curve. Other hair closes it with two curves that
  // dip to a point at (cx + 4, cy - 16), which shapes the fringe.
  if (look.grey) {
    cairo_curve_to(cr, cx + 30, cy - 12, cx - 30, cy - 12, cx - 36, cy + 6);
  } else {
    cairo_curve_to(cr, cx + 26, cy - 14, cx + 12, cy - 4, cx + 4, cy - 16);
    cairo_curve_to(cr, cx - 4, cy - 2, cx - 22, cy - 6, cx - 36, cy + 6);
  }
  cairo_close_path(cr);
  SetColor(cr, look.hair);
  cairo_fill(cr);
  // A highlight on the hair.
  cairo_move_to(cr, cx - 20, cy - 24);
  cairo_curve_to(cr, cx - 8, cy - 30, cx + 8, cy - 30, cx + 18, cy - 24);
  cairo_set_line_width(cr, 2.5);
  SetColor(cr, Hex(0xffffff), 0.35);
  cairo_stroke(cr);
}

// The head is centred two pixels below Hair's centre (56 against 54), so the crown sits slightly
// high on it.
void Face(cairo_t* cr, const Look& look, Mood mood) {
  const double cx = kW / 2.0, cy = 56;
  Ellipse(cr, cx, cy, 30, 34);
  SetColor(cr, look.skin);
  cairo_fill(cr);
  // Cheeks.
  Ellipse(cr, cx - 17, cy + 12, 6, 3.5);
  Ellipse(cr, cx + 17, cy + 12, 6, 3.5);
  SetColor(cr, Hex(0xf09aa0), mood == Mood::kSmile ? 0.55 : 0.3);
  cairo_fill(cr);
  // Eyes: closed arcs when smiling, round when surprised.
  for (int side = -1; side <= 1; side += 2) {
    const double ex = cx + side * 12, ey = cy + 2;
    if (mood == Mood::kSmile) {
      cairo_new_path(cr);
      // The arc runs from -0.2 down through -π/2 to π + 0.2. With y pointing down this is the
      // upper half, so it gives an arch centred three pixels below the eye, the closed smiling
      // eye. new_path keeps it from joining a previous point.
      cairo_arc_negative(cr, ex, ey + 3, 6, -0.2, M_PI + 0.2);
      cairo_set_line_width(cr, 2.2);
      SetColor(cr, look.eyes);
      cairo_stroke(cr);
    } else {
      const double r = mood == Mood::kSurprised ? 5.5 : 4.5;
      Ellipse(cr, ex, ey, r, r * 1.3);
      SetColor(cr, look.eyes);
      cairo_fill(cr);
      Ellipse(cr, ex + 1.5, ey - 2, 1.6, 1.8);
      SetColor(cr, Hex(0xffffff), 0.9);
      cairo_fill(cr);
    }
    // Brows, raised when surprised.
    const double by = ey - (mood == Mood::kSurprised ? 13 : 10);
    cairo_move_to(cr, ex - 6, by + 1);
    cairo_curve_to(cr, ex - 2, by - 2, ex + 2, by - 2, ex + 6, by + 1);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, look.hair_shadow);
    cairo_stroke(cr);
  }
  // Mouth.
  cairo_new_path(cr);
  switch (mood) {
    case Mood::kSmile:
      cairo_arc(cr, cx, cy + 16, 6, 0.15 * M_PI, 0.85 * M_PI);
      cairo_set_line_width(cr, 1.8);
      SetColor(cr, Hex(0x9c3b44));
      cairo_stroke(cr);
      break;
    case Mood::kSurprised:
      Ellipse(cr, cx, cy + 20, 3.5, 4.5);
      SetColor(cr, Hex(0x9c3b44));
      cairo_fill(cr);
      break;
    case Mood::kNormal:
      cairo_move_to(cr, cx - 4, cy + 19);
      cairo_line_to(cr, cx + 4, cy + 19);
      cairo_set_line_width(cr, 1.6);
      SetColor(cr, Hex(0x9c3b44));
      cairo_stroke(cr);
      break;
  }
  // The rims share the eyes' centres (cx ± 12, cy + 2). Their radius of 8.5 puts their inner edges
  // at cx ± 3.5, exactly where the bridge's ends are.
  if (look.glasses) {
    for (int side = -1; side <= 1; side += 2) {
      cairo_new_path(cr);
      cairo_arc(cr, cx + side * 12, cy + 2, 8.5, 0, 2 * M_PI);
      cairo_set_line_width(cr, 1.4);
      SetColor(cr, Hex(0x3a3a40));
      cairo_stroke(cr);
    }
    cairo_move_to(cr, cx - 3.5, cy + 1);
    cairo_line_to(cr, cx + 3.5, cy + 1);
    cairo_stroke(cr);
  }
}

// The rounded clip keeps the backdrop and shoulders inside the corners. The clip is reset before
// the rim so that the rim is not cut. The rim is inset by half its 1 px width so it falls on whole
// pixels.
void DrawFace(cairo_t* cr, const Look& look, Mood mood, uint32_t seed) {
  RoundedRect(cr, 0, 0, kW, kH, 10);
  cairo_clip(cr);
  Backdrop(cr, look, seed);
  Hair(cr, look, true);
  Shoulders(cr, look);
  Face(cr, look, mood);
  Hair(cr, look, false);
  cairo_reset_clip(cr);
  RoundedRect(cr, 0.5, 0.5, kW - 1, kH - 1, 10);
  cairo_set_line_width(cr, 1);
  SetColor(cr, Hex(0xffffff), 0.5);
  cairo_stroke(cr);
}

void Add(const std::string& name, const Look& look, Mood mood, uint32_t seed) {
  // `look` is captured by reference and refers to kMisaki or kTeacher, namespace-scope objects
  // that outlive the lambda. `mood` and `seed` are copied.
  Register({"faces/" + name, kW, kH, true, [&look, mood, seed](cairo_t* cr) { DrawFace(cr, look, mood, seed); }});
}

// Runs during static initialisation, registering five faces: three for Misaki and two for the
// teacher.
const bool registered = [] {
  Add("misaki_normal", kMisaki, Mood::kNormal, 11);
  Add("misaki_smile", kMisaki, Mood::kSmile, 11);
  Add("misaki_surprised", kMisaki, Mood::kSurprised, 11);
  Add("teacher_normal", kTeacher, Mood::kNormal, 23);
  Add("teacher_smile", kTeacher, Mood::kSmile, 23);
  return true;
}();

}  // namespace
}  // namespace tessel::art
