// Backgrounds of the sample game: a sky over rolling hills and a room interior, 800x600.
#include <cmath>

#include "art.h"

namespace tessel::art {
namespace {

// Both backgrounds are drawn and registered at this size.
constexpr int kW = 800;
constexpr int kH = 600;

// A hill line across the picture: a sum of slow waves around `base`, filled to the bottom.
void HillPath(cairo_t* cr, double base, double amplitude, double phase, double wavelength) {
  // The path starts at the bottom-left corner, follows the crest in 8-pixel steps up to and
  // including x = 800, then returns down the right edge. With base 330, amplitude 28 and phase
  // 0.4, the crest at x = 0 is 330 - 28·sin(0.4) - 12.6·sin(0.84) ≈ 309.7, about 20 pixels above
  // base, since smaller y is higher.
  cairo_move_to(cr, 0, kH);
  for (int x = 0; x <= kW; x += 8) {
    double y = base - amplitude * std::sin(x / wavelength + phase) -
               amplitude * 0.45 * std::sin(x / (wavelength * 0.43) + phase * 2.1);
    cairo_line_to(cr, x, y);
  }
  cairo_line_to(cr, kW, kH);
  cairo_close_path(cr);
}

void VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
  // Only sets the source, for the caller's next fill. The pattern can be destroyed at once because
  // the context holds its own reference; above y0 and below y1 the end colours continue.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void Tree(cairo_t* cr, Random& rnd, double x, double ground, double height, Rgb leaves) {
  // The trunk rises from the ground to 45% of the height; six leaf circles sit between 55% and 90%
  // of it, each darkened by up to 35% toward deep green. Each tree takes 24 numbers from `rnd`.
  SetColor(cr, Hex(0x5a3d2b));
  cairo_rectangle(cr, x - height * 0.05, ground - height * 0.45, height * 0.1, height * 0.45);
  cairo_fill(cr);
  for (int i = 0; i < 6; ++i) {
    double cx = x + rnd.Uniform(-0.22, 0.22) * height;
    double cy = ground - height * rnd.Uniform(0.55, 0.9);
    double r = height * rnd.Uniform(0.16, 0.26);
    SetColor(cr, Mix(leaves, Hex(0x0b2a17), rnd.Uniform(0, 0.35)));
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // Light from the upper left.
  SetColor(cr, Mix(leaves, Hex(0xf6f0b0), 0.35), 0.55);
  cairo_arc(cr, x - height * 0.1, ground - height * 0.82, height * 0.12, 0, 2 * M_PI);
  cairo_fill(cr);
}

void DrawHills(cairo_t* cr) {
  // The fixed seed makes every run draw the same picture, but all calls take numbers from this one
  // generator in order, so adding or removing a cloud, dab or tree changes everything drawn after
  // it.
  Random rnd(7);
  // Sky: deep blue at the top to a warm haze at the horizon.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 380);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.20, 0.40, 0.78);
  cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.52, 0.72, 0.93);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.98, 0.88, 0.74);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  // The glow is painted first so that the solid sun disc lies on top of it.
  Glow(cr, 610, 150, 220, Hex(0xfff4d0), 0.85);
  SetColor(cr, Hex(0xfffbe8));
  cairo_arc(cr, 610, 150, 34, 0, 2 * M_PI);
  cairo_fill(cr);

  for (int i = 0; i < 6; ++i) {
    // x starts at -60, so some clouds begin past the left edge.
    Cloud(cr, rnd, rnd.Uniform(-60, 700), rnd.Uniform(60, 260), rnd.Uniform(120, 240), Hex(0xffffff),
          rnd.Uniform(0.55, 0.85));
  }

  // Hills, far to near: bluish and pale far away, saturated green close by.
  struct Layer {
    double base, amplitude, phase, wavelength;
    uint32_t top, bottom;
  };
  // Drawn in array order, far to near, so each nearer hill covers the foot of the one before it.
  const Layer layers[] = {
      {330, 28, 0.4, 95, 0x8fb0c4, 0xa8c4c8},
      {380, 34, 2.0, 120, 0x6f9f77, 0x7fae7a},
      {440, 30, 4.1, 150, 0x4f8f45, 0x5f9c3f},
      {520, 26, 1.3, 180, 0x3c7a2e, 0x4c8a30},
  };
  for (const Layer& l : layers) {
    HillPath(cr, l.base, l.amplitude, l.phase, l.wavelength);
    // The gradient starts 1.5 amplitudes above base because the two waves rise at most 1.45
    // amplitudes: for the first layer it starts at 288, and the crest cannot go above about 289.4.
    VerticalGradient(cr, l.base - l.amplitude * 1.5, kH, Hex(l.top), Hex(l.bottom));
    // The path is kept so the clip limits the dabs to this hill's shape; the restore drops the
    // clip before the next layer.
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    Dabs(cr, rnd, 0, l.base - l.amplitude * 1.5, kW, kH - l.base, 90, Hex(l.top), 0.25, 18);
    // A second, darker pass from the base down shades the lower slopes.
    Dabs(cr, rnd, 0, l.base, kW, kH - l.base, 60, Hex(0x24501c), 0.12, 22);
    cairo_restore(cr);
  }

