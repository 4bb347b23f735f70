// Registry and shared painting helpers of the art program.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "art.h"

namespace tessel::art {

namespace {
// The list lives in a function-local static, so it is built on first use, whichever group file's
// static initialiser calls Register first.
std::vector<Drawing>& Store() {
  static std::vector<Drawing> drawings;
  return drawings;
}
}  // namespace

// Every earlier drawing is checked, so a repeated name stops the program with a message instead of
// letting two pictures write the same file.
void Register(Drawing drawing) {
  for (const auto& d : Store()) {
    if (d.name == drawing.name) {
      std::fprintf(stderr, "tessel-game-art: picture %s registered twice\n", drawing.name.c_str());
      std::abort();
    }
  }
  Store().push_back(std::move(drawing));
}

const std::vector<Drawing>& Drawings() { return Store(); }

// The three bytes are taken from high to low: for example 0xFF8000 gives red 1.0, green 128/255 ≈
// 0.502 and blue 0.
Rgb Hex(uint32_t rgb) { return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0}; }

void SetColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // The radius is capped at half the shorter side: a 40 x 20 rectangle with radius 30 uses 10, so
  // its ends become half circles. The new sub-path keeps the outline from being joined to an
  // earlier current point.
  double r = std::fmin(radius, std::fmin(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void Hexagon(cairo_t* cr, double cx, double cy, double r, double rotation) {
  for (int i = 0; i < 6; ++i) {
    const double a = M_PI / 3 * i + rotation;
    if (i == 0) {
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    } else {
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
  }
  cairo_close_path(cr);
}

void Glow(cairo_t* cr, double x, double y, double radius, Rgb c, double alpha) {
  // Alpha is full at the centre, 45% of it at 0.4 of the radius and zero at the edge: alpha 0.85
  // gives about 0.38 at the middle stop. The pattern stays the source after the fill, so later
  // drawing must set its own colour.
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 0.4, c.r, c.g, c.b, alpha * 0.45);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void Cloud(cairo_t* cr, Random& rnd, double x, double y, double width, Rgb c, double alpha) {
  // Flat underside, puffs on top; drawn as one path so overlaps do not darken.
  cairo_new_path(cr);
  // Five to eight puffs. This call and one Uniform per puff advance `rnd`, so later draws from the
  // same generator depend on the cloud.
  int puffs = 5 + static_cast<int>(rnd.Next() % 4);
  for (int i = 0; i < puffs; ++i) {
    double t = (i + 0.5) / puffs;
    double px = x + t * width;
    // sin(t*pi) makes the middle puffs largest: about 0.22 of the width at the centre and about
    // 0.14 to 0.15 at the ends, each varied by up to 20%.
    double r = width * (0.12 + 0.1 * std::sin(t * M_PI)) * rnd.Uniform(0.8, 1.2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, px, y - r * 0.5, r, 0, 2 * M_PI);
  }
  cairo_rectangle(cr, x + width * 0.05, y - width * 0.08, width * 0.9, width * 0.1);
  // The winding rule fills the union of puffs and base at once; the rule stays set on the context
  // after return.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  SetColor(cr, c, alpha);
  cairo_fill(cr);
}

void Dabs(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int count, Rgb c, double alpha,
          double size) {
  for (int i = 0; i < count; ++i) {
    double px = rnd.Uniform(x, x + w);
    double py = rnd.Uniform(y, y + h);
    // Each dab is an ellipse 0.6 to 1.4 times `size` across and 0.3 to 0.7 as tall as wide, tilted
    // by up to 0.4 radians.
    double rx = size * rnd.Uniform(0.6, 1.4);
    double ry = rx * rnd.Uniform(0.3, 0.7);
    cairo_save(cr);
    cairo_translate(cr, px, py);
    cairo_rotate(cr, rnd.Uniform(-0.4, 0.4));
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, c, alpha * rnd.Uniform(0.5, 1.0));
    cairo_fill(cr);
  }
}

void CenteredText(cairo_t* cr, const std::string& text, const char* family, double size, bool bold, double cx,
                  double cy) {
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  // The ink box is centred, not the baseline: the bearings move the origin so the glyphs' bounding
  // box straddles (cx, cy).
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_show_text(cr, text.c_str());
}

void KeyPath(cairo_t* cr, double cx, double cy, double scale, double rotation) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, rotation);
  cairo_scale(cr, scale, scale);
  cairo_new_sub_path(cr);
  cairo_arc(cr, -20, 0, 13, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  // The hole runs the opposite way to the bow, so it stays empty under either fill rule; the shaft
  // begins at x = -8, clear of the hole's right edge at -14.
  cairo_arc_negative(cr, -20, 0, 6, 2 * M_PI, 0);
  cairo_rectangle(cr, -8, -3.5, 40, 7);
  cairo_rectangle(cr, 20, 3.5, 5, 8);
  cairo_rectangle(cr, 28, 3.5, 4, 6);
  // Only the path is built; restoring undoes the turn and scale, and the caller fills it.
  cairo_restore(cr);
}

}  // namespace tessel::art
