// Name pictures of the speakers (the picture set "NAMES"): each speaker's name on a small plate,
// drawn at the message window's name box in place of the name written as text.
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kW = 180;
constexpr int kH = 22;

void DrawNamePlate(cairo_t* cr, const std::string& name, Rgb tint) {
  RoundedRect(cr, 1, 1, kW - 2, kH - 2, 9);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kW, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, tint.r, tint.g, tint.b, 0.95);
  cairo_pattern_add_color_stop_rgba(p, 1, tint.r, tint.g, tint.b, 0.0);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // A small glass shard before the name.
  cairo_move_to(cr, 10, 5);
  cairo_line_to(cr, 16, 11);
  cairo_line_to(cr, 10, 17);
  cairo_line_to(cr, 6, 11);
  cairo_close_path(cr);
  SetColor(cr, Hex(0xfff3c8), 0.9);
  cairo_fill(cr);
  SetColor(cr, Hex(0x2a1a30), 0.8);
  CenteredText(cr, name, "IPAGothic", 16, true, 61, 12);
  SetColor(cr, Hex(0xfff8ec));
  CenteredText(cr, name, "IPAGothic", 16, true, 60, 11);
}

const bool registered = [] {
  Register({"names/misaki", kW, kH, true, [](cairo_t* cr) { DrawNamePlate(cr, "美咲", Hex(0xc0507a)); }});
  Register({"names/teacher", kW, kH, true, [](cairo_t* cr) { DrawNamePlate(cr, "先生", Hex(0x4f7a62)); }});
  Register({"names/keeper", kW, kH, true, [](cairo_t* cr) { DrawNamePlate(cr, "灯台守", Hex(0x3f5f8a)); }});
  return true;
}();

}  // namespace
}  // namespace tessel::art
