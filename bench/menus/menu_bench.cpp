// Cost of the menus on the 800 x 600 screen: the menu manager's hit test, full draws and slider drag
// steps, a script-button hover that moves the focus, and a backlog view redraw, against a memcpy of
// one 800 x 600 x 4 screen (and of the 24-bit screen the compositor draws into).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "graphics/text_layout.h"
#include "menuman/menu_man.h"
#include "platform/clock.h"
#include "platform/memory_file.h"
#include "platform/message_box.h"
#include "scenario/backlog/backlog.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "support/recording_message_box.h"

namespace tessel {
namespace {

constexpr int kW = 800, kH = 600;
constexpr int64_t kScreen32Bytes = int64_t{kW} * kH * 4;
constexpr int64_t kScreen24Bytes = int64_t{kW} * kH * 3;

std::string Cp932(const char* utf8) { return Utf8ToCp932(utf8).value_or(""); }

// A w x h picture of one colour with a little shading; a 32-bit one is a rounded panel whose edge
// fades out over `soft` pixels and whose first `clear_columns` columns are transparent.
std::unique_ptr<TDIBUnit> Panel(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, int bits = 32,
                                int clear_columns = 0, int soft = 4) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(w, h, bits);
  unit->PosX = x;
  unit->PosY = y;
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      uint8_t* p = unit->PixelAt(px, py);
      const int shade = (px + py) % 8 * 4;
      p[0] = static_cast<uint8_t>(b / 2 + shade);
      p[1] = static_cast<uint8_t>(g / 2 + shade);
      p[2] = static_cast<uint8_t>(r / 2 + shade);
      if (bits != 32) continue;
      const int edge = std::min({px - clear_columns, py, w - 1 - px, h - 1 - py});
      p[3] = edge < 0 ? 0 : static_cast<uint8_t>(edge >= soft ? 255 : (edge + 1) * 255 / (soft + 1));
    }
  if (bits == 32) unit->FileAlpha = 1;
  unit->HasImage = true;
  return unit;
}

// A screen-sized 24-bit picture of diagonal bands.
std::unique_ptr<TDIBUnit> Scenery() {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(kW, kH, 24);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = unit->PixelAt(x, y);
      p[0] = static_cast<uint8_t>(60 + (x + y) / 8 % 32 * 4);
      p[1] = static_cast<uint8_t>(40 + y * 100 / kH);
      p[2] = static_cast<uint8_t>(90 + x * 120 / kW);
    }
  unit->HasImage = true;
  return unit;
}

// ---- The menu manager ----

// Item layout (index: name):
//   0 VOLUME horizontal slider: knob 16 x 24, track x 100 .. 400 at y 520
//   1 BAR    vertical slider: knob 24 x 24, track y 100 .. 400 at x 40
//   2 .. 11  ten buttons 240 x 32 at x 500, y 40 + 44 i (N, F and S looks), 32-bit with soft edges and
//            their 12 left columns transparent
constexpr int kVolume = 0;
constexpr int kBar = 1;
constexpr int kMenuItems = 12;
constexpr int kButtonX = 500, kButtonY = 40, kButtonStep = 44, kButtonW = 240, kButtonH = 32;

std::vector<uint8_t> MenuSet(const TDIBUnit* base) {
  std::vector<std::unique_ptr<TDIBUnit>> units;
  std::vector<PictureSetEntry> entries;
  auto add = [&](const std::string& name, std::unique_ptr<TDIBUnit> unit) {
    entries.push_back(PictureSetEntry{name, unit.get(), PictureFormat::BC, {}});
    units.push_back(std::move(unit));
  };
  add("NH_VOLUME", Panel(100, 520, 16, 24, 230, 230, 230));
  add("FH_VOLUME", Panel(400, 520, 16, 24, 255, 250, 140));
  add("NV_BAR", Panel(40, 100, 24, 24, 230, 130, 230));
  add("FV_BAR", Panel(40, 400, 24, 24, 255, 190, 255));
  for (int i = 0; i < kMenuItems - 2; ++i) {
    const std::string name = "ITEM" + std::to_string(i);
    const int y = kButtonY + kButtonStep * i;
    add("N_" + name, Panel(kButtonX, y, kButtonW, kButtonH, 200, 70, 60, 32, 12));
    add("F_" + name, Panel(kButtonX, y, kButtonW, kButtonH, 250, 200, 90, 32, 12));
    add("S_" + name, Panel(kButtonX, y, kButtonW, kButtonH, 90, 240, 90, 32, 12));
  }
  std::optional<PictureSetEntry> base_entry;
  if (base) base_entry = PictureSetEntry{"base", base, PictureFormat::BC, {}};
  return WritePictureSet(base_entry, entries);
}

