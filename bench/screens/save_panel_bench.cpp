// Cost of the save/load screen in the headless main window over the sample game's data: opening and
// leaving it, and turning a page (four slot files read, four thumbnails and their texts drawn into
// the rows, the screen redrawn), against a memcpy of the 24-bit 800 x 600 screen. Every one of the
// 40 slots holds a saved game's header with a thumbnail, a title and three summary lines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_game.h"
#include "common/fixed_field.h"
#include "common/text.h"
#include "platform/input.h"
#include "scenario/saves/save_image.h"
#include "screens/save_panel.h"
#include "screens/save_slots.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// A slot header as a save writes it: a noisy thumbnail, a title and three summary records.
void WriteSlot(const fs::path& path, int slot) {
  SaveImage image;
  CopyField(image.title, Utf8ToCp932("第一話　硝子の欠片").value_or(""));
  image.summary_count = 3;
  size_t at = 0;
  for (int line = 0; line < 3; ++line) {
    const std::string text = Utf8ToCp932("「おはよう。今日から工房の見習いだね」").value_or("");
    image.summary[at] = static_cast<uint8_t>(text.size() + 3);
    image.summary[at + 1] = 9;
    std::memcpy(&image.summary[at + 2], text.data(), text.size());
    at += text.size() + 3;
  }
  uint32_t seed = static_cast<uint32_t>(slot) * 2654435761u + 1;
  for (uint8_t& byte : image.thumbnail) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  image.calls.resize(1);
  CopyField(image.calls[0].file, "NewGame");
  const std::vector<uint8_t> bytes = WriteSaveImage(image);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The game at its title with 40 full slots.
class TitleGame {
 public:
  TitleGame()
      : game_(StartOptions{}, [](const fs::path& install) {
          for (int slot = 1; slot <= kSlotCount; ++slot) WriteSlot(SlotFilePath(install / "Saves", slot), slot);
        }) {
    ok_ = game_.Ok() && game_.FramesUntil([&] { return game_.Form().Mode() == kModeTitle; }, 50);
  }
  bool ok() const { return ok_; }
  GameFlow& Flow() { return game_.Flow(); }

 private:
  bench::BenchGame game_;
  bool ok_ = false;
};

void BM_SavePanelOpenAndLeave(benchmark::State& state) {
  TitleGame game;
  if (!game.ok()) {
    state.SkipWithError("the sample game did not start");
    return;
  }
  for (auto _ : state) {
    game.Flow().OpenSaveLoad(false);
    game.Flow().SavePanel()->KeyDown(platform::vk::kEscape);
    game.Flow().ReleaseClosed();
  }
}
BENCHMARK(BM_SavePanelOpenAndLeave)->Unit(benchmark::kMillisecond);

void BM_SavePanelPageChange(benchmark::State& state) {
  TitleGame game;
  if (!game.ok()) {
    state.SkipWithError("the sample game did not start");
    return;
  }
  game.Flow().OpenSaveLoad(false);
  TSavePanel& panel = *game.Flow().SavePanel();
  for (auto _ : state) {
    panel.KeyDown(platform::vk::kRight);
    game.Flow().ReleaseClosed();
  }
}
BENCHMARK(BM_SavePanelPageChange)->Unit(benchmark::kMillisecond);

void BM_Memcpy24BitScreen(benchmark::State& state) {
  std::vector<uint8_t> from(800 * 600 * 3, 1), to(800 * 600 * 3);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_Memcpy24BitScreen);

}  // namespace
}  // namespace tessel
