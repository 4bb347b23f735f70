// The point overlay's two key emblems ("DATA\umberkey.mbf", "DATA\amberkey.mbf"): a hexagonal frame
// (part 0, drawn on top), twelve frames of a key that turns and flashes when its count changes (parts
// 1 to 12, the last one its resting look) and the counts 1 to 9 on a badge at the lower right (parts
// 13 to 21). Umber is earthen brown, amber honey gold.
#include <cmath>
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr const char* kFont = "IPAGothic";
constexpr int kSize = 100;
constexpr double kCentre = 46;
constexpr double kRadius = 40;
constexpr int kFrames = 12;
constexpr int kCounts = 9;

struct EmblemLook {
  const char* group;
  uint32_t light, dark;
};

constexpr EmblemLook kLooks[2] = {{"umberkey", 0xc8946a, 0x5a3a22}, {"amberkey", 0xffc850, 0x9a5a10}};

void Frame(cairo_t* cr, const EmblemLook& look) {
  Hexagon(cr, kCentre, kCentre, kRadius, M_PI / 6);
  cairo_set_line_width(cr, 4);
  SetColor(cr, Hex(0x1a1020), 0.9);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 2);
  SetColor(cr, Hex(look.light));
  cairo_stroke(cr);
}

// The key inside the frame: a frame of its turn (a full turn over the twelve frames, so that the last
// one is the key at rest) with a flash that fades as it turns.
void KeyFrame(cairo_t* cr, const EmblemLook& look, int frame) {
  const double t = static_cast<double>(frame + 1) / kFrames;  // 1 at rest
  Hexagon(cr, kCentre, kCentre, kRadius - 2, M_PI / 6);
  SetColor(cr, Hex(0x181026), 0.85);
  cairo_fill(cr);
  Glow(cr, kCentre, kCentre, 34, Hex(look.light), 0.25 + 0.6 * (1 - t));
  KeyPath(cr, kCentre, kCentre, 0.68, -M_PI / 4 + 2 * M_PI * t);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_pattern_t* p = cairo_pattern_create_linear(kCentre - 30, kCentre - 30, kCentre + 30, kCentre + 30);
  const Rgb light = Mix(Hex(look.light), Hex(0xffffff), 0.5 * (1 - t)), dark = Hex(look.dark);
  cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 1);
  SetColor(cr, Hex(0x201008));
  cairo_stroke(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// The count n on a dark badge with a light rim, clear of the frame's edge.
void Count(cairo_t* cr, const EmblemLook& look, int n) {
  const double x = 82, y = 84;
  cairo_arc(cr, x, y, 14, 0, 2 * M_PI);
  SetColor(cr, Hex(0x140c18));
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  SetColor(cr, Hex(look.light));
  cairo_stroke(cr);
  SetColor(cr, Hex(0xffffff));
  CenteredText(cr, std::to_string(n), kFont, 20, true, x, y);
}

const bool registered = [] {
  for (const EmblemLook& look : kLooks) {
    const std::string group = look.group;
    Register({group + "/frame", kSize, kSize, true, [&look](cairo_t* cr) { Frame(cr, look); }});
    for (int i = 0; i < kFrames; ++i) {
      Register({group + "/key_" + std::to_string(i), kSize, kSize, true,
                [&look, i](cairo_t* cr) { KeyFrame(cr, look, i); }});
    }
    for (int n = 1; n <= kCounts; ++n) {
      Register(
          {group + "/count_" + std::to_string(n), kSize, kSize, true, [&look, n](cairo_t* cr) { Count(cr, look, n); }});
    }
  }
  return true;
}();

}  // namespace
}  // namespace tessel::art