// A loaded menu of kMenuItems items over the screen, with or without a base picture.
struct MenuStage {
  explicit MenuStage(bool with_base) {
    box.CreateScreen(kW, kH);
    base = Scenery();
    background = Scenery();
    const std::vector<uint8_t> bytes = MenuSet(with_base ? base.get() : nullptr);
    menu = std::make_unique<TMenuMan>(box);
    menu->Load("menu.mbf", platform::OpenMemoryFile(bytes), static_cast<uint32_t>(bytes.size()));
    menu->SetMaximum(kVolume, 100);
    menu->SetMaximum(kBar, 100);
  }
  bool ok() const { return menu->ItemCount() == kMenuItems; }

  TDIBBox box;
  std::unique_ptr<TDIBUnit> base, background;
  std::unique_ptr<TMenuMan> menu;
};

// Runs `op` once per iteration, keeping the screen's pixels alive.
template <class Op>
void Run(benchmark::State& state, TDIBBox& box, const Op& op) {
  for (auto _ : state) {
    op();
    benchmark::DoNotOptimize(box.Screen->Pixels);
    benchmark::ClobberMemory();
  }
}

// A pointer move that keeps the focus: only the hit test over the items runs. Argument 1: the
// pointer on the last item; 0: on no item (every item tested and missed).
void BM_MenuMouseMoveHitTest(benchmark::State& state) {
  MenuStage s(true);
  if (!s.ok()) return state.SkipWithError("menu did not load");
  const bool on_item = state.range(0) != 0;
  const int x = on_item ? kButtonX + kButtonW / 2 : 300;
  const int y = on_item ? kButtonY + kButtonStep * (kMenuItems - 3) + kButtonH / 2 : 300;
  s.menu->MouseMove(x, y);
  if (s.menu->Focus() != (on_item ? kMenuItems - 1 : -1)) return state.SkipWithError("pointer misplaced");
  Run(state, s.box, [&] { benchmark::DoNotOptimize(s.menu->MouseMove(x, y)); });
}
BENCHMARK(BM_MenuMouseMoveHitTest)->ArgName("on_item")->Arg(1)->Arg(0);

// A pointer move between the last item and empty space: every move changes the focus, so the menu
// redraws whole (with its base picture).
void BM_MenuMouseMoveFocusChange(benchmark::State& state) {
  MenuStage s(true);
  if (!s.ok()) return state.SkipWithError("menu did not load");
  const int y = kButtonY + kButtonStep * (kMenuItems - 3) + kButtonH / 2;
  bool on = false;
  Run(state, s.box, [&] {
    on = !on;
    s.menu->MouseMove(on ? kButtonX + kButtonW / 2 : 300, on ? y : 300);
  });
}
BENCHMARK(BM_MenuMouseMoveFocusChange);

// A full Draw with one item focused. Argument 0: items alone straight onto the screen; 1: the base
// picture and the items onto the screen; 2: no base, the items laid over a background picture.
void BM_MenuDraw(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  MenuStage s(mode == 1);
  if (!s.ok()) return state.SkipWithError("menu did not load");
  if (mode == 2) s.menu->background = s.background.get();
  s.menu->auto_redraw = false;
  s.menu->MouseMove(kButtonX + kButtonW / 2, kButtonY + kButtonH / 2);
  Run(state, s.box, [&] { s.menu->Draw(); });
}
BENCHMARK(BM_MenuDraw)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);

// One drag step of a slider as its owner runs it: OnMouseMove moves the knob (its old place copied
// back from the base picture), then the menu is drawn. Argument 0: the horizontal slider, 1: the
// vertical one. The pointer alternates between two places on the track, so every step moves.
void BM_MenuSliderDragStep(benchmark::State& state) {
  const bool vertical = state.range(0) != 0;
  MenuStage s(true);
  if (!s.ok()) return state.SkipWithError("menu did not load");
  const int index = vertical ? kBar : kVolume;
  // 4 pixels into the knob at the track's low end.
  const int x0 = vertical ? 44 : 104, y0 = vertical ? 104 : 524;
  s.menu->Draw();
  s.menu->OnMouseMove(0, x0, y0);
  s.menu->MouseDown(0, 0, x0, y0);
  int64_t moves = 0;
  bool far = false;
  Run(state, s.box, [&] {
    far = !far;
    const int along = far ? 240 : 60;
    if (s.menu->OnMouseMove(0, vertical ? x0 : x0 + along, vertical ? y0 + along : y0)) s.menu->Draw();
    moves += s.menu->Focus() == index;
  });
  if (moves != state.iterations()) state.SkipWithError("the knob left the pointer");
}
BENCHMARK(BM_MenuSliderDragStep)->ArgName("vertical")->Arg(0)->Arg(1);

// ---- Player-owned views (a player with the game's text windows, no scenario) ----

