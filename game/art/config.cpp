// The configuration screen: its background "SYS\コンフィグ" (heading, the name of each row, the key
// hint and the box of the font sample, where the runtime writes the face's name) and the buttons of
// "DATA\コンフィグ.mbf" in the game's menu look: normal, focused and checked (S_) for the values of a
// setting, normal, focused and disabled for the actions. The layout is shared with the manifest
// (sets/コンフィグ.mbf.txt), which places each button.
#include <cstdio>
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

constexpr int kW = 800, kH = 600;
constexpr const char* kFont = "IPAGothic";

// The rows of settings: their names on the background, at the rows' heights.
struct RowLabel {
  const char* text;
  double y;  // top of the row's buttons
};
constexpr RowLabel kRowLabels[] = {
    {"既読スキップ", 70}, {"文字の速さ", 116}, {"フォント", 163}, {"オート待ち", 210}, {"音楽", 256},
    {"効果音", 302},      {"音声", 348},       {"美咲の声", 394}, {"画面効果", 440},   {"画面モード", 486},
};
constexpr double kRowH = 36;
constexpr double kLabelCx = 78;

// The font sample's box: the text window "設定" writes at (168, 170), 20 pixels high.
constexpr double kSampleX = 166, kSampleY = 163, kSampleW = 234, kSampleH = 36;

void Background(cairo_t* cr) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kH);
  const Rgb top = Hex(0x2a2448), bottom = Hex(0x100e1e);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  Random rnd(1705);
  Dabs(cr, rnd, 0, 0, kW, kH, 160, Hex(0x8070b0), 0.06, 40);
  // The heading and the keys.
  SetColor(cr, Hex(0xf8f2e0));
  CenteredText(cr, "設定", kFont, 28, true, 78, 32);
  SetColor(cr, Hex(0xd8d0e8));
  CenteredText(cr, "↑↓ 項目　←→ 変更　Enter 決定　Esc・右クリック 戻る", kFont, 15, false, 470, 32);
  cairo_set_line_width(cr, 1);
  SetColor(cr, Hex(0xe8d6a8), 0.5);
  cairo_move_to(cr, 20, 56.5);
  cairo_line_to(cr, kW - 20, 56.5);
  cairo_stroke(cr);
  // Each row: a faint band and its name.
  for (const RowLabel& row : kRowLabels) {
    RoundedRect(cr, 16, row.y - 3, kW - 32, kRowH + 6, 8);
    SetColor(cr, Hex(0x463f78), 0.35);
    cairo_fill(cr);
    SetColor(cr, Hex(0xf8f2e0));
    CenteredText(cr, row.text, kFont, 17, true, kLabelCx, row.y + kRowH / 2);
  }
  // The box the face's name is written into.
  RoundedRect(cr, kSampleX, kSampleY, kSampleW, kSampleH, 6);
  SetColor(cr, Hex(0x0c0a18));
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0xe8d6a8), 0.8);
  cairo_stroke(cr);
}

// The focus ring (O_) of an item: a bright frame laid over whichever look the item shows, so that the
// focus stays visible on the checked value too.
void RegisterItem(const std::string& item, const std::string& label, const std::string& letters, int w, int h,
                  const ButtonShape& shape) {
  RegisterMenuButton("config", item, label, letters, w, h, shape);
  Register({"config/O_" + item, w, h, true, [w, h, shape](cairo_t* cr) {
              RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, shape.radius);
              cairo_set_line_width(cr, 3);
              SetColor(cr, Hex(0xfff070));
              cairo_stroke(cr);
            }});
}

void RegisterButtons() {
  constexpr int kH36 = 36;
  const ButtonShape value{16, 8, false};
  const ButtonShape small{17, 6, false};
  struct Button {
    const char* item;
    const char* label;
    int w;
    const ButtonShape* shape;
  };
  const Button values[] = {
      {"skip_01", "既読のみ", 110, &value},     {"skip_02", "すべて", 110, &value},
      {"speed_01", "遅い", 62, &value},         {"speed_02", "普通", 62, &value},
      {"speed_03", "速い", 62, &value},         {"speed_04", "瞬間", 62, &value},
      {"effect3_01", "速い", 110, &value},      {"effect3_02", "通常", 110, &value},
      {"screen_01", "ウィンドウ", 120, &value}, {"screen_02", "フルスクリーン", 140, &value},
  };
  for (const Button& b : values) RegisterItem(b.item, b.label, "NFS", b.w, kH36, *b.shape);
  for (const char* group : {"sound", "effect1", "effect2", "voice_char1"}) {
    RegisterItem(std::string(group) + "_on", "ON", "NFS", 60, kH36, value);
    RegisterItem(std::string(group) + "_off", "OFF", "NFS", 60, kH36, value);
    for (int n = 1; n <= 10; ++n) {
      char item[32];
      std::snprintf(item, sizeof item, "%s_%02d", group, n);
      RegisterItem(item, std::to_string(n), "NFS", 34, kH36, small);
    }
  }
  for (int n = 1; n <= 8; ++n) {
    char item[16];
    std::snprintf(item, sizeof item, "wait_%02d", n);
    RegisterItem(item, std::to_string(n - 1), "NFS", 30, kH36, small);
  }
  RegisterItem("font_up", "◀", "NF", 28, kH36, small);
  RegisterItem("font_dw", "▶", "NF", 28, kH36, small);
  const ButtonShape action{18, 10, false};
  struct Action {
    const char* item;
    const char* label;
  };
  for (const Action& a : {Action{"select_01", "ゲームに戻る"}, Action{"select_02", "セーブ"},
                          Action{"select_03", "ロード"}, Action{"Title", "タイトルへ"}, Action{"Back", "戻る"}}) {
    RegisterItem(a.item, a.label, "NFD", 140, 40, action);
  }
}

const bool registered = [] {
  Register({"config/background", kW, kH, false, Background});
  RegisterButtons();
  return true;
}();

}  // namespace
}  // namespace tessel::art
