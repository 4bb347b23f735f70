// Pictures of the picture scene: backgrounds with bold structure (so that wipes, zooms and rule
// masks read clearly), a panorama wider than the screen for scrolling, event pictures for the upper
// slots, rule masks for the top slot, overlay cells and picture-set parts, and the frames of a
// frame animation (flat colours without antialiasing: the frame-animation writer takes at most
// 255 colours).
#include <algorithm>
#include <cmath>
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kW = 800;
constexpr int kH = 600;
constexpr int kPanoramaW = 1400;
constexpr int kSparkleFrames = 4;
constexpr int kRingFrames = 6;
constexpr int kShardFrames = 8;

// The colours of the glass in every picture of the scene.
constexpr uint32_t kGlass[] = {0xd8434f, 0xf2a93b, 0xf4dd5a, 0x5fb35a, 0x3f8fd0, 0x6a5acd, 0xc45ab3};
constexpr int kGlassCount = sizeof(kGlass) / sizeof(kGlass[0]);

void Gradient(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb from, Rgb to) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, from.r, from.g, from.b);
  cairo_pattern_add_color_stop_rgb(p, 1, to.r, to.g, to.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

// Fills the current path with a linear gradient from (0, 0) to (x1, y1) and outlines it.
void FillOutlined(cairo_t* cr, double x1, double y1, Rgb from, Rgb to, double line_width, Rgb outline) {
  Gradient(cr, 0, 0, x1, y1, from, to);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, line_width);
  SetColor(cr, outline);
  cairo_stroke(cr);
}

// Paints an opaque grey picture of the drawing's size: shade(x, y) from 0 (black) to 1 (white).
template <typename Shade>
void PaintGrey(cairo_t* cr, Shade shade) {
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = static_cast<uint32_t>(std::clamp(shade(x, y), 0.0, 1.0) * 255);
      row[x] = 0xff000000u | (v << 16) | (v << 8) | v;
    }
  }
  cairo_surface_mark_dirty(target);
}

// A window of coloured panes in lead lines: cols x rows panes in (x, y, w, h), arched at the top.
void StainedWindow(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int cols, int rows) {
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, x + w / 2, y + w / 2, w / 2, M_PI, 2 * M_PI);
  cairo_line_to(cr, x + w, y + h);
  cairo_line_to(cr, x, y + h);
  cairo_close_path(cr);
  cairo_clip_preserve(cr);
  SetColor(cr, Hex(0x2b2230));
  cairo_fill(cr);
  const double pw = w / cols, ph = h / rows;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      SetColor(cr, Mix(Hex(kGlass[rnd.Next() % kGlassCount]), Hex(0xffffff), rnd.Uniform(0, 0.3)), 0.95);
      cairo_rectangle(cr, x + c * pw + 2, y + r * ph + 2, pw - 4, ph - 4);
      cairo_fill(cr);
    }
  }
  Glow(cr, x + w * 0.3, y + h * 0.3, w * 0.6, Hex(0xffffff), 0.35);
  cairo_restore(cr);
}