struct PlayerStage {
  PlayerStage() {
    box.CreateScreen(kW, kH);
    const std::string font = Cp932("ＭＳ ゴシック");
    box.MainFont.Name = font;
    box.MainFont.Height = -28;
    box.SetupMainCache(1024);
    CreateTextWindows(box, font, nullptr);
    box.AntiAlias = true;
    player = std::make_unique<TScnPlay>(clock, messages);
    player->AttachCompositor(&box);
    TDIBUnit* background = player->Pictures().Background();
    if (background) {
      std::unique_ptr<TDIBUnit> scenery = Scenery();
      box.CopyAll(background, scenery.get());
      box.Draw(nullptr, background, 0, 0);
    }
  }
  ~PlayerStage() { player.reset(); }

  platform::FakeClock clock;
  platform::RecordingMessageBox messages;
  TDIBBox box;
  std::unique_ptr<TScnPlay> player;
};

// A hover that moves the focus from one text button to the other: the old button's normal look and
// the new one's focused look are drawn over what lay under them.
void BM_ScriptButtonHover(benchmark::State& state) {
  PlayerStage s;
  std::vector<std::unique_ptr<TDIBUnit>> frames;
  for (const char* name : {"選択パネル", "選択パネルF"}) {
    tagTXTLAYOUT* layout = s.box.FindLayout(Cp932(name));
    if (!layout) return state.SkipWithError("no choice box");
    frames.push_back(Panel(0, 0, 300, 40, 40, 50, 90 + 60 * static_cast<int>(frames.size())));
    layout->Frame = frames.back().get();
  }
  ScriptButtons& buttons = s.player->Buttons();
  buttons.Layout(100, 100, 0, 60);
  buttons.Define(0, 0, Cp932("一つ目の選択肢"), "a", Cp932("選択パネル"));
  buttons.Define(0, 0, Cp932("二つ目の選択肢"), "b", Cp932("選択パネル"));
  if (buttons.List().size() != 2) return state.SkipWithError("buttons not made");
  const tagSBUTTON first = buttons.List()[0], second = buttons.List()[1];
  bool on_second = false;
  int64_t changes = 0;
  Run(state, s.box, [&] {
    on_second = !on_second;
    const tagSBUTTON& b = on_second ? second : first;
    buttons.Hover((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    changes += buttons.Focused() == (on_second ? 1 : 0);
  });
  if (changes != state.iterations()) state.SkipWithError("the focus did not follow");
}
BENCHMARK(BM_ScriptButtonHover);

// A history of 256 lines: pages of a voiced speaker line, two text lines and a separator.
void FillHistory(Backlog& history) {
  const std::string name = Cp932("美咲");
  const std::string text = Cp932("「今日の硝子は、いつもより少しだけ青い気がする」");
  const std::string more = Cp932("作業台の上に、色とりどりの欠片が並んでいた。");
  // A reference whose last four bytes are not all zero has a voice.
  std::vector<uint8_t> voice(kVoiceReferenceSize, 1);
  for (int i = 0; history.Count() < kHistoryLines; ++i) {
    voice[0] = static_cast<uint8_t>(i);
    history.AddSpeaker(name, voice);
    history.AddText(text);
    history.AddText(more);
    history.AddPageSeparator();
  }
}

// One redraw of the open backlog view: the dimmed scene under the view restored, a page of the
// 256-line history drawn with its voice frames, the scroll bar. Scrolls up and down in turn.
void BM_BacklogRedraw(benchmark::State& state) {
  PlayerStage s;
  Backlog& history = s.player->History();
  FillHistory(history);
  s.player->ToggleBacklog();
  if (!history.IsOpen() || history.ScrollPosition() == 0 || history.VoiceButtons().empty())
    return state.SkipWithError("view did not open");
  bool up = false;
  Run(state, s.box, [&] {
    up = !up;
    if (up) {
      s.player->WheelUp();
    } else {
      s.player->WheelDown();
    }
  });
}
BENCHMARK(BM_BacklogRedraw);

// Opening the view (the scene saved and dimmed, the first page drawn) and closing it (the scene put
// back).
void BM_BacklogOpenClose(benchmark::State& state) {
  PlayerStage s;
  Backlog& history = s.player->History();
  FillHistory(history);
  Run(state, s.box, [&] {
    s.player->ToggleBacklog();
    if (history.VoiceButtons().empty()) state.SkipWithError("view not drawn");
    s.player->ToggleBacklog();
  });
}
BENCHMARK(BM_BacklogOpenClose);

// ---- Baseline ----

// A memcpy of the given bytes: one 800 x 600 x 4 screen, and the 24-bit screen the compositor draws
// into.
void BM_MenuScreenMemcpy(benchmark::State& state) {
  std::vector<uint8_t> src(static_cast<size_t>(state.range(0)), 7), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MenuScreenMemcpy)->Arg(kScreen32Bytes)->Arg(kScreen24Bytes);

}  // namespace
}  // namespace tessel
