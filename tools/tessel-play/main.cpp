// tessel-play: runs one scenario of the game data headless, frame by frame on a
// fake 33 ms clock, driven by an input script, writing screenshots and state
// dumps where the script asks for them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/paths.h"
#include "common/text.h"
#include "graphics/archive.h"
#include "graphics/compositor.h"
#include "graphics/text_layout.h"
#include "platform/clock.h"
#include "platform/input_script.h"
#include "platform/message_box.h"
#include "scenario/scn_play.h"
#include "state_json.h"
#include "toolkit/cli.h"
#include "toolkit/png_io.h"

namespace {

using namespace tessel;
constexpr const char* kTool = "tessel-play";
constexpr uint32_t kFrameMs = 33;

void PrintHelp() {
  std::printf(
      "usage: tessel-play DATA_DIR SCENARIO SCRIPT\n"
      "\n"
      "Runs scenario file SCENARIO (its entry name in tessel.scb, UTF-8) from "
      "the game data in DATA_DIR\n"
      "(tessel.scb, and tessel.arc, tessel2.arc and tessel.BMX when present) "
      "with the compositor, the\n"
      "game's text windows and the scenario player, headless, on a fake clock "
      "of 33 ms a frame.\n"
      "\n"
      "SCRIPT holds one event a line (\"#\" starts a comment); frames count "
      "from 0:\n"
      "  FRAME move X Y | down BUTTON X Y | up BUTTON X Y | click BUTTON X Y\n"
      "  FRAME key NAME | keydown NAME | keyup NAME | wheel up|down | text "
      "UTF8\n"
      "  FRAME shot FILE.png | state FILE.json | quit\n"
      "BUTTON: left, right, middle. NAME: Enter, Escape, Space, Ctrl, Up, "
      "Down, Left, Right,\n"
      "Numpad0..Numpad9, a letter, Alt+Enter. Input reaches the player before "
      "its frame runs; shot,\n"
      "state and quit act after it. The run ends after the script's last "
      "event.\n"
      "\n"
      "state writes one JSON object: state code, current file, read position "
      "(offset in the file),\n"
      "paused, skip and auto switches, the non-zero flags and registers by "
      "slot, and more.\n");
}

std::optional<std::string> FindData(const std::filesystem::path& dir, std::string_view name) {
  auto found = FindFileIgnoreCase(dir, name);
  if (!found) return std::nullopt;
  return found->string();
}

std::unique_ptr<TArcLoad> OpenArchiveIfPresent(const std::filesystem::path& dir, std::string_view name,
                                               platform::MessageBox& messages) {
  auto path = FindData(dir, name);
  if (!path) return nullptr;
  auto archive = std::make_unique<TArcLoad>(&messages);
  if (!archive->OpenArchive(*path)) return nullptr;
  return archive;
}

// The compositor's screen as a top-down RGB image.
tools::RgbaImage ScreenImage(const TDIBBox& box) {
  tools::RgbaImage image;
  const TDIBUnit& screen = *box.Screen;
  image.Width = screen.Width;
  image.Height = screen.Height;
  image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height * 4);
  for (int y = 0; y < image.Height; ++y) {
    const uint8_t* row = screen.RowStart(y);
    for (int x = 0; x < image.Width; ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * screen.BytesPerPixel;
      uint8_t* out = image.At(x, y);
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      out[3] = 255;
    }
  }
  return image;
}

void Deliver(TScnPlay& player, const platform::InputEvent& ev) {
  using K = platform::InputEventKind;
  switch (ev.kind) {
    case K::kMove:
      player.MouseMove(ev.shift, ev.x, ev.y);
      break;
    case K::kDown:
      player.MouseDown(ev.button, ev.shift, ev.x, ev.y);
      break;
    case K::kUp:
      player.MouseUp(ev.button, ev.shift, ev.x, ev.y);
      break;
    case K::kKeyDown:
      player.KeyDown(ev.key, ev.shift);
      break;
    case K::kKeyUp:
      player.KeyUp(ev.key, ev.shift);
      break;
    case K::kWheelUp:
      // As the window does: wheel up opens the history unless it is open or the
      // player is paused.
      if (!player.Paused() && !player.BacklogOpen()) {
        player.ToggleBacklog();
      } else {
        player.WheelUp();
      }
      break;
    case K::kWheelDown:
      player.WheelDown();
      break;
    default:  // text input belongs to the name dialog, which is not part of a
              // scenario run
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    PrintHelp();
    return 0;
  }
  if (argc != 4) {
    PrintHelp();
    return 2;
  }
  const std::filesystem::path data_dir = argv[1];
  auto scenario = tools::ToCp932OrReport(argv[2]);
  if (!scenario) return 1;
  std::string error;
  auto script = platform::LoadInputScript(argv[3], &error);
  if (!script) return tools::Fail(kTool, error);

  platform::FakeClock clock;
  platform::StderrMessageBox messages;

  auto scb = OpenArchiveIfPresent(data_dir, "tessel.scb", messages);
  if (!scb) return tools::Fail(kTool, "no scenario archive tessel.scb in " + data_dir.string());
  auto arc = OpenArchiveIfPresent(data_dir, "tessel.arc", messages);
  auto arc2 = OpenArchiveIfPresent(data_dir, "tessel2.arc", messages);
  auto bmx = OpenArchiveIfPresent(data_dir, "tessel.BMX", messages);

  TDIBBox box;
  box.CreateScreen(800, 600);
  // Fonts and text windows as the shell sets them up: the main font at 28 pixels with its glyph
  // cache, the eight text windows, text drawn through the caches.
  const std::string font = Utf8ToCp932("ＭＳ ゴシック").value_or("");
  box.MainFont.Name = font;
  box.MainFont.Height = -28;
  box.SetupMainCache(1024);
  CreateTextWindows(box, font, arc.get());
  box.AntiAlias = true;

  {
    TScnPlay player(clock, messages);
    player.AttachCompositor(&box);
    player.AttachArchives(std::move(scb), std::move(arc), std::move(arc2), std::move(bmx));
    player.LoadTables();
    if (!player.StartFile(*scenario)) return tools::Fail(kTool, "scenario file not found: " + std::string(argv[2]));

    platform::InputScriptCursor cursor(*script);
    const uint32_t last = script->LastFrame();
    bool quit = false;
    for (uint32_t frame = 0; frame <= last && !quit; ++frame) {
      for (const platform::InputEvent* ev : cursor.Before(frame)) Deliver(player, *ev);
      // One frame as the window runs it: the player's step, then, while
      // skipping, extra steps in 1 ms slices for the rest of the 33 ms.
      const uint32_t start = clock.NowMs();
      player.SetElapsed(kFrameMs);
      player.Update(true);
      while (player.SkipThisFrame() && clock.NowMs() + 1 < start + kFrameMs) {
        player.Update(false);
        clock.Advance(1);
      }
      clock.Set(start + kFrameMs);
      for (const platform::InputEvent* ev : cursor.After(frame)) {
        if (ev->kind == platform::InputEventKind::kShot) {
          if (!tools::WritePng(ev->text, ScreenImage(box), &error)) return tools::Fail(kTool, ev->text + ": " + error);
        } else if (ev->kind == platform::InputEventKind::kState) {
          std::ofstream out(ev->text, std::ios::binary);
          out << tools::PlayerStateJson(player, frame) << "\n";
          if (!out) return tools::Fail(kTool, ev->text + ": cannot write");
        } else if (ev->kind == platform::InputEventKind::kCloseNow) {
          quit = true;
        }
      }
    }
  }
  return 0;
}