// The workshop by day: plank wall, a tall stained-glass window, shelves of bottles, a workbench.
void DrawWorkshop(cairo_t* cr) {
  Random rnd(21);
  SetColor(cr, Hex(0x8a5a3a));
  cairo_paint(cr);
  for (int x = 0; x < kW; x += 40) {
    SetColor(cr, Mix(Hex(0x9c6a46), Hex(0x6e4329), rnd.Uniform(0, 1)));
    cairo_rectangle(cr, x, 0, 38, kH);
    cairo_fill(cr);
  }
  StainedWindow(cr, rnd, 300, 40, 200, 330, 5, 8);
  // Shelves with bottles on both sides.
  for (int side = 0; side < 2; ++side) {
    const double x0 = side == 0 ? 30 : 540;
    for (int s = 0; s < 3; ++s) {
      const double y = 130 + s * 90;
      SetColor(cr, Hex(0x4a2c18));
      cairo_rectangle(cr, x0, y, 230, 10);
      cairo_fill(cr);
      for (int b = 0; b < 6; ++b) {
        const double bh = rnd.Uniform(30, 60);
        SetColor(cr, Hex(kGlass[rnd.Next() % kGlassCount]), 0.85);
        RoundedRect(cr, x0 + 10 + b * 36, y - bh, 24, bh, 6);
        cairo_fill(cr);
      }
    }
  }
  // The workbench with glass pieces.
  SetColor(cr, Hex(0x5c3820));
  cairo_rectangle(cr, 0, 430, kW, 170);
  cairo_fill(cr);
  SetColor(cr, Hex(0x7a4c2c));
  cairo_rectangle(cr, 0, 430, kW, 16);
  cairo_fill(cr);
  for (int i = 0; i < 40; ++i) {
    const double cx = rnd.Uniform(20, 780), cy = rnd.Uniform(460, 580), r = rnd.Uniform(6, 16);
    cairo_move_to(cr, cx, cy - r);
    cairo_line_to(cr, cx + r, cy + rnd.Uniform(-r, r) * 0.3);
    cairo_line_to(cr, cx - r * 0.3, cy + r);
    cairo_close_path(cr);
    SetColor(cr, Hex(kGlass[rnd.Next() % kGlassCount]), 0.9);
    cairo_fill(cr);
  }
}

// The town at night: stars, a moon, roofs with lit windows and a church with a round window.
void DrawNight(cairo_t* cr) {
  Random rnd(33);
  Gradient(cr, 0, 0, 0, kH, Hex(0x0b1030), Hex(0x3a2f5c));
  cairo_paint(cr);
  for (int i = 0; i < 160; ++i) {
    SetColor(cr, Hex(0xfff8e0), rnd.Uniform(0.4, 1.0));
    cairo_arc(cr, rnd.Uniform(0, kW), rnd.Uniform(0, 330), rnd.Uniform(0.6, 1.8), 0, 2 * M_PI);
    cairo_fill(cr);
  }
  Glow(cr, 140, 110, 90, Hex(0xfff1c0), 0.5);
  SetColor(cr, Hex(0xfff4d6));
  cairo_arc(cr, 140, 110, 38, 0, 2 * M_PI);
  cairo_fill(cr);
  SetColor(cr, Hex(0x0b1030));
  cairo_arc(cr, 156, 100, 34, 0, 2 * M_PI);
  cairo_fill(cr);
  // Houses: dark blocks with gable roofs and a grid of lit windows.
  double x = -20;
  while (x < kW) {
    const double w = rnd.Uniform(70, 130), h = rnd.Uniform(140, 260), top = kH - h;
    SetColor(cr, Mix(Hex(0x1c1830), Hex(0x2c2440), rnd.Uniform(0, 1)));
    cairo_move_to(cr, x, kH);
    cairo_line_to(cr, x, top);
    cairo_line_to(cr, x + w / 2, top - w * 0.4);
    cairo_line_to(cr, x + w, top);
    cairo_line_to(cr, x + w, kH);
    cairo_close_path(cr);
    cairo_fill(cr);
    for (double wy = top + 20; wy < kH - 30; wy += 36) {
      for (double wx = x + 12; wx < x + w - 20; wx += 28) {
        if (rnd.Next() % 3 == 0) continue;
        SetColor(cr, Hex(0xffd36b), 0.9);
        cairo_rectangle(cr, wx, wy, 14, 18);
        cairo_fill(cr);
      }
    }
    x += w + 6;
  }
  // The church tower with a round window of coloured glass.
  SetColor(cr, Hex(0x231d38));
  cairo_rectangle(cr, 560, 200, 120, 400);
  cairo_fill(cr);
  cairo_move_to(cr, 550, 200);
  cairo_line_to(cr, 620, 90);
  cairo_line_to(cr, 690, 200);
  cairo_close_path(cr);
  cairo_fill(cr);
  for (int i = 0; i < 8; ++i) {
    cairo_move_to(cr, 620, 270);
    cairo_arc(cr, 620, 270, 44, i * M_PI / 4, (i + 1) * M_PI / 4);
    cairo_close_path(cr);
    SetColor(cr, Hex(kGlass[i % kGlassCount]), 0.95);
    cairo_fill(cr);
  }
  Glow(cr, 620, 270, 80, Hex(0xffe6a0), 0.35);
}

