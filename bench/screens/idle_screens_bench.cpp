// CPU the screens cost while they wait for the reader: the title with its key animation running,
// and the system menu open over a page of the story. Each iteration is one 33 ms frame of the whole
// game (headless, the sample game's data, no sound: the game's own work); the
// counter cpu_s_per_s is the CPU time the game spends in one second of play.
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "scenario/core/scn_play.h"
#include "screens/title.h"
#include "shell/main_form.h"

namespace {

using namespace tessel;

constexpr double kFramesPerSecond = 1000.0 / kFrameMs;

void ReportCpuPerSecond(benchmark::State& state) {
  // Time per iteration is CPU per frame; as a rate over frames it reads as CPU-s per second.
  state.counters["cpu_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) / kFramesPerSecond,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TitleWithKeyAnimation(benchmark::State& state) {
  bench::BenchGame game(StartOptions{});
  if (!game.Ok()) return state.SkipWithError("the sample game did not start");
  // A key earned: the title shows its key picture animated.
  if (uint8_t* key = game.Form().Player().FindFlag("KeyVelka")) *key = 1;
  if (!game.FramesUntil([&] { return game.Form().Mode() == kModeTitle; })) return state.SkipWithError("no title");
  const auto* title = dynamic_cast<const TTitle*>(game.Form().Flow().Screen());
  if (!title || !title->AnyKey()) return state.SkipWithError("the title shows no key");
  for (auto _ : state) game.Frame();
  ReportCpuPerSecond(state);
}
BENCHMARK(BM_TitleWithKeyAnimation)->MeasureProcessCPUTime();

void BM_SystemMenuOverThePage(benchmark::State& state) {
  StartOptions story;
  story.first_scenario = "NewGame";
  bench::BenchGame game(story);
  if (!game.Ok()) return state.SkipWithError("the sample game did not start");
  TScnPlay& player = game.Form().Player();
  if (!game.FramesUntil([&] { return player.State() == kStateClickWait || player.State() == kStatePageWait; }))
    return state.SkipWithError("no page wait");
  game.Form().Flow().OpenSysMenu();
  game.Frame();
  for (auto _ : state) game.Frame();
  ReportCpuPerSecond(state);
}
BENCHMARK(BM_SystemMenuOverThePage)->MeasureProcessCPUTime();

}  // namespace
