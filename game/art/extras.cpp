// The extras: the event pictures the gallery collects (with their variants), the screens' pictures
// ("SYS\CG", "SYS\BGM", "SYS\リスト" and the ending list's base), the frame menus' buttons, the
// gallery's thumbnails with their captions and the locked cover.
//
// Layout: a left column (220 px) holds the heading, the switch buttons, the gallery's page tabs and
// the way back to the title; the content lies to its right.
#include <cmath>
#include <string>
#include <vector>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kW = 800;
constexpr int kH = 600;
constexpr int kColumnW = 220;
constexpr int kThumbW = 160;
constexpr int kThumbH = 120;
constexpr int kCaptionH = 30;
constexpr const char* kFont = "IPAGothic";
constexpr uint32_t kGlass[] = {0xd8434f, 0xf2a93b, 0xf4dd5a, 0x5fb35a, 0x3f8fd0, 0x6a5acd, 0xc45ab3};

void Fill(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t from, uint32_t to) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  const Rgb a = Hex(from), b = Hex(to);
  cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

// A shard of glass: an irregular polygon around (cx, cy).
void Shard(cairo_t* cr, Random& rnd, double cx, double cy, double r, Rgb c, double alpha) {
  const int corners = 3 + static_cast<int>(rnd.Next() % 3);
  const double turn = rnd.Uniform(0, 2 * M_PI);
  for (int i = 0; i < corners; ++i) {
    const double a = turn + 2 * M_PI * i / corners + rnd.Uniform(-0.3, 0.3);
    const double d = r * rnd.Uniform(0.6, 1.0);
    if (i == 0) {
      cairo_move_to(cr, cx + d * std::cos(a), cy + d * std::sin(a));
    } else {
      cairo_line_to(cr, cx + d * std::cos(a), cy + d * std::sin(a));
    }
  }
  cairo_close_path(cr);
  SetColor(cr, c, alpha);
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0xffffff), alpha * 0.5);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// ---- event pictures

// Coloured glass on the workbench in the morning light; `lifted` (0 none) is the colour of the
// shard held up to the light in the variants.
void DrawKakera(cairo_t* cr, uint32_t lifted) {
  Fill(cr, 0, 0, 0, kH, 0xfbe7c0, 0xd9a86a);
  // Light from the window, falling across the bench.
  cairo_move_to(cr, 460, 0);
  cairo_line_to(cr, 800, 0);
  cairo_line_to(cr, 560, 600);
  cairo_line_to(cr, 120, 600);
  cairo_close_path(cr);
  SetColor(cr, Hex(0xfff8e0), 0.35);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 380, kW, 220);
  SetColor(cr, Hex(0x8a5a32));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 380, kW, 10);
  SetColor(cr, Hex(0xb07a48));
  cairo_fill(cr);
  Random rnd(41);
  for (int i = 0; i < 70; ++i) {
    Shard(cr, rnd, rnd.Uniform(30, 770), rnd.Uniform(400, 580), rnd.Uniform(10, 26), Hex(kGlass[i % 7]), 0.85);
  }
  if (lifted != 0) {
    Glow(cr, 400, 210, 220, Hex(lifted), 0.8);
    Random big(lifted);
    Shard(cr, big, 400, 210, 90, Hex(lifted), 0.95);
  }
}

// The workshop's lights seen from the hill at night.
void DrawYoru(cairo_t* cr) {
  Fill(cr, 0, 0, 0, kH, 0x0b1030, 0x3a3a78);
  Random rnd(57);
  for (int i = 0; i < 160; ++i) {
    SetColor(cr, Hex(0xfff8e8), rnd.Uniform(0.3, 1.0));
    cairo_arc(cr, rnd.Uniform(0, kW), rnd.Uniform(0, 360), rnd.Uniform(0.6, 1.8), 0, 2 * M_PI);
    cairo_fill(cr);
  }
  Glow(cr, 560, 430, 120, Hex(0xffc070), 0.6);
  cairo_rectangle(cr, 520, 400, 80, 60);
  SetColor(cr, Hex(0x1c1430));
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) {
    cairo_rectangle(cr, 530 + i * 24, 415, 14, 18);
    SetColor(cr, Hex(kGlass[(i * 2) % 7]), 0.95);
    cairo_fill(cr);
  }
  cairo_move_to(cr, 0, kH);
  cairo_line_to(cr, 0, 470);
  cairo_curve_to(cr, 160, 430, 300, 520, 420, 500);
  cairo_curve_to(cr, 560, 480, 700, 520, kW, 490);
  cairo_line_to(cr, kW, kH);
  cairo_close_path(cr);
  SetColor(cr, Hex(0x120c22));
  cairo_fill(cr);
}