// A long shore at dusk, wider than the screen: the workshop on the left, a line of glass lanterns
// along the quay and a lighthouse at the far right end.
void DrawPanorama(cairo_t* cr) {
  Random rnd(45);
  Gradient(cr, 0, 0, 0, 380, Hex(0x3b3a7a), Hex(0xf59a6a));
  cairo_paint(cr);
  Glow(cr, 900, 360, 260, Hex(0xffd08a), 0.7);
  for (int i = 0; i < 9; ++i) {
    Cloud(cr, rnd, rnd.Uniform(-50, kPanoramaW), rnd.Uniform(60, 240), rnd.Uniform(120, 260), Hex(0xffc9b0),
          rnd.Uniform(0.3, 0.6));
  }
  // Sea with bands of light.
  Gradient(cr, 0, 380, 0, kH, Hex(0x4a5a9a), Hex(0x1c2450));
  cairo_rectangle(cr, 0, 380, kPanoramaW, 220);
  cairo_fill(cr);
  for (int i = 0; i < 60; ++i) {
    SetColor(cr, Hex(0xffd9a0), rnd.Uniform(0.2, 0.6));
    cairo_rectangle(cr, rnd.Uniform(600, 1200), rnd.Uniform(390, 500), rnd.Uniform(20, 80), 2);
    cairo_fill(cr);
  }
  // The quay.
  SetColor(cr, Hex(0x3a2a2a));
  cairo_rectangle(cr, 0, 500, kPanoramaW, 100);
  cairo_fill(cr);
  // The workshop at the left end.
  SetColor(cr, Hex(0x5a3a2a));
  cairo_rectangle(cr, 40, 300, 240, 200);
  cairo_fill(cr);
  SetColor(cr, Hex(0x7a2e2e));
  cairo_move_to(cr, 20, 300);
  cairo_line_to(cr, 160, 200);
  cairo_line_to(cr, 300, 300);
  cairo_close_path(cr);
  cairo_fill(cr);
  StainedWindow(cr, rnd, 120, 340, 80, 120, 3, 4);
  // Lanterns on posts along the quay.
  for (int i = 0; i < 12; ++i) {
    const double lx = 360 + i * 80;
    SetColor(cr, Hex(0x1c1418));
    cairo_rectangle(cr, lx - 2, 430, 4, 70);
    cairo_fill(cr);
    Glow(cr, lx, 420, 30, Hex(kGlass[i % kGlassCount]), 0.6);
    SetColor(cr, Hex(kGlass[i % kGlassCount]));
    RoundedRect(cr, lx - 10, 405, 20, 28, 5);
    cairo_fill(cr);
  }
  // The lighthouse at the right end.
  SetColor(cr, Hex(0xf0ece0));
  cairo_move_to(cr, 1260, 500);
  cairo_line_to(cr, 1280, 220);
  cairo_line_to(cr, 1320, 220);
  cairo_line_to(cr, 1340, 500);
  cairo_close_path(cr);
  cairo_fill(cr);
  for (int s = 0; s < 3; ++s) {
    SetColor(cr, Hex(0xc0403a));
    cairo_rectangle(cr, 1262 + s * 2, 280 + s * 70, 76 - s * 4, 24);
    cairo_fill(cr);
  }
  Glow(cr, 1300, 205, 120, Hex(0xfff2b0), 0.8);
  SetColor(cr, Hex(0xfff6c8));
  cairo_rectangle(cr, 1284, 192, 32, 28);
  cairo_fill(cr);
}

