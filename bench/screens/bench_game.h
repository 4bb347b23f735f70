// The sample game in a headless main window for the screens' benchmarks: installed in a folder of
// its own (links to the built data), on a fake clock, with no input and a sound library that plays
// nothing, so that what is measured is the game's own frame work.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/headless_presenter.h"
#include "platform/input.h"
#include "platform/install_settings.h"
#include "platform/instance_lock.h"
#include "platform/services.h"
#include "platform/sound_library.h"
#include "shell/main_form.h"
#include "support/recording_message_box.h"

namespace tessel::bench {

// A sound library that plays nothing and says every call went well.
class SilentSound : public platform::SoundLibrary {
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

class BenchGame {
 public:
  // `prepare` may put files into the installation folder (its "Saves" exists) before start-up.
  explicit BenchGame(StartOptions options,
                     const std::function<void(const std::filesystem::path& install)>& prepare = nullptr);
  ~BenchGame();
  bool Ok() const { return ok_; }
  TMainForm& Form() { return *form_; }
  GameFlow& Flow() { return form_->Flow(); }
  // One 33 ms frame.
  void Frame();
  // Frames until `done` holds, at most `cap`; false when it never did.
  bool FramesUntil(const std::function<bool()>& done, int cap = 3000);

 private:
  std::filesystem::path folder_;
  platform::FakeClock clock_;
  platform::RecordingMessageBox messages_;
  platform::HeadlessPresenter presenter_;
  NoInput input_;
  platform::HeadlessDisplay display_;
  platform::InstallSettings install_;
  platform::Files files_;
  std::unique_ptr<platform::InstanceLock> lock_;
  SilentSound sound_;
  std::unique_ptr<platform::Services> services_;
  std::unique_ptr<TMainForm> form_;
  bool ok_ = false;
};

}  // namespace tessel::bench
