// The save/load screen: its main menu ("DATA\セーブ・ロード.mbf": the page tabs, the mode tabs,
// the action and back buttons, and the two headings, each a veil over the whole screen with the
// screen's name on a plate) and the slot rows of its ten page menus ("DATA\ファイルP1.mbf" ..
// "DATA\ファイルPA.mbf"). A row's normal and focus pictures are dark plates that frame the place
// where the runtime draws the slot's thumbnail (160 x 120 at 70, 15) and its texts (the text windows
// "FileT" and "FileM"); the focus picture is also the look of the selected row.
#include <cmath>
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kW = 800;
constexpr int kH = 600;
constexpr int kRowW = 694;
constexpr int kRowH = 138;
constexpr int kThumbX = 70, kThumbY = 15, kThumbW = 160, kThumbH = 120;
constexpr int kTabW = 88, kTabH = 52;
constexpr int kTopButtonW = 110, kTopButtonH = 38;
constexpr const char* kFont = "IPAGothic";

// The heading: the whole screen veiled, so that the scene recedes behind the rows, with the
// screen's name on a solid plate at the top left.
void Heading(cairo_t* cr, const std::string& name, const std::string& hint) {
  SetColor(cr, Hex(0x0e0c1c), 0.78);
  cairo_paint(cr);
  RoundedRect(cr, 6, 5, 182, 40, 8);
  SetColor(cr, Hex(0x2a2450));
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  SetColor(cr, Hex(0xe8d6a8));
  cairo_stroke(cr);
  SetColor(cr, Hex(0xf8f2e0));
  CenteredText(cr, name, kFont, 24, true, 97, 25);
  // The hint between the mode tabs and the action button.
  SetColor(cr, Hex(0xd8d0f0));
  CenteredText(cr, hint, kFont, 12, false, 494, 25);
}

// A slot row: a dark plate with a light frame and a recessed frame around the thumbnail.
void Row(cairo_t* cr, bool focus) {
  const Rgb top = Hex(focus ? 0x4a2812 : 0x231e40), bottom = Hex(focus ? 0x341a0a : 0x16122c);
  RoundedRect(cr, 1.5, 1.5, kRowW - 3, kRowH - 3, 10);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kRowH);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, focus ? 3 : 2);
  SetColor(cr, Hex(focus ? 0xffd870 : 0xe8d6a8), 0.95);
  cairo_stroke(cr);
  // The thumbnail's bed: black, so that an empty slot shows a dark picture, with a frame just
  // outside the thumbnail.
  cairo_rectangle(cr, kThumbX, kThumbY, kThumbW, kThumbH);
  SetColor(cr, Hex(0x08070e));
  cairo_fill(cr);
  cairo_rectangle(cr, kThumbX - 1.5, kThumbY - 1.5, kThumbW + 3, kThumbH + 3);
  cairo_set_line_width(cr, 1.5);
  SetColor(cr, Hex(focus ? 0xffd870 : 0xa898d8));
  cairo_stroke(cr);
  // A marker left of the thumbnail that lights up on the selected row.
  cairo_arc(cr, 36, kRowH / 2.0, focus ? 11 : 8, 0, 2 * M_PI);
  SetColor(cr, Hex(focus ? 0xffd870 : 0x5a5090));
  cairo_fill(cr);
}

void RegisterSavePanel() {
  Register({"savepanel/P_save", kW, kH, true, [](cairo_t* cr) { Heading(cr, "セーブ", "右クリック・Escで戻る"); }});
  Register({"savepanel/P_load", kW, kH, true, [](cairo_t* cr) { Heading(cr, "ロード", "右クリック・Escで戻る"); }});
  ButtonShape tab;
  tab.text_size = 18;
  tab.radius = 8;
  for (int page = 1; page <= 10; ++page) {
    const std::string item = page < 10 ? "P0" + std::to_string(page) : "P10";
    RegisterMenuButton("savepanel", item, std::to_string(page), "NFS", kTabW, kTabH, tab);
  }
  ButtonShape button;
  button.text_size = 18;
  button.radius = 8;
  RegisterMenuButton("savepanel", "save", "セーブ", "NFSD", kTopButtonW, kTopButtonH, button);
  RegisterMenuButton("savepanel", "load", "ロード", "NFSD", kTopButtonW, kTopButtonH, button);
  RegisterMenuButton("savepanel", "action", "決定", "NFD", kTopButtonW, kTopButtonH, button);
  RegisterMenuButton("savepanel", "back", "戻る", "NF", kTopButtonW, kTopButtonH, button);
  Register({"saverow/N_row", kRowW, kRowH, true, [](cairo_t* cr) { Row(cr, false); }});
  Register({"saverow/F_row", kRowW, kRowH, true, [](cairo_t* cr) { Row(cr, true); }});
}

const bool registered = [] {
  RegisterSavePanel();
  return true;
}();

}  // namespace
}  // namespace tessel::art
