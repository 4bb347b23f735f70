// The key menu ("SYS\鍵メニュー" and "DATA\鍵メニュー.mbf"): a night room with six key cards in two
// columns (held: the character's coloured key and name; not held: a dim outline and "？？？"), a
// gate between them whose six gems light one after another in a two-second loop once the keys open
// it, and the button of the final story below it.
#include <cmath>
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr const char* kFont = "IPAGothic";
constexpr int kW = 800, kH = 600;
constexpr int kCardW = 180, kCardH = 120;
constexpr int kGate = 240;  // the gate's square, centred at (400, 270)
constexpr int kFrames = 12;

struct KeyLook {
  const char* item;
  const char* name;
  uint32_t colour;
};

// In the order of the menu's items (the character keys' flags).
constexpr KeyLook kKeys[6] = {{"velka", "ヴェルカ", 0xe05a4a}, {"oruno", "オルノ", 0xf0a030},
                              {"tesmi", "テスミ", 0xe8d850},   {"kardel", "カーデル", 0x58c070},
                              {"pirune", "ピルネ", 0x4aa8e8},  {"zanoa", "ザノア", 0xa070e0}};

void Background(cairo_t* cr) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kH);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.06, 0.05, 0.14);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.13, 0.08, 0.20);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  Random rnd(17);
  Dabs(cr, rnd, 0, 0, kW, kH, 260, Hex(0x40306a), 0.18, 18);
  for (int i = 0; i < 70; ++i) {
    const double x = rnd.Uniform(0, kW), y = rnd.Uniform(0, kH), r = rnd.Uniform(0.6, 1.6);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetColor(cr, Hex(0xfff6dc), rnd.Uniform(0.3, 0.8));
    cairo_fill(cr);
  }
  SetColor(cr, Hex(0xf8f2e0));
  CenteredText(cr, "六つの鍵", kFont, 34, true, kW / 2.0, 44);
  SetColor(cr, Hex(0xd8ccb0));
  CenteredText(cr, "右クリック・Escで戻る", kFont, 15, false, kW / 2.0, 580);
}

void KeyCard(cairo_t* cr, const KeyLook& key, Look look) {
  const bool held = look != Look::kDisabled;
  const bool focus = look == Look::kFocus;
  RoundedRect(cr, 2, 2, kCardW - 4, kCardH - 4, 12);
  SetColor(cr, Hex(held ? 0x2a2450 : 0x1c1a26), 0.92);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, focus ? 4 : 2);
  SetColor(cr, focus ? Hex(0xfff0c8) : held ? Hex(key.colour) : Hex(0x4a4858));
  cairo_stroke(cr);
  if (held) Glow(cr, kCardW / 2.0, 48, focus ? 56 : 44, Hex(key.colour), focus ? 0.55 : 0.35);
  KeyPath(cr, kCardW / 2.0 - 4, 48, 1.4, 0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  if (held) {
    SetColor(cr, Mix(Hex(key.colour), Hex(0xffffff), focus ? 0.35 : 0.1));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, Hex(0x201008));
    cairo_stroke(cr);
  } else {
    cairo_set_line_width(cr, 2);
    SetColor(cr, Hex(0x6a6878));
    cairo_stroke(cr);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  SetColor(cr, held ? Hex(0xf8f2e0) : Hex(0xa8a6b8));
  CenteredText(cr, held ? key.name : "？？？", kFont, 22, held, kCardW / 2.0, 96);
}

// Under the gate's animation: the dark round window the gate stands in.
void GateUnder(cairo_t* cr) {
  const double c = kGate / 2.0;
  cairo_arc(cr, c, c, c - 4, 0, 2 * M_PI);
  cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 10, c, c, c);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.22, 0.16, 0.36);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.05, 0.04, 0.10);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 3);
  SetColor(cr, Hex(0xe8d6a8), 0.8);
  cairo_stroke(cr);
}

// One frame of the open gate: a hexagonal door whose light swells and ebbs over the loop, with the
// six gems at its corners lighting one after another and a ring of light turning around it.
void GateFrame(cairo_t* cr, int frame) {
  const double c = kGate / 2.0;
  const double t = static_cast<double>(frame) / kFrames;
  const double swell = 0.5 + 0.5 * std::sin(t * 2 * M_PI);
  Glow(cr, c, c, 70 + 20 * swell, Hex(0xfff2c0), 0.45 + 0.35 * swell);
  Hexagon(cr, c, c, 64, M_PI / 6);
  SetColor(cr, Hex(0xfff6dc), 0.25 + 0.3 * swell);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 3);
  SetColor(cr, Hex(0xffe8a0));
  cairo_stroke(cr);
  for (int i = 0; i < 6; ++i) {
    const double a = M_PI / 6 + M_PI / 3 * i - M_PI / 2;
    const double x = c + 64 * std::cos(a), y = c + 64 * std::sin(a);
    const int lit = frame / 2;  // two frames per gem
    const double level = i == lit ? 1.0 : i < lit ? 0.65 : 0.35;
    Glow(cr, x, y, 16 * level + 4, Hex(kKeys[i].colour), level);
    cairo_arc(cr, x, y, 7, 0, 2 * M_PI);
    SetColor(cr, Mix(Hex(kKeys[i].colour), Hex(0xffffff), level * 0.4));
    cairo_fill(cr);
  }
  // The turning ring: an arc of light a twelfth of a turn further each frame.
  const double start = t * 2 * M_PI - M_PI / 2;
  cairo_set_line_width(cr, 4);
  cairo_arc(cr, c, c, 100, start, start + M_PI / 2);
  SetColor(cr, Hex(0xfff2c0), 0.8);
  cairo_stroke(cr);
  KeyPath(cr, c - 2, c, 1.3, 0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  SetColor(cr, Hex(0xffe08a), 0.6 + 0.4 * swell);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

const bool registered = [] {
  Register({"keymenu/screen", kW, kH, false, Background});
  for (const KeyLook& key : kKeys) {
    for (const auto& [letter, look] :
         {std::pair{"N", Look::kNormal}, std::pair{"F", Look::kFocus}, std::pair{"D", Look::kDisabled}}) {
      Register({std::string("keymenu/") + letter + "_" + key.item, kCardW, kCardH, true,
                [&key, card_look = look](cairo_t* cr) { KeyCard(cr, key, card_look); }});
    }
  }
  RegisterMenuButton("keymenu", "dream", "夢の窓へ", "NFD", 240, 48, ButtonShape{22, 12, false});
  Register({"keymenu/gate_under", kGate, kGate, true, GateUnder});
  for (int i = 0; i < kFrames; ++i) {
    Register({"keymenu/gate_" + std::to_string(i), kGate, kGate, true, [i](cairo_t* cr) { GateFrame(cr, i); }});
  }
  return true;
}();

}  // namespace
}  // namespace tessel::art
