// CPU the screens cost while they wait for the reader: the title with its key animation running,
// and the system menu open over a page of the story. Each iteration is one 33 ms frame of the whole
// game (headless, the sample game's data, the sound library on SDL's dummy audio driver); the
// counter cpu_s_per_s is the CPU time the game spends in one second of play.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/text.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/headless_presenter.h"
#include "platform/input_script.h"
#include "platform/install_settings.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/services.h"
#include "scenario/scn_play.h"
#include "screens/title.h"
#include "shell/main_form.h"
#include "sound/sound_library.h"

namespace {

using namespace tessel;
namespace fs = std::filesystem;

constexpr double kFramesPerSecond = 1000.0 / kFrameMs;

// The sample game in a headless window, with its own save folder.
class HeadlessGame {
 public:
  explicit HeadlessGame(std::string first_scenario)
      : folder_(fs::temp_directory_path() / ("tessel-bench-" + std::to_string(::getpid()))),
        input_(script_, clock_),
        lock_(folder_, "tessel.lock") {
    fs::create_directories(folder_);
    install_.folder = (fs::path(TESSEL_BINARY_DIR) / "game" / "data").string();
    install_.save_folder = (folder_ / "Saves").string();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    services_ = std::make_unique<platform::Services>(
        platform::Services{clock_, messages_, presenter_, input_, display_, install_, files_, lock_, sound_, 1});
    StartOptions options;
    options.first_scenario = std::move(first_scenario);
    form_ = std::make_unique<TMainForm>(*services_, options);
    ok_ = form_->InitGame();
    if (ok_) form_->FormShow();
  }
  ~HeadlessGame() {
    form_.reset();
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  bool Ok() const { return ok_; }
  TMainForm& Form() { return *form_; }
  void Frame() {
    clock_.Advance(kFrameMs);
    form_->UpdateFrame(kFrameMs);
  }
  // Frames until `done`, at most `cap`; false when it never came.
  template <typename Done>
  bool FramesUntil(Done done, int cap = 3000) {
    for (int i = 0; i < cap; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

 private:
  fs::path folder_;
  platform::FakeClock clock_;
  platform::StderrMessageBox messages_;
  platform::HeadlessPresenter presenter_;
  platform::InputScript script_;
  platform::ScriptedInput input_;
  platform::HeadlessDisplay display_{platform::DisplaySize{1920, 1080}};
  platform::InstallSettings install_;
  platform::Files files_;
  platform::InstanceLock lock_;
  SonelLibrary sound_;
  std::unique_ptr<platform::Services> services_;
  std::unique_ptr<TMainForm> form_;
  bool ok_ = false;
};

void ReportCpuPerSecond(benchmark::State& state) {
  // Time per iteration is CPU per frame; as a rate over frames it reads as CPU-s per second.
  state.counters["cpu_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) / kFramesPerSecond,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TitleWithKeyAnimation(benchmark::State& state) {
  HeadlessGame game("");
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
  HeadlessGame game(Utf8ToCp932("NewGame").value_or("NewGame"));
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