// A rose window: eight petals of coloured glass around a centre, 320x320 with alpha.
void DrawRose(cairo_t* cr) {
  const double c = 160;
  SetColor(cr, Hex(0x2b2230));
  cairo_arc(cr, c, c, 156, 0, 2 * M_PI);
  cairo_fill(cr);
  for (int ring = 0; ring < 3; ++ring) {
    const double outer = 150 - ring * 45, inner = outer - 40;
    for (int i = 0; i < 16; ++i) {
      const double a0 = i * M_PI / 8 + ring * 0.2, a1 = a0 + M_PI / 8 - 0.04;
      cairo_new_path(cr);
      cairo_arc(cr, c, c, outer, a0, a1);
      cairo_arc_negative(cr, c, c, inner, a1, a0);
      cairo_close_path(cr);
      SetColor(cr, Hex(kGlass[(i + ring * 2) % kGlassCount]));
      cairo_fill(cr);
    }
  }
  SetColor(cr, Hex(0xf4dd5a));
  cairo_arc(cr, c, c, 18, 0, 2 * M_PI);
  cairo_fill(cr);
  Glow(cr, c - 40, c - 40, 120, Hex(0xffffff), 0.3);
}

// A single shard of glass, 120x120 with alpha, for the upper slots.
void DrawShard(cairo_t* cr) {
  cairo_move_to(cr, 60, 6);
  cairo_line_to(cr, 110, 48);
  cairo_line_to(cr, 84, 112);
  cairo_line_to(cr, 18, 96);
  cairo_line_to(cr, 10, 38);
  cairo_close_path(cr);
  FillOutlined(cr, 120, 120, Hex(0x7fd0f0), Hex(0x3f5fd0), 4, Hex(0x1c1830));
  SetColor(cr, Hex(0xffffff), 0.6);
  cairo_move_to(cr, 40, 30);
  cairo_line_to(cr, 62, 22);
  cairo_line_to(cr, 36, 60);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Rule mask: a diagonal sweep from the top left (dark, revealed first) to the bottom right, with a
// wavy front.
void DrawRuleSweep(cairo_t* cr) {
  PaintGrey(cr, [](int x, int y) {
    return (x / static_cast<double>(kW) + y / static_cast<double>(kH)) / 2 + 0.04 * std::sin(y / 23.0);
  });
}

// Rule mask: round tiles that open from their centres, the tiles on the left first.
void DrawRuleTiles(cairo_t* cr) {
  constexpr int kTile = 80;
  PaintGrey(cr, [](int x, int y) {
    const double dx = x % kTile - kTile / 2.0, dy = y % kTile - kTile / 2.0;
    return 0.55 * std::sqrt(dx * dx + dy * dy) / (kTile * 0.71) + 0.45 * x / static_cast<double>(kW);
  });
}

// Overlay cells ("PAnm\Glass.bal"): a twinkle in four frames, 32x32.
void DrawSparkle(cairo_t* cr, int frame) {
  const double s = 0.5 + 0.5 * std::sin(frame * M_PI / (kSparkleFrames - 1));
  Glow(cr, 16, 16, 16, Hex(0xfff0c0), 0.3 + 0.5 * s);
  cairo_save(cr);
  cairo_translate(cr, 16, 16);
  cairo_rotate(cr, frame * M_PI / 8);
  cairo_new_path(cr);
  for (int i = 0; i < 8; ++i) {
    const double r = i % 2 == 0 ? 6 + 8 * s : 2.5;
    cairo_line_to(cr, r * std::cos(i * M_PI / 4), r * std::sin(i * M_PI / 4));
  }
  cairo_close_path(cr);
  cairo_restore(cr);
  SetColor(cr, Hex(0xffffff));
  cairo_fill(cr);
}

// A ring of light that widens and fades, 200x200: the one-shot animation.
void DrawRing(cairo_t* cr, int frame) {
  const double t = (frame + 1.0) / kRingFrames;
  cairo_set_line_width(cr, 10 * (1 - t) + 2);
  for (int i = 0; i < kGlassCount; ++i) {
    cairo_new_path(cr);
    cairo_arc(cr, 100, 100, 90 * t, i * 2 * M_PI / kGlassCount, (i + 1) * 2 * M_PI / kGlassCount);
    SetColor(cr, Hex(kGlass[i]), 1.0 - 0.7 * t);
    cairo_stroke(cr);
  }
}

// A glass vase, 90x140: the still overlay.
void DrawVase(cairo_t* cr) {
  cairo_move_to(cr, 30, 6);
  cairo_line_to(cr, 60, 6);
  cairo_curve_to(cr, 56, 40, 88, 60, 84, 100);
  cairo_curve_to(cr, 82, 130, 64, 134, 45, 134);
  cairo_curve_to(cr, 26, 134, 8, 130, 6, 100);
  cairo_curve_to(cr, 2, 60, 34, 40, 30, 6);
  cairo_close_path(cr);
  FillOutlined(cr, 90, 0, Hex(0x5fb35a), Hex(0x2f6a8a), 3, Hex(0x1c2a20));
  SetColor(cr, Hex(0xffffff), 0.5);
  RoundedRect(cr, 22, 60, 8, 50, 4);
  cairo_fill(cr);
}

// Picture-set parts ("DATA\Glass.mbf"): a panel of coloured glass, and a rainbow band that is
// revealed from left to right.
void DrawPanel(cairo_t* cr) {
  Random rnd(57);
  StainedWindow(cr, rnd, 0, 0, 200, 260, 4, 6);
}

void DrawRainbow(cairo_t* cr) {
  for (int i = 0; i < kGlassCount; ++i) {
    SetColor(cr, Hex(kGlass[i]), 0.85);
    cairo_rectangle(cr, 0, i * 12, 640, 12);
    cairo_fill(cr);
  }
  for (int x = 0; x < 640; x += 40) {
    SetColor(cr, Hex(0x2b2230), 0.8);
    cairo_rectangle(cr, x, 0, 3, 84);
    cairo_fill(cr);
  }
}

// Frames of the frame animation ("DATA\Shards.fan"): a kaleidoscope of shards that gathers and
// turns in the middle of the screen; everything outside it stays transparent.
void DrawKaleidoscope(cairo_t* cr, int frame) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const double t = static_cast<double>(frame) / (kShardFrames - 1);
  const double cx = kW / 2.0, cy = 260;
  const double radius = 60 + 120 * t;
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6 + t * M_PI / 3;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + radius * std::cos(a), cy + radius * std::sin(a));
    cairo_line_to(cr, cx + radius * std::cos(a + M_PI / 7), cy + radius * std::sin(a + M_PI / 7));
    cairo_close_path(cr);
    SetColor(cr, Hex(kGlass[(i + frame) % kGlassCount]));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    SetColor(cr, Hex(0x1c1830));
    cairo_stroke(cr);
  }
  SetColor(cr, Hex(0xfff4d6));
  cairo_arc(cr, cx, cy, 10 + 10 * t, 0, 2 * M_PI);
  cairo_fill(cr);
}