// The dream: the night sky full of every colour chosen; `window` gathers them into a round window.
void DrawYume(cairo_t* cr, bool window) {
  Fill(cr, 0, 0, 0, kH, 0x140a2a, 0x402060);
  Random rnd(73);
  if (!window) {
    for (int i = 0; i < 120; ++i) {
      Shard(cr, rnd, rnd.Uniform(0, kW), rnd.Uniform(0, kH), rnd.Uniform(8, 30), Hex(kGlass[i % 7]), 0.8);
    }
    return;
  }
  Glow(cr, 400, 300, 300, Hex(0xfff0c0), 0.5);
  for (int ring = 0; ring < 5; ++ring) {
    const int count = 6 + ring * 6;
    for (int i = 0; i < count; ++i) {
      const double a = 2 * M_PI * i / count + ring * 0.3;
      const double d = 30 + ring * 48;
      Shard(cr, rnd, 400 + d * std::cos(a), 300 + d * std::sin(a), 26, Hex(kGlass[(i + ring) % 7]), 0.9);
    }
  }
  cairo_arc(cr, 400, 300, 262, 0, 2 * M_PI);
  SetColor(cr, Hex(0x2a1a10));
  cairo_set_line_width(cr, 12);
  cairo_stroke(cr);
}

// The gallery's entries: thumbnail name (the picture "EV\" + name), caption, how to draw the base.
struct Entry {
  const char* name;
  const char* caption;
  void (*draw)(cairo_t*);
};

const Entry kEntries[] = {
    {"kakera", "色硝子の朝", [](cairo_t* cr) { DrawKakera(cr, 0); }},
    {"yoru", "丘の上の夜", DrawYoru},
    {"yume", "夢の窓", [](cairo_t* cr) { DrawYume(cr, false); }},
};

// ---- screens

// The left column: its heading and the plate the buttons stand on.
void DrawColumn(cairo_t* cr) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, kColumnW, kH);
  cairo_clip(cr);
  Fill(cr, 0, 0, 0, kH, 0x2a2448, 0x16122a);
  Random rnd(19);
  Dabs(cr, rnd, 0, 0, kColumnW, kH, 40, Hex(0x8070b0), 0.08, 30);
  cairo_rectangle(cr, kColumnW - 4, 0, 4, kH);
  SetColor(cr, Hex(0xe8d6a8), 0.8);
  cairo_fill(cr);
  SetColor(cr, Hex(0xf8f2e0));
  CenteredText(cr, "おまけ", kFont, 26, true, 110, 46);
  cairo_restore(cr);
}

// A whole extras screen: the column, a stained-glass backdrop and the heading of the content.
void DrawScreen(cairo_t* cr, const std::string& heading) {
  Fill(cr, 0, 0, 0, kH, 0x1e1a38, 0x0e0c1c);
  Random rnd(29);
  for (int i = 0; i < 40; ++i) {
    Shard(cr, rnd, rnd.Uniform(kColumnW, kW), rnd.Uniform(0, kH), rnd.Uniform(14, 40), Hex(kGlass[i % 7]), 0.12);
  }
  DrawColumn(cr);
  SetColor(cr, Hex(0xf8f2e0));
  CenteredText(cr, heading, kFont, 30, true, 510, 56);
  cairo_rectangle(cr, 300, 80, 420, 2);
  SetColor(cr, Hex(0xe8d6a8), 0.7);
  cairo_fill(cr);
}

// A thumbnail of w x h + caption: the picture scaled down in a frame, the caption below.
void DrawThumbnail(cairo_t* cr, const Entry& entry, bool focus) {
  cairo_save(cr);
  cairo_scale(cr, static_cast<double>(kThumbW) / kW, static_cast<double>(kThumbH) / kH);
  entry.draw(cr);
  cairo_restore(cr);
  cairo_rectangle(cr, 0, kThumbH, kThumbW, kCaptionH);
  SetColor(cr, Hex(focus ? 0xf0c070 : 0x2a2450));
  cairo_fill(cr);
  cairo_rectangle(cr, 1.5, 1.5, kThumbW - 3, kThumbH + kCaptionH - 3);
  cairo_set_line_width(cr, 3);
  SetColor(cr, Hex(focus ? 0xfff6dc : 0xe8d6a8));
  cairo_stroke(cr);
  SetColor(cr, Hex(focus ? 0x3a2008 : 0xf8f2e0));
  CenteredText(cr, entry.caption, kFont, 17, focus, kThumbW / 2.0, kThumbH + kCaptionH / 2.0);
}

