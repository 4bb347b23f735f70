// A main window over headless services and an installation folder that links the sample game's data,
// for the shell's start-up, frame, input and closing tests.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
#include "support/recording_sound_library.h"
#include "support/temp_folder.h"

namespace tessel::test {

// Events queued by the test; waiting with none queued lets the fake time pass.
class QueuedInput : public platform::InputSource {
 public:
  explicit QueuedInput(platform::Clock& clock) : clock_(clock) {}
  void Push(platform::InputEvent event) { events_.push_back(std::move(event)); }
  bool PollEvent(platform::InputEvent& event) override;
  void WaitEvent(uint32_t timeout_ms) override;

 private:
  platform::Clock& clock_;
  std::deque<platform::InputEvent> events_;
};

// The sample game's data files, as named in the installation folder.
inline const std::vector<std::string> kGameFiles = {"tessel.scb", "tessel.arc", "tessel2.arc",
                                                    "tessel.BMX", "tessel.wsm", "tessel.vpk"};

class ShellFixture {
 public:
  // Installs every game file except those in `missing` (links to the built data). The game plays
  // through `sound_library` when one is given, else through `sound`, which records the calls.
  explicit ShellFixture(const std::vector<std::string>& missing = {}, platform::SoundLibrary* sound_library = nullptr);

  // Options that start the story at `scenario` at once, without the title.
  static StartOptions Story(std::string scenario = "NewGame") {
    StartOptions options;
    options.first_scenario = std::move(scenario);
    options.close_at_story_end = true;
    return options;
  }
  // Creates the window and runs its start-up; false when start-up stopped. By default the story
  // starts at once; StartOptions{} starts at the title, as the game does.
  bool Start(StartOptions options = Story());
  // Start, show, and run frames until `frames` frames have run.
  bool StartAndRun(int frames);
  void RunFrames(int frames);
  // Routes the queued events, then runs one frame.
  void Frame();
  void Send(platform::InputEvent event);
  void Click(int x, int y, int button = platform::button::kLeft);
  void Key(int key, uint8_t shift = 0);
  // Moves the pointer to (x, y) and runs one frame.
  void Move(int x, int y);
  // Runs frames, answering every click, page and corner wait with a click at (x, y), until `done`
  // holds (true) or `max_frames` frames have run (false, reported as a failure).
  bool PlayUntil(const std::function<bool(TScnPlay&)>& done, int x, int y, int max_frames = 6000);

  std::filesystem::path SaveFolder() const { return folder.path() / "install" / "Saves"; }
  std::filesystem::path SystemFilePath() const { return SaveFolder() / "TSL_X.SAV"; }
  // Messages shown so far, as UTF-8.
  std::vector<std::string> MessagesUtf8() const;

  TempFolder folder;
  std::filesystem::path install_folder;
  platform::FakeClock clock;
  platform::RecordingMessageBox messages;
  platform::HeadlessPresenter presenter;
  QueuedInput input{clock};
  platform::HeadlessDisplay display;
  platform::InstallSettings install;
  platform::Files files;
  platform::InstanceLock lock;
  RecordingSoundLibrary sound;
  platform::Services services;
  std::unique_ptr<TMainForm> form;
};

}  // namespace tessel::test