  // A path winding down the near hill.
  cairo_move_to(cr, 470, 505);
  cairo_curve_to(cr, 430, 540, 520, 560, 420, 600);
  cairo_line_to(cr, 520, 600);
  cairo_curve_to(cr, 600, 560, 480, 540, 490, 505);
  cairo_close_path(cr);
  SetColor(cr, Hex(0xd8c08a), 0.9);
  cairo_fill(cr);

  Tree(cr, rnd, 150, 500, 150, Hex(0x2f6b2a));
  Tree(cr, rnd, 230, 515, 110, Hex(0x3a7a30));
  Tree(cr, rnd, 700, 470, 90, Hex(0x44803a));

  // Flowers in the grass.
  for (int i = 0; i < 140; ++i) {
    // Flowers only in the bottom strip, y 530 to 598, on the nearest hill.
    double x = rnd.Uniform(0, kW), y = rnd.Uniform(530, 598);
    const uint32_t colors[] = {0xfff7f0, 0xf7d44a, 0xe98fb0, 0xc9a6f0};
    SetColor(cr, Hex(colors[rnd.Next() % 4]), 0.9);
    cairo_arc(cr, x, y, rnd.Uniform(1.2, 2.6), 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

void DrawRoom(cairo_t* cr) {
  Random rnd(11);
  const double floorY = 430;
  // Wall with soft vertical stripes.
  VerticalGradient(cr, 0, floorY, Hex(0xf1e3c8), Hex(0xe2cba4));
  cairo_rectangle(cr, 0, 0, kW, floorY);
  cairo_fill(cr);
  // Twenty translucent stripes, 14 pixels wide every 40 pixels, over the wall gradient.
  for (int x = 0; x < kW; x += 40) {
    SetColor(cr, Hex(0xd9bf94), 0.35);
    cairo_rectangle(cr, x, 0, 14, floorY);
    cairo_fill(cr);
  }
  // Skirting board.
  SetColor(cr, Hex(0x8a5a3a));
  cairo_rectangle(cr, 0, floorY - 18, kW, 18);
  cairo_fill(cr);

  // Wooden floor: planks converging to a vanishing point above the centre.
  VerticalGradient(cr, floorY, kH, Hex(0xa8703f), Hex(0x7a4a28));
  cairo_rectangle(cr, 0, floorY, kW, kH - floorY);
  cairo_fill(cr);
  cairo_set_line_width(cr, 2);
  // Line i runs from 400 + 30i at the skirting line to 400 + 110i at the bottom; extended upwards,
  // all 25 meet at (400, about 366), the vanishing point. Lines with large |i| end outside the
  // picture, and all are stroked at once.
  for (int i = -12; i <= 12; ++i) {
    cairo_move_to(cr, 400 + i * 30, floorY);
    cairo_line_to(cr, 400 + i * 110, kH);
  }
  SetColor(cr, Hex(0x5e3a20), 0.5);
  cairo_stroke(cr);

  // Window with a sky view and curtains.
  const double wx = 90, wy = 70, ww = 250, wh = 230;
  VerticalGradient(cr, wy, wy + wh, Hex(0x6fa6e0), Hex(0xcfe6f6));
  cairo_rectangle(cr, wx, wy, ww, wh);
  cairo_fill(cr);
  Cloud(cr, rnd, wx + 30, wy + 90, 120, Hex(0xffffff), 0.85);
  cairo_new_path(cr);
  cairo_move_to(cr, wx, wy + wh);
  // A green hill seen through the window, rising from its bottom-left corner to the right side.
  cairo_curve_to(cr, wx + 80, wy + 170, wx + 160, wy + 200, wx + ww, wy + 175);
  cairo_line_to(cr, wx + ww, wy + wh);
  cairo_close_path(cr);
  SetColor(cr, Hex(0x6e9f64));
  cairo_fill(cr);
  cairo_set_line_width(cr, 10);
  SetColor(cr, Hex(0xfaf6ee));
  // The frame and both crossing bars are stroked together at width 10, half of it outside the
  // glass.
  cairo_rectangle(cr, wx, wy, ww, wh);
  cairo_move_to(cr, wx + ww / 2, wy);
  cairo_line_to(cr, wx + ww / 2, wy + wh);
  cairo_move_to(cr, wx, wy + wh / 2);
  cairo_line_to(cr, wx + ww, wy + wh / 2);
  cairo_stroke(cr);
  // The two curtains mirror each other: `dir` is +1 for the left one, drawn rightwards from wx -
  // 40, and -1 for the right one, drawn leftwards from wx + ww + 40.
  for (int side = 0; side < 2; ++side) {
    double x0 = side == 0 ? wx - 40 : wx + ww + 40;
    double dir = side == 0 ? 1 : -1;
    cairo_move_to(cr, x0, wy - 20);
    cairo_line_to(cr, x0 + dir * 80, wy - 20);
    cairo_curve_to(cr, x0 + dir * 50, wy + 100, x0 + dir * 70, wy + 200, x0 + dir * 35, wy + wh + 40);
    cairo_line_to(cr, x0, wy + wh + 40);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xb8434a));
    cairo_fill(cr);
    // Three fold lines per curtain, stroked at the line width set just below.
    for (int f = 1; f < 4; ++f) {
      cairo_move_to(cr, x0 + dir * f * 14, wy - 20);
      cairo_line_to(cr, x0 + dir * f * 9, wy + wh + 40);
    }
    cairo_set_line_width(cr, 3);
    SetColor(cr, Hex(0x8c2c35), 0.6);
    cairo_stroke(cr);
  }
  SetColor(cr, Hex(0x6b4a32));
  cairo_rectangle(cr, wx - 55, wy - 28, ww + 110, 10);
  cairo_fill(cr);

  // Bookshelf on the right.
  const double bx = 520, by = 110, bw = 220, bh = 320;
  SetColor(cr, Hex(0x7b4f2e));
  cairo_rectangle(cr, bx, by, bw, bh);
  cairo_fill(cr);
  SetColor(cr, Hex(0x4e311c));
  cairo_rectangle(cr, bx + 10, by + 10, bw - 20, bh - 20);
  cairo_fill(cr);
  const uint32_t bookColors[] = {0x9b2d30, 0x2d5f8b, 0x3f7d4a, 0xc99a2e, 0x6b3f7b, 0xd7cfc0, 0x8a4b2a};
  for (int shelf = 0; shelf < 4; ++shelf) {
    // The inner height of 300 is split into four rows of 75: the first board sits at y = 195, the
    // last at 420.
    double shelfBottom = by + 10 + (shelf + 1) * (bh - 20) / 4.0;
    SetColor(cr, Hex(0x7b4f2e));
    cairo_rectangle(cr, bx + 10, shelfBottom - 6, bw - 20, 6);
    cairo_fill(cr);
    double x = bx + 14;
    // Books go left to right until the next would pass the inner edge at x = 726; the loop bound
    // of 716 only stops the search earlier.
    while (x < bx + bw - 24) {
      double w = rnd.Uniform(9, 18);
      double h = rnd.Uniform(48, 68);
      if (x + w > bx + bw - 14) break;
      SetColor(cr, Hex(bookColors[rnd.Next() % 7]));
      cairo_rectangle(cr, x, shelfBottom - 6 - h, w, h);
      cairo_fill(cr);
      SetColor(cr, Hex(0xf0e0b0), 0.6);
      cairo_rectangle(cr, x + 2, shelfBottom - 6 - h + 8, w - 4, 3);
      cairo_fill(cr);
      x += w + rnd.Uniform(0.5, 2.5);
    }
  }

  // Rug and a small table with a lamp.
  cairo_save(cr);
  // The unit circle is scaled into a 520 x 110 ellipse; restoring before the stroke keeps the
  // 6-pixel rim from being scaled too.
  cairo_translate(cr, 360, 520);
  cairo_scale(cr, 260, 55);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  SetColor(cr, Hex(0x3f5e8c));
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 6);
  SetColor(cr, Hex(0xe0c070));
  cairo_stroke(cr);