void DrawLockedCover(cairo_t* cr) {
  Fill(cr, 0, 0, 0, kThumbH + kCaptionH, 0x3a3450, 0x1c1a28);
  cairo_rectangle(cr, 1.5, 1.5, kThumbW - 3, kThumbH + kCaptionH - 3);
  cairo_set_line_width(cr, 3);
  SetColor(cr, Hex(0x6a6878));
  cairo_stroke(cr);
  SetColor(cr, Hex(0xd0cee0));
  CenteredText(cr, "？", kFont, 48, true, kThumbW / 2.0, kThumbH / 2.0);
  CenteredText(cr, "まだ見ていない", kFont, 16, false, kThumbW / 2.0, kThumbH + kCaptionH / 2.0);
}

// The buttons: name (item), label, looks, size.
struct Button {
  std::string item;
  std::string label;
  std::string letters;
  int w, h;
};

const bool registered = [] {
  Register({"event/kakera", kW, kH, false, kEntries[0].draw});
  Register({"event/kakera_a", kW, kH, false, [](cairo_t* cr) { DrawKakera(cr, 0xf2a93b); }});
  Register({"event/kakera_b", kW, kH, false, [](cairo_t* cr) { DrawKakera(cr, 0x8a6a40); }});
  Register({"event/yoru", kW, kH, false, DrawYoru});
  Register({"event/yume", kW, kH, false, kEntries[2].draw});
  Register({"event/yume_a", kW, kH, false, [](cairo_t* cr) { DrawYume(cr, true); }});
  for (const Entry& entry : kEntries) {
    const std::string name = entry.name;
    Register({"extras/N_" + name, kThumbW, kThumbH + kCaptionH, false,
              [entry](cairo_t* cr) { DrawThumbnail(cr, entry, false); }});
    Register({"extras/F_" + name, kThumbW, kThumbH + kCaptionH, false,
              [entry](cairo_t* cr) { DrawThumbnail(cr, entry, true); }});
  }
  Register({"extras/P_lock", kThumbW, kThumbH + kCaptionH, false, DrawLockedCover});
  Register({"extras/column", kColumnW, kH, false, DrawColumn});
  Register({"extras/cg", kW, kH, false, [](cairo_t* cr) { DrawScreen(cr, "ギャラリー"); }});
  Register({"extras/bgm", kW, kH, false, [](cairo_t* cr) { DrawScreen(cr, "音楽室"); }});
  Register({"extras/list", kW, kH, false, [](cairo_t* cr) { DrawScreen(cr, "回想"); }});
  Register({"extras/end", kW, kH, false, [](cairo_t* cr) { DrawScreen(cr, "エンディング"); }});

  const ButtonShape wide{20, 10, false};
  const ButtonShape tab{20, 8, false};
  const std::vector<Button> buttons = {
      {"CG", "ギャラリー", "NF", 180, 40},
      {"音楽", "音楽室", "NF", 180, 40},
      {"リスト", "回想", "NF", 180, 40},
      {"END_LIST", "エンディング", "NF", 180, 40},
      {"タイトル", "タイトルへ", "NF", 180, 40},
      {"01", "1", "NFS", 54, 36},
      {"02", "2", "NFS", 54, 36},
      {"1", "01　朝の工房", "NFS", 420, 44},
      {"2", "02　夕暮れの窓", "NFS", 420, 44},
      {"3", "03　硝子のワルツ", "NFS", 420, 44},
      {"26", "26　タイトル", "NFS", 420, 44},
      {"stop", "停止", "NF", 200, 44},
      {"Memory01", "色を選ぶ", "NF", 420, 44},
      {"Memory02", "丘の上の夜", "NF", 420, 44},
      {"Memory03", "朝の支度", "NF", 420, 44},
      {"end01", "第一話　硝子の欠片", "NF", 420, 44},
      {"end02", "終章　夢の窓", "NF", 420, 44},
  };
  for (const Button& b : buttons)
    RegisterMenuButton("extras", b.item, b.label, b.letters, b.w, b.h, b.w < 60 ? tab : wide);
  // Scenes and endings not earned yet show no title.
  for (const char* item : {"Memory01", "Memory02", "Memory03", "end01", "end02"}) {
    RegisterMenuButton("extras", item, "？？？", "D", 420, 44, wide);
  }
  return true;
}();

}  // namespace
}  // namespace tessel::art
