// Drawing registry of the sample game's art program: each picture group registers named drawing
// functions, each of which draws one PNG of a fixed size; shared painting helpers.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessel::art {

// One picture the program draws: `name` is its path below the output folder without ".png".
struct Drawing {
  std::string name;
  int width = 0;
  int height = 0;
  bool alpha = false;  // drawn with an alpha channel (32-bit picture), otherwise opaque
  std::function<void(cairo_t*)> draw;
};

// Adds a drawing; names must be unique. Called from static initialisers of the group files.
void Register(Drawing drawing);
const std::vector<Drawing>& Drawings();

// Deterministic pseudo-random numbers, so that the art is the same on every build.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() % 1000000) / 1000000.0; }

 private:
  uint32_t state_;
};

struct Rgb {
  double r, g, b;
};
// 0xRRGGBB.
Rgb Hex(uint32_t rgb);
void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);
Rgb Mix(Rgb a, Rgb b, double t);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A regular hexagon's path around (cx, cy) with corners at distance r, the first at angle
// `rotation` (radians; 0 puts corners left and right, pi/6 on top and bottom).
void Hexagon(cairo_t* cr, double cx, double cy, double r, double rotation);
// Soft round blob of colour fading to transparent at `radius`.
void Glow(cairo_t* cr, double x, double y, double radius, Rgb c, double alpha);
// A fluffy cloud made of overlapping circles.
void Cloud(cairo_t* cr, Random& rnd, double x, double y, double width, Rgb c, double alpha);
// Loose painterly dabs over a rectangle, to break up flat fills.
void Dabs(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int count, Rgb c, double alpha,
          double size);
// The path of a key lying along the x axis around (cx, cy), turned by `rotation` (radians) and
// scaled by `scale` (1: 66 pixels long): a round bow with a hole (fill it even-odd), a shaft and two
// teeth.
void KeyPath(cairo_t* cr, double cx, double cy, double scale, double rotation);
// Text centred on (cx, cy) with the toy text API; `family` e.g. "IPAGothic". UTF-8 text.
void CenteredText(cairo_t* cr, const std::string& text, const char* family, double size, bool bold, double cx,
                  double cy);

// ---- The game's menus (menu_looks.cpp): one look for every menu button and panel.

// A button's looks, one per picture a menu item can show: normal (N_), focused (F_), selected or
// checked (S_, marked by a lit bar along its foot) and disabled (D_).
enum class Look { kNormal, kFocus, kSelected, kDisabled };

struct ButtonShape {
  double text_size = 20;  // pixels
  double radius = 10;     // corner radius
  bool tab = false;       // square bottom corners: a tab standing on the edge below it
};

// A menu button of w x h: a plate in the look's colours with a thin frame and `label` centred on
// it; the pixels around the plate are transparent.
void MenuButton(cairo_t* cr, double w, double h, const std::string& label, Look look, const ButtonShape& shape);
// Registers the pictures "GROUP/L_ITEM" of one menu item, of w x h, one per look letter in
// `letters` (N, F, S, D: normal, focus, selected, disabled).
void RegisterMenuButton(const std::string& group, const std::string& item, const std::string& label,
                        const std::string& letters, int w, int h, const ButtonShape& shape);
// A menu's panel of w x h, dark with painterly dabs and a light double frame, at `alpha` (below 1
// the scene shows through); `heading`, when not empty, is written across its top.
void MenuPanel(cairo_t* cr, double w, double h, const std::string& heading, double alpha);
// A light line of text for a panel, centred on (cx, cy).
void PanelText(cairo_t* cr, const std::string& text, double size, double cx, double cy);

}  // namespace tessel::art