  SetColor(cr, Hex(0x5e3a20));
  cairo_rectangle(cr, 395, 330, 130, 14);
  cairo_fill(cr);
  cairo_rectangle(cr, 405, 344, 10, 110);
  cairo_rectangle(cr, 505, 344, 10, 110);
  cairo_fill(cr);
  SetColor(cr, Hex(0x3a3a3a));
  cairo_rectangle(cr, 455, 290, 8, 40);
  cairo_fill(cr);
  // The glow comes before the shade, so the shade is painted over its bright centre.
  Glow(cr, 459, 270, 170, Hex(0xffd27a), 0.55);
  cairo_move_to(cr, 430, 290);
  cairo_line_to(cr, 488, 290);
  cairo_line_to(cr, 474, 250);
  cairo_line_to(cr, 444, 250);
  cairo_close_path(cr);
  SetColor(cr, Hex(0xf4e2b0));
  cairo_fill(cr);

  // Evening light falling through the window onto the floor.
  cairo_move_to(cr, wx, wy + wh);
  // The beam widens from the window sill to the picture's bottom edge, shifted to the right.
  cairo_line_to(cr, wx + ww, wy + wh);
  cairo_line_to(cr, wx + ww + 160, kH);
  cairo_line_to(cr, wx + 60, kH);
  cairo_close_path(cr);
  SetColor(cr, Hex(0xfff0c0), 0.12);
  cairo_fill(cr);
  // Very faint dabs over the wall only, ending above the skirting board.
  Dabs(cr, rnd, 0, 0, kW, floorY - 20, 120, Hex(0xfff6e0), 0.06, 30);
}

// The lambda runs once during static initialisation; its bool result only gives it a variable to
// initialise. Both backgrounds are opaque.
const bool registered = [] {
  Register({"bg/hills", kW, kH, false, DrawHills});
  Register({"bg/room", kW, kH, false, DrawRoom});
  return true;
}();

}  // namespace
}  // namespace tessel::art
