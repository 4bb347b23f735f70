// Cost of the extras in the headless main window over the sample game's data: showing the gallery
// (its picture, the frame and page menus, the locked covers), a step of the viewer (one event
// picture decoded and drawn over the screen), a move of the keyboard focus, and switching to the
// music room, against a memcpy of the 24-bit 800 x 600 screen (in save_panel_bench.cpp).
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "screens/extras.h"

namespace tessel {
namespace {

// The game in its gallery with "EV\kakera" and two of its variants seen.
class GalleryGame {
 public:
  GalleryGame() : game_(StartOptions{}) {
    ok_ = game_.Ok() && game_.FramesUntil([&] { return game_.Form().Mode() == kModeTitle; }, 50);
    if (!ok_) return;
    for (const char* picture : {"EV\\kakera", "EV\\kakera_a", "EV\\kakera_b"}) {
      game_.Form().Player().MarkPictureSeen(picture);
    }
    game_.Flow().OpenExtras(kExtrasGallery);
    extras_ = dynamic_cast<TExtra*>(game_.Flow().Screen());
    ok_ = extras_ != nullptr;
  }
  bool ok() const { return ok_; }
  TExtra& Extras() { return *extras_; }

 private:
  bench::BenchGame game_;
  TExtra* extras_ = nullptr;
  bool ok_ = false;
};

// The game ready, or the benchmark skipped with the reason.
bool Ready(benchmark::State& state, const GalleryGame& game) {
  if (!game.ok()) state.SkipWithError("the sample game did not start");
  return game.ok();
}

void BM_ExtrasShowGallery(benchmark::State& state) {
  GalleryGame game;
  if (!Ready(state, game)) return;
  for (auto _ : state) game.Extras().Start(kExtrasGallery);
}
BENCHMARK(BM_ExtrasShowGallery)->Unit(benchmark::kMillisecond);

void BM_ExtrasShowMusicRoom(benchmark::State& state) {
  GalleryGame game;
  if (!Ready(state, game)) return;
  for (auto _ : state) game.Extras().Start(kExtrasMusic);
}
BENCHMARK(BM_ExtrasShowMusicRoom)->Unit(benchmark::kMillisecond);

// Enter on the first thumbnail opens the viewer; Left and Right step between its two first
// pictures, each step one picture shown.
void BM_ExtrasViewerStep(benchmark::State& state) {
  GalleryGame game;
  if (!Ready(state, game)) return;
  TExtra& extras = game.Extras();
  extras.KeyDown(platform::vk::kDown, 0);
  extras.KeyDown(platform::vk::kEnter, 0);
  if (!extras.Viewing()) {
    state.SkipWithError("the viewer did not open");
    return;
  }
  bool forward = true;
  for (auto _ : state) {
    extras.KeyDown(forward ? platform::vk::kRight : platform::vk::kLeft, 0);
    forward = !forward;
  }
}
BENCHMARK(BM_ExtrasViewerStep)->Unit(benchmark::kMillisecond);

void BM_ExtrasFocusMove(benchmark::State& state) {
  GalleryGame game;
  if (!Ready(state, game)) return;
  for (auto _ : state) game.Extras().KeyDown(platform::vk::kDown, 0);
}
BENCHMARK(BM_ExtrasFocusMove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessel
