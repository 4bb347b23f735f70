// Cost of one frame of the key menu's gate animation and of the point overlay's change animation, over
// the sample game's data in the headless main window: the screen's own frame work (parts drawn onto
// the screen), and the whole game frame around it (the player's step and the present). Bytes are
// the part pixels drawn, to compare with the memcpy of the 24-bit screen (BM_Memcpy24BitScreen).
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "scenario/core/scn_play.h"
#include "screens/key_menu.h"
#include "screens/point_overlay.h"
#include "screens/title.h"

namespace tessel {
namespace {

// The gate: the picture under it and one frame, 240 x 240 with alpha each.
constexpr int64_t kGateBytes = 2 * 240 * 240 * 4;
// An emblem: the background under it, then the count, the animation frame and the frame, 100 x 100.
constexpr int64_t kEmblemBytes = 100 * 100 * 3 + 3 * 100 * 100 * 4;
// Milliseconds that move the gate on by one of its 12 frames of 2 seconds.
constexpr uint32_t kOneGateFrameMs = 167;

// The game at its title with all six keys, the key menu open over it.
bool OpenKeyMenu(bench::BenchGame& game) {
  if (!game.Ok()) return false;
  for (std::string_view key : kCharacterKeys) {
    if (uint8_t* flag = game.Form().Player().FindFlag(key)) *flag = 1;
  }
  if (!game.FramesUntil([&] { return game.Form().Mode() == kModeTitle; })) return false;
  game.Flow().EnterKeyMenu();
  game.Frame();
  const TScore* score = game.Flow().KeyMenu();
  return game.Form().Mode() == kModeKeyMenu && score && score->AllKeys();
}

void BM_KeyMenuGateFrame(benchmark::State& state) {
  bench::BenchGame game(StartOptions{});
  if (!OpenKeyMenu(game)) return state.SkipWithError("the key menu did not open with all keys");
  TScore& score = *game.Flow().KeyMenu();
  // Every call moves the gate on by one frame, so that every call draws.
  for (auto _ : state) score.Frame(kOneGateFrameMs);
  state.SetBytesProcessed(state.iterations() * kGateBytes);
}
BENCHMARK(BM_KeyMenuGateFrame);

void BM_KeyMenuWholeFrame(benchmark::State& state) {
  bench::BenchGame game(StartOptions{});
  if (!OpenKeyMenu(game)) return state.SkipWithError("the key menu did not open with all keys");
  for (auto _ : state) game.Frame();
}
BENCHMARK(BM_KeyMenuWholeFrame);

// The story at its first wait, with the emblems shown with their counts.
bool StoryWithEmblems(bench::BenchGame& game) {
  if (!game.Ok()) return false;
  TScnPlay& player = game.Form().Player();
  if (!game.FramesUntil([&] { return player.State() == kStateClickWait || player.State() == kStatePageWait; }))
    return false;
  const TStatus* status = game.Flow().Status();
  return status && status->Set(0) && player.FindRegister("$.PointView") && *player.FindRegister("$.PointView") >= 2;
}

// Keeps the umber emblem animating: a new count whenever the last change's animation has ended (its
// frame then also starts the timer and plays the effect).
void KeepAnimating(TScnPlay& player, const TStatus& status, int16_t& count) {
  if (status.Animating(0)) return;
  count = static_cast<int16_t>(count % 9 + 1);
  *player.FindRegister("$.UmberPoint") = count;
}

void BM_EmblemChangeFrame(benchmark::State& state) {
  StartOptions story;
  story.first_scenario = "NewGame";
  bench::BenchGame game(story);
  if (!StoryWithEmblems(game)) return state.SkipWithError("the story shows no emblems");
  TScnPlay& player = game.Form().Player();
  TStatus& status = *game.Flow().Status();
  int16_t count = 0;
  for (auto _ : state) {
    KeepAnimating(player, status, count);
    status.Frame(33);
  }
  state.SetBytesProcessed(state.iterations() * kEmblemBytes);
}
BENCHMARK(BM_EmblemChangeFrame);

void BM_EmblemChangeWholeFrame(benchmark::State& state) {
  StartOptions story;
  story.first_scenario = "NewGame";
  bench::BenchGame game(story);
  if (!StoryWithEmblems(game)) return state.SkipWithError("the story shows no emblems");
  TScnPlay& player = game.Form().Player();
  const TStatus& status = *game.Flow().Status();
  int16_t count = 0;
  for (auto _ : state) {
    KeepAnimating(player, status, count);
    game.Frame();
  }
}
BENCHMARK(BM_EmblemChangeWholeFrame);

}  // namespace
}  // namespace tessel
