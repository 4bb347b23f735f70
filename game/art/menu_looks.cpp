// The look shared by the game's menus (window menu, system menu, dialogs, album): buttons in their
// four looks and the panels behind them. Every label is drawn in a colour that stands out from its
// plate by at least 4.5:1 in relative luminance (tests/game/menu_sets_test.cpp measures it).
#include <cmath>

#include "art.h"

namespace tessel::art {
namespace {

constexpr const char* kFont = "IPAGothic";
constexpr uint32_t kCream = 0xe8d6a8;  // the frames of panels and windows
constexpr uint32_t kPanelText = 0xf8f2e0;

// One entry per Look: `top` and `bottom` are the plate gradient's stops at y 0 and y h, and both
// take `alpha`; `frame` strokes the plate outline and `text` colours the label.
struct LookColours {
  uint32_t top, bottom;  // plate gradient
  double alpha;          // plate opacity
  uint32_t frame;
  uint32_t text;
};

// Only kFocus, kSelected and kDisabled have their own colours. kNormal breaks out of the switch,
// so it shares the final return with any value the switch does not match.
LookColours ColoursOf(Look look) {
  switch (look) {
    case Look::kFocus:
      return {0xfff0c8, 0xf0c070, 0.96, 0xfff6dc, 0x3a2008};
    case Look::kSelected:
      return {0x7a3c14, 0x5a2a0c, 0.96, 0xffd870, 0xffeeb0};
    case Look::kDisabled:
      return {0x2e2c3c, 0x26242f, 0.94, 0x6a6878, 0xb0aec0};
    case Look::kNormal:
      break;
  }
  return {0x463f78, 0x2a2450, 0.94, kCream, kPanelText};
}

// Builds the plate outline and leaves it as the current path without filling it. The plain plate
// is inset 1.5 px so that MenuButton's 2 px stroke, which spans 0.5 to 2.5, stays inside the
// picture. A tab instead starts at the bottom left (1.5, h), rounds only the two top corners and
// runs its bottom edge along y = h. Half of that edge's stroke therefore falls outside the
// picture. For example, with w 88, h 52 and radius 8, the arcs are centred at (9.5, 9.5) and
// (78.5, 9.5).
void PlatePath(cairo_t* cr, double w, double h, const ButtonShape& shape) {
  if (!shape.tab) {
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, shape.radius);
    return;
  }
  const double r = shape.radius, x0 = 1.5, y0 = 1.5, x1 = w - 1.5, y1 = h;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x0, y1);
  cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
  cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
  cairo_line_to(cr, x1, y1);
  cairo_close_path(cr);
}

}  // namespace

// The plate path is built once. It is filled with `cairo_fill_preserve` and then stroked, so the
// fill and the frame share one outline. The frame comes second so that it lies on top of the fill.
void MenuButton(cairo_t* cr, double w, double h, const std::string& label, Look look, const ButtonShape& shape) {
  const LookColours c = ColoursOf(look);
  PlatePath(cr, w, h, shape);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgb top = Hex(c.top), bottom = Hex(c.bottom);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, c.alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, c.alpha);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  // Cairo keeps its own reference to the source pattern, so the pattern can be destroyed here,
  // right after it is set.
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 2);
  SetColor(cr, Hex(c.frame), 0.9);
  cairo_stroke(cr);
  // Example for a 110x38 button: the bar is 66 x 3 at (22, 32).
  if (look == Look::kSelected) {
    // The lamp of a checked toggle: a lit bar along the foot of the plate.
    RoundedRect(cr, w * 0.2, h - 6, w * 0.6, 3, 1.5);
    SetColor(cr, Hex(0xffe060));
    cairo_fill(cr);
  }
  SetColor(cr, Hex(c.text));
  // A selected label sits 2 px higher, clearing the bar. For h 38 it is drawn at y 17 instead of
  // 19. The flag passed to CenteredText is true only for the focus and selected looks.
  const double text_y = look == Look::kSelected ? h / 2 - 2 : h / 2;
  CenteredText(cr, label, kFont, shape.text_size, look == Look::kFocus || look == Look::kSelected, w / 2, text_y);
}

// Registers one picture per character of `letters`, named group/letter_item. F, S and D choose
// their looks, and any other character, such as N, gives the normal look. For example,
// ("savepanel", "save", "NFSD") yields savepanel/N_save, F_save, S_save and D_save. An empty
// `letters` string registers nothing.
void RegisterMenuButton(const std::string& group, const std::string& item, const std::string& label,
                        const std::string& letters, int w, int h, const ButtonShape& shape) {
  for (char letter : letters) {
    const Look look = letter == 'F'   ? Look::kFocus
                      : letter == 'S' ? Look::kSelected
                      : letter == 'D' ? Look::kDisabled
                                      : Look::kNormal;
    // `[=]` copies `label`, `shape`, `w`, `h` and `look` into the closure, so it can still draw
    // after this call's arguments are gone.
    Register({group + "/" + letter + "_" + item, w, h, true,
              [=](cairo_t* cr) { MenuButton(cr, w, h, label, look, shape); }});
  }
}

// `alpha` applies only to the gradient fill; the frames and heading are drawn at their own
// opacities.
void MenuPanel(cairo_t* cr, double w, double h, const std::string& heading, double alpha) {
  RoundedRect(cr, 2, 2, w - 4, h - 4, 16);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgb top = Hex(0x3a3258), bottom = Hex(0x1a1630);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  // The clip keeps the dabs inside the rounded panel. The restore drops the clip again before the
  // frames are drawn.
  cairo_save(cr);
  cairo_clip(cr);
  // The fixed seed gives the same dab pattern on every draw. The count scales with area: a 440x340
  // panel gets 149600 / 2500 = 59 dabs.
  Random rnd(77);
  Dabs(cr, rnd, 0, 0, w, h, static_cast<int>(w * h / 2500), Hex(0x8070b0), 0.08, 30);
  cairo_restore(cr);
  RoundedRect(cr, 6, 6, w - 12, h - 12, 14);
  cairo_set_line_width(cr, 3);
  SetColor(cr, Hex(kCream), 0.9);
  cairo_stroke(cr);
  RoundedRect(cr, 11, 11, w - 22, h - 22, 10);
  cairo_set_line_width(cr, 1);
  SetColor(cr, Hex(kCream), 0.45);
  cairo_stroke(cr);
  // An empty heading draws nothing. Otherwise the heading sits at y 36, inside both frames.
  if (!heading.empty()) {
    SetColor(cr, Hex(kPanelText));
    CenteredText(cr, heading, kFont, 24, true, w / 2, 36);
  }
}

void PanelText(cairo_t* cr, const std::string& text, double size, double cx, double cy) {
  SetColor(cr, Hex(kPanelText));
  CenteredText(cr, text, kFont, size, false, cx, cy);
}

}  // namespace tessel::art
