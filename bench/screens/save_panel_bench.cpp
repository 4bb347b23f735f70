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

#include "common/fixed_field.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/headless_presenter.h"
#include "platform/input.h"
#include "platform/install_settings.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/services.h"
#include "scenario/save_image.h"
#include "screens/save_panel.h"
#include "screens/save_slots.h"
#include "shell/main_form.h"
#include "sound/sound_library.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// A sound library that plays nothing and says every call went well.
class SilentSound : public SoundLibrary {
 public:
  int Init() override { return 1; }
  int LoadWSM(std::string_view) override { return 1; }
  int PlayWSM(int) override { return 1; }
  int StopWSM() override { return 1; }
  int FadeInWSM(int, int) override { return 1; }
  int FadeWSM(int, int, int) override { return 1; }
  int SetWSMEnabled(int) override { return 1; }
  int SetWSMVolume(int) override { return 1; }
  int LoadStaticWav(std::string_view, int, int, std::string_view) override { return 1; }
  int PlayStaticWav(std::string_view, int) override { return 1; }
  int PlayWav(std::string_view, std::string_view, int, int, int, int) override { return 1; }
  int FadeOutWav(std::string_view, int, int, int) override { return 1; }
  int StopWavAll() override { return 1; }
  int GetWavEnabled() override { return 1; }
  int SetWavEnabled(int) override { return 1; }
  int SetWavVolume(int) override { return 1; }
  int PlayVoice(std::string_view, int, int, int) override { return 1; }
  int StopVoice() override { return 1; }
  int IsVoicePlaying() override { return 0; }
  int GetVoiceEnabled() override { return 1; }
  int SetVoiceEnabled(int) override { return 1; }
  int SetVoiceVolume(int) override { return 1; }
};

class NoInput : public platform::InputSource {
 public:
  bool PollEvent(platform::InputEvent&) override { return false; }
  void WaitEvent(uint32_t) override {}
};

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

// The game at its title, installed in a folder of its own with 40 full slots.
class TitleGame {
 public:
  TitleGame()
      : folder_(MakeFolder()), lock_(folder_ / "run", "tessel.lock"), services_{clock_,   messages_, presenter_, input_,
                                                                                display_, install_,  files_,     lock_,
                                                                                sound_,   7} {
    const fs::path install = folder_ / "install";
    fs::create_directories(install / "Saves");
    const fs::path data = fs::path(TESSEL_BINARY_DIR) / "game" / "data";
    for (const char* name : {"tessel.scb", "tessel.arc", "tessel2.arc", "tessel.BMX", "tessel.wsm", "tessel.vpk"}) {
      fs::create_symlink(data / name, install / name);
    }
    install_.folder = install.string();
    for (int slot = 1; slot <= kSlotCount; ++slot) WriteSlot(SlotFilePath(install / "Saves", slot), slot);
    form_ = std::make_unique<TMainForm>(services_, StartOptions{});
    ok_ = form_->InitGame();
    if (!ok_) return;
    form_->FormShow();
    for (int i = 0; i < 50 && form_->Mode() != kModeTitle; ++i) {
      while (!form_->AppIdle(false)) {
      }
    }
    ok_ = form_->Mode() == kModeTitle;
  }
  ~TitleGame() {
    form_.reset();
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  bool ok() const { return ok_; }
  GameFlow& Flow() { return form_->Flow(); }

 private:
  static fs::path MakeFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessel-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }

  fs::path folder_;
  platform::FakeClock clock_;
  platform::RecordingMessageBox messages_;
  platform::HeadlessPresenter presenter_;
  NoInput input_;
  platform::HeadlessDisplay display_;
  platform::InstallSettings install_;
  platform::Files files_;
  platform::InstanceLock lock_;
  SilentSound sound_;
  platform::Services services_;
  std::unique_ptr<TMainForm> form_;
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
