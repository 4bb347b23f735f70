// The album, a script menu of the story ("Data\Album.mbf"): a framed panel with its title and one
// button per chapter in the normal, focused and disabled looks.
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kPanelW = 440;
constexpr int kPanelH = 340;
constexpr int kButtonW = 360;
constexpr int kButtonH = 52;

// Paints the whole rectangle with opaque gradient stops, which fits the panel being registered
// without alpha. It uses the same seed 77 and dab colour as MenuPanel, but a fixed count of 60
// dabs and a single frame.
void Panel(cairo_t* cr) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kPanelH);
  const Rgb top = Hex(0x3a3258);
  const Rgb bottom = Hex(0x1a1630);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  Random rnd(77);
  Dabs(cr, rnd, 0, 0, kPanelW, kPanelH, 60, Hex(0x8070b0), 0.08, 30);
  RoundedRect(cr, 6, 6, kPanelW - 12, kPanelH - 12, 14);
  cairo_set_line_width(cr, 3);
  SetColor(cr, Hex(0xe8d6a8), 0.9);
  cairo_stroke(cr);
  SetColor(cr, Hex(0xf4ecd8));
  CenteredText(cr, "アルバム", "IPAGothic", 24, true, kPanelW / 2.0, 34);
}

// This enum sits in the anonymous namespace, so the unqualified `Look` in this file names it, with
// three looks and no selected one.
enum class Look { kNormal, kFocus, kDisabled };

// The fill, frame and text colours are each picked by look. The flag passed to CenteredText is
// true only for focus.
void Button(cairo_t* cr, const char* label, Look look) {
  RoundedRect(cr, 1.5, 1.5, kButtonW - 3, kButtonH - 3, 10);
  const Rgb fill = look == Look::kFocus ? Hex(0xf0d890) : look == Look::kDisabled ? Hex(0x505058) : Hex(0x6a6490);
  SetColor(cr, fill, 0.92);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  SetColor(cr, look == Look::kDisabled ? Hex(0x888890) : Hex(0xe8d6a8), 0.9);
  cairo_stroke(cr);
  SetColor(cr, look == Look::kFocus ? Hex(0x402a10) : look == Look::kDisabled ? Hex(0x9a9aa0) : Hex(0xf4ecd8));
  CenteredText(cr, label, "IPAGothic", 20, look == Look::kFocus, kButtonW / 2.0, kButtonH / 2.0);
}

// `item` becomes the suffix of the picture names, and `label` is the text drawn on the button.
struct Chapter {
  const char* item;  // the scenario file the button stands for
  const char* label;
};

// Each chapter registers three pictures, album/N_, album/F_ and album/D_ followed by `item`; for
// example, "Common" gives album/N_Common. The lambdas capture `label` as a pointer to a string
// literal, which has static storage, so it stays valid.
const bool registered = [] {
  Register({"album/base", kPanelW, kPanelH, false, Panel});
  for (const Chapter& c : {Chapter{"NewGame", "第一話　硝子の欠片"}, Chapter{"Pictures", "工房めぐり"},
                           Chapter{"Sounds", "幕間　工房の音"}, Chapter{"Common", "朝の支度"}}) {
    const std::string item = c.item;
    const char* label = c.label;
    Register({"album/N_" + item, kButtonW, kButtonH, true, [label](cairo_t* cr) { Button(cr, label, Look::kNormal); }});
    Register({"album/F_" + item, kButtonW, kButtonH, true, [label](cairo_t* cr) { Button(cr, label, Look::kFocus); }});
    Register(
        {"album/D_" + item, kButtonW, kButtonH, true, [label](cairo_t* cr) { Button(cr, label, Look::kDisabled); }});
  }
  return true;
}();

}  // namespace
}  // namespace tessel::art
