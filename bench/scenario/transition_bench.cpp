// Cost of the screen transitions: every effect run from its first to its last frame on the game's
// 800 x 600 screen, reporting the slowest and the mean frame, against a memcpy of one screen.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "formats/archive.h"
#include "formats/picture_writer.h"
#include "graphics/compositor.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "scenario/core/scn_play.h"
#include "support/recording_message_box.h"
#include "toolkit/scenario_compiler.h"

namespace {

using namespace tessel;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Blue, green, red (and alpha) of one pixel.
void SetPixel(TDIBUnit& unit, int x, int y, std::initializer_list<int> bgra) {
  uint8_t* p = unit.PixelAt(x, y);
  for (int channel : bgra) *p++ = static_cast<uint8_t>(channel);
}

// Two screen-sized pictures, a large 32-bit sprite with transparent parts (the moving picture of
// the zooms) and an 8-bit rule picture.
std::vector<ArchiveEntry> Pictures() {
  TDIBUnit old_picture, new_picture, sprite, rule;
  old_picture.CreateBlank(kWidth, kHeight, 24);
  new_picture.CreateBlank(kWidth, kHeight, 24);
  rule.CreateBlank(kWidth, kHeight, 8);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      SetPixel(old_picture, x, y, {90, ((x + y) / 16) % 2 ? 200 : 40, x * 255 / kWidth});
      SetPixel(new_picture, x, y, {(x / 32) % 2 ? 220 : 120, y * 255 / kHeight, 30});
      *rule.PixelAt(x, y) = static_cast<uint8_t>((x + y) * 255 / (kWidth + kHeight));
    }
  sprite.CreateBlank(300, 450, 32);
  for (int y = 0; y < 450; ++y)
    for (int x = 0; x < 300; ++x)
      SetPixel(sprite, x, y, {60, 180, 240, (x - 150) * (x - 150) < 140 * 140 - y * 20 ? 255 : 0});
  sprite.FileAlpha = 1;
  return {{"BG\\OLD", EncodePicture(old_picture, PictureFormat::BM)},
          {"BG\\NEW", EncodePicture(new_picture, PictureFormat::BM)},
          {"CH\\SPRITE", EncodePicture(sprite, PictureFormat::BM)},
          {"EF\\RULE", EncodePicture(rule, PictureFormat::BM)}};
}

// An archive in a memory file, opened as the player opens its archives.
class MemoryArchive {
 public:
  MemoryArchive(const std::vector<uint8_t>& image, platform::MessageBox& messages) {
    fd_ = memfd_create("transition_bench", MFD_CLOEXEC);
    if (fd_ < 0 || write(fd_, image.data(), image.size()) != static_cast<ssize_t>(image.size())) return;
    archive = std::make_unique<TArcLoad>(&messages);
    if (!archive->OpenArchive("/proc/self/fd/" + std::to_string(fd_))) archive.reset();
  }
  ~MemoryArchive() {
    if (fd_ >= 0) close(fd_);
  }
  std::unique_ptr<TArcLoad> archive;

 private:
  int fd_ = -1;
};

// Processor time of the calling thread in milliseconds.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_TransitionFrame(benchmark::State& state) {
  const int effect = static_cast<int>(state.range(0));
  const std::string source =
      "@picture 0 \"BG\\\\OLD\"\n@show 0\n@picture 0 \"BG\\\\NEW\"\n@picture 3 \"CH\\\\SPRITE\" 250 100\n"
      "@picture 10 \"EF\\\\RULE\"\n@show " +
      std::to_string(effect) + "\n@wait 0\n";
  scc::CompileOutput out = scc::Compile({{"Main.tss", source, ""}}, {});
  platform::FakeClock clock;
  platform::RecordingMessageBox messages;
  MemoryArchive scenario(scc::BuildArchive(out), messages);
  MemoryArchive pictures(WriteArchive(Pictures()), messages);
  if (!out.ok || !scenario.archive || !pictures.archive) {
    state.SkipWithError("archives did not build");
    return;
  }
  TDIBBox box;
  box.CreateScreen(kWidth, kHeight);
  auto player = std::make_unique<TScnPlay>(clock, messages);
  player->AttachCompositor(&box);
  player->AttachArchives(std::move(scenario.archive), nullptr, nullptr, std::move(pictures.archive));
  player->LoadTables();

  // Processor time of the thread per frame index, summed over the iterations: the machine may be
  // shared, and the slowest frame is the frame index with the largest mean.
  std::vector<double> per_frame;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    player->StartFile("Main");
    for (int i = 0; i < 4 && player->State() != kStateTransition; ++i) player->Update(true);
    state.ResumeTiming();
    for (size_t index = 0; player->State() == kStateTransition; ++index) {
      const double start = ThreadMs();
      player->Update(true);
      if (per_frame.size() <= index) per_frame.resize(index + 1);
      per_frame[index] += ThreadMs() - start;
      ++frames;
    }
  }
  player.reset();
  const double runs = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  double total = 0;
  for (double ms : per_frame) total += ms;
  state.counters["max_ms"] = per_frame.empty() ? 0 : *std::max_element(per_frame.begin(), per_frame.end()) / runs;
  state.counters["mean_ms"] = frames ? total / static_cast<double>(frames) : 0;
  state.counters["frames"] = static_cast<double>(frames) / runs;
  state.SetBytesProcessed(frames * kWidth * kHeight * 3);
}
BENCHMARK(BM_TransitionFrame)
    ->ArgName("effect")
    ->Arg(5)
    ->Arg(7)
    ->Arg(11)
    ->Arg(13)
    ->Arg(16)
    ->Arg(17)
    ->Arg(18)
    ->Arg(19)
    ->Arg(20)
    ->Arg(22)
    ->Arg(23)
    ->Arg(24)
    ->Arg(25)
    ->Arg(29)
    ->Arg(38)
    ->Arg(40)
    ->Arg(41)
    ->Arg(42)
    ->Arg(43)
    ->Arg(60)
    ->Arg(61)
    ->Arg(62)
    ->Arg(63)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Baseline: a memcpy of one screen's bytes.
void BM_TransitionScreenMemcpy(benchmark::State& state) {
  std::vector<uint8_t> src(static_cast<size_t>(kWidth) * kHeight * 3, 7), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_TransitionScreenMemcpy);

}  // namespace