const bool registered = [] {
  Register({"bg/workshop", kW, kH, false, DrawWorkshop});
  Register({"bg/night", kW, kH, false, DrawNight});
  Register({"bg/panorama", kPanoramaW, kH, false, DrawPanorama});
  Register({"event/rose", 320, 320, true, DrawRose});
  Register({"event/shard", 120, 120, true, DrawShard});
  Register({"rule/sweep", kW, kH, false, DrawRuleSweep});
  Register({"rule/tiles", kW, kH, false, DrawRuleTiles});
  for (int i = 0; i < kSparkleFrames; ++i) {
    Register({"panm/sparkle_" + std::to_string(i), 32, 32, true, [i](cairo_t* cr) { DrawSparkle(cr, i); }});
  }
  for (int i = 0; i < kRingFrames; ++i) {
    Register({"panm/ring_" + std::to_string(i), 200, 200, true, [i](cairo_t* cr) { DrawRing(cr, i); }});
  }
  Register({"panm/vase", 90, 140, true, DrawVase});
  Register({"glassset/panel", 200, 260, true, DrawPanel});
  Register({"glassset/rainbow", 640, 84, true, DrawRainbow});
  for (int i = 0; i < kShardFrames; ++i) {
    Register({"fan/shards_" + std::to_string(i), kW, kH, true, [i](cairo_t* cr) { DrawKaleidoscope(cr, i); }});
  }
  return true;
}();

}  // namespace
}  // namespace tessel::art
