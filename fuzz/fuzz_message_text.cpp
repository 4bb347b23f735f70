// Fuzzes the message windows: pieces of the input become text, speaker, line-end and window
// records revealed in a framed or frameless window with clicks at every wait (and skipping, auto
// mode, hiding and redrawing as the first byte asks), then the input itself is taken as a stored
// page and laid out again, as a restored game would.
//
// Input: a control byte (bit 0 frameless window, bit 1 skip, bit 2 auto mode, bit 3 hide and show
// at every wait), then pieces separated by zero bytes; a piece starting with 1 is a speaker name,
// 2 a line end, 3 selects the window named by the rest, 4 closes it; other pieces are texts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/text.h"
#include "formats/archive.h"
#include "graphics/compositor.h"
#include "graphics/text_layout.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "scenario/core/scn_play.h"
#include "scenario/windows/message_windows.h"
#include "support/recording_message_box.h"

namespace {

using namespace tessel;

struct Stage {
  platform::FakeClock clock;
  platform::RecordingMessageBox messages;
  TDIBBox box;
  std::unique_ptr<TScnPlay> player;

  Stage() {
    box.CreateScreen(800, 600);
    TDIBUnit* bg = box.NewGdiUnit(800, 600, "Bg");
    box.Fill(bg, 40, 60, 90);
    auto frame = std::make_unique<TDIBUnit>();
    frame->CreateBlank(800, 175, 32);
    box.Fill(frame.get(), 20, 20, 60);
    frame->Name = "MAINWIN.BMP";
    box.ResidentUnits.push_back(std::move(frame));
    CreateTextWindows(box, Utf8ToCp932("ＭＳ ゴシック").value_or(""), nullptr);
    // A scenario archive with one file holding only its end, so that the player can start.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tessel_fuzz_message_" + std::to_string(::getpid()) + ".scb"))
            .string();
    const std::vector<uint8_t> image = WriteArchive({ArchiveEntry{"Main", {2, '@', 0}}});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    auto archive = std::make_unique<TArcLoad>(&messages);
    archive->OpenArchive(path);  // kept for the run: entries are opened by path again
    player = std::make_unique<TScnPlay>(clock, messages);
    player->AttachArchives(std::move(archive), nullptr, nullptr, nullptr);
    player->AttachCompositor(&box);
  }
};

// What the player takes of the windows' requests that the driving below depends on: the hidden
// flag, the countdown, the state with the next reveal speed, and an advance (no hooks are set).
void Apply(TScnPlay& player) {
  const WindowRequests asks = player.Windows().TakeRequests();
  if (asks.hidden) player.SetWindowHidden(*asks.hidden);
  if (asks.countdown) player.SetCountdown(*asks.countdown);
  if (asks.state) player.SetState(*asks.state);
  if (asks.take_reveal_speed) player.SetRevealSpeed(player.NextRevealSpeed());
  if (asks.advance) player.Advance();
}

// A wait's frame as the player reads it (no sound library: no voice plays).
WaitFrame FrameOf(const TScnPlay& player) {
  return WaitFrame{player.SkipThisFrame(), player.AutoMode(), player.AutoWait(), player.Animating(), false,
                   player.Countdown()};
}

// Runs the waiting states the way the frames and clicks would, until reading goes on.
void Drive(TScnPlay& player, uint8_t control) {
  MessageWindows& windows = player.Windows();
  for (int i = 0; i < 2000; ++i) {
    switch (player.State()) {
      case kStateRevealing:
        player.SetState(windows.Reveal(player.RevealSpeed(), player.SkipThisFrame()));
        break;
      case kStateClickWait:
      case kStatePageWait:
      case kStateCornerWait: {
        const int wait = player.State();
        windows.BeginWait(wait, FrameOf(player));
        Apply(player);
        windows.StepWait(wait, FrameOf(player));
        Apply(player);
        if (control & 8) {
          windows.Hide();
          Apply(player);
          windows.Show();
          Apply(player);
        }
        if (i % 3 == 2) player.Advance();
        break;
      }
      case kStateWaitPlayer:
      case kStateTimedWait:
        player.SetState(kStateReading);
        break;
      case kStateReading:
        if (!windows.RevealPending()) return;
        player.SetState(kStateRevealing);
        break;
      default:
        return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Stage* stage = new Stage;
  if (size == 0) return 0;
  TScnPlay& player = *stage->player;
  if (!player.StartFile("Main")) return 0;
  const uint8_t control = data[0];
  player.SetTextSpeed(0);
  player.SetSkip((control & 2) != 0);
  player.SetAutoMode((control & 4) != 0);
  MessageWindows& windows = player.Windows();
  windows.Select((control & 1) ? "History" : Utf8ToCp932("イベント").value_or(""));
  size_t pos = 1;
  for (int pieces = 0; pieces < 64 && pos < size; ++pieces) {
    size_t end = pos;
    while (end < size && data[end] != 0) ++end;
    std::string piece(reinterpret_cast<const char*>(data + pos), std::min<size_t>(end - pos, 252));
    pos = end + 1;
    player.SetState(kStateReading);
    if (!piece.empty() && piece[0] == 1) {
      windows.Speaker(piece.substr(1), piece.size() > 4 ? "face" : "");
      Apply(player);
      windows.DrawSpeakerLine(piece.substr(1));
    } else if (!piece.empty() && piece[0] == 2) {
      if (!windows.Frameless() && windows.EndLine()) player.SetState(kStatePageWait);
    } else if (!piece.empty() && piece[0] == 3) {
      windows.SelectRecord(piece.substr(1));
    } else if (!piece.empty() && piece[0] == 4) {
      windows.SelectRecord("-" + piece.substr(1));
    } else {
      player.SetState(kStateRevealing);
      windows.ShowText(piece);
      Apply(player);
    }
    Drive(player, control);
  }
  player.SetSkip(false);
  // The input as a stored page, as a restored save would bring it.
  if (windows.HasCurrent()) {
    MessageWindowRecord& rec = windows.Record(windows.CurrentIndex());
    const size_t n = std::min(size, rec.page.size());
    std::copy(data, data + n, rec.page.begin());
    rec.page_end = static_cast<uint32_t>(size);  // may lie beyond the buffer: the layout must stop there
    rec.text_records = 1;
    windows.RedrawAll();
  }
  return 0;
}
