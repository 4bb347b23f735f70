// Cost of a click on the configuration screen in the headless main window over the sample game's
// data: the setting applied, the checks set again and the whole screen redrawn (its picture, every
// part, the font sample), and the same with the redrawn screen presented, against a memcpy of the
// 24-bit 800 x 600 screen (bench/screens/save_panel_bench.cpp measures that).
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "menuman/menu_man.h"
#include "screens/config_screen.h"

namespace tessel {
namespace {

// The game at its title with the configuration screen open; the two music steps that the clicks
// alternate between.
class ConfigGame {
 public:
  ConfigGame() : game_(StartOptions{}) {
    ok_ = game_.Ok() && game_.FramesUntil([&] { return game_.Form().Mode() == kModeTitle; }, 50);
    if (!ok_) return;
    game_.Flow().OpenConfig();
    config_ = game_.Flow().Config();
    ok_ = config_ && config_->IsOpen() && config_->Find("sound_04") >= 0 && config_->Find("sound_05") >= 0;
  }
  bool ok() const { return ok_; }
  // Clicks the other music step.
  void Click() {
    step_ = !step_;
    config_->Click(config_->Find(step_ ? "sound_04" : "sound_05"));
  }
  TMainForm& Form() { return game_.Form(); }

 private:
  bench::BenchGame game_;
  TConfig* config_ = nullptr;
  bool ok_ = false;
  bool step_ = false;
};

void BM_ConfigClick(benchmark::State& state) {
  ConfigGame game;
  if (!game.ok()) {
    state.SkipWithError("the configuration screen did not open");
    return;
  }
  for (auto _ : state) game.Click();
}
BENCHMARK(BM_ConfigClick)->Unit(benchmark::kMicrosecond);

void BM_ConfigClickPresented(benchmark::State& state) {
  ConfigGame game;
  if (!game.ok()) {
    state.SkipWithError("the configuration screen did not open");
    return;
  }
  for (auto _ : state) {
    game.Click();
    game.Form().PlayerPaint();
  }
}
BENCHMARK(BM_ConfigClickPresented)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessel
