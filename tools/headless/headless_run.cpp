// The headless run: services for a run without a window, the scripted frame loop and the after-frame
// events (screenshots of the presented picture, state dumps, saving and restoring games).
#include "headless/headless_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless_presenter.h"
#include "platform/input_script.h"
#include "platform/install_settings.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/services.h"
#include "scenario/core/scn_play.h"
#include "shell/frame_loop.h"
#include "shell/process_entry.h"
#include "shell/state_json.h"
#include "sound/game_clock_voices.h"
#include "sound/sonel_library.h"
#include "toolkit/png_io.h"

namespace tessel::tools {
namespace {

namespace fs = std::filesystem;
constexpr int kExitScriptError = 4;

// The presented window picture as an RGB image.
RgbaImage PresentedImage(const platform::HeadlessPresenter& presenter) {
  RgbaImage image;
  image.Width = presenter.Width();
  image.Height = presenter.Height();
  image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height * 4);
  const uint8_t* rgb = presenter.Rgb();
  for (size_t i = 0, n = static_cast<size_t>(image.Width) * image.Height; i < n; ++i) {
    image.Pixels[i * 4] = rgb[i * 3];
    image.Pixels[i * 4 + 1] = rgb[i * 3 + 1];
    image.Pixels[i * 4 + 2] = rgb[i * 3 + 2];
    image.Pixels[i * 4 + 3] = 255;
  }
  return image;
}

// Shot, state, save and load after a frame; an error text ends the run.
std::string AfterFrame(TMainForm& form, const platform::HeadlessPresenter& presenter, const platform::InputEvent& event,
                       uint32_t frame) {
  using Kind = platform::InputEventKind;
  std::string error;
  switch (event.kind) {
    case Kind::kShot:
      if (!WritePng(event.text, PresentedImage(presenter), &error)) return event.text + ": " + error;
      break;
    case Kind::kState: {
      std::ofstream out(event.text, std::ios::binary);
      out << ShellStateJson(form, frame) << "\n";
      if (!out) return event.text + ": cannot write";
      break;
    }
    case Kind::kSave:
      if (!form.Player().SaveState(event.text)) return event.text + ": the game could not be saved";
      break;
    case Kind::kLoad:
      if (!form.Player().RestoreState(event.text)) {
        // The refusal also shows in the next state dump ("last_load").
        std::fprintf(stderr, "%s: the saved game was refused (%s); the game goes on unchanged\n", event.text.c_str(),
                     form.Player().LastRestoreError().c_str());
      }
      break;
    case Kind::kMovie:
      if (!form.StartOpeningMovie(event.text)) {
        std::fprintf(stderr, "%s: the movie did not start; the game goes on\n", event.text.c_str());
      }
      break;
    default:
      break;
  }
  return {};
}

}  // namespace

int RunHeadless(const HeadlessOptions& options, std::string_view tool) {
  std::string error;
  auto script = platform::LoadInputScript(options.script.string(), &error);
  if (!script) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(tool.size()), tool.data(), error.c_str());
    return kExitScriptError;
  }
  const fs::path config_home = options.config_folder ? *options.config_folder : platform::ConfigHome();
  platform::InstallSettings install = platform::ReadInstallSettings(platform::InstallSettingsPath(config_home));
  if (!options.data_folder.empty()) install.folder = options.data_folder.string();
  if (options.save_folder) install.save_folder = options.save_folder->string();

  platform::FakeClock clock;
  platform::StderrMessageBox messages;
  platform::HeadlessPresenter presenter;
  platform::ScriptedInput input(*script, clock);
  platform::HeadlessDisplay display(options.desktop);
  platform::Files files;
  platform::InstanceLock lock(options.config_folder ? *options.config_folder : platform::InstanceLock::DefaultFolder(),
                              "tessel.lock");
  // Headless runs are heard nowhere unless SDL_AUDIODRIVER names a driver (the disk driver records).
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SonelLibrary library;
  // The voice lasts its length on the fake clock, so that a run that waits for voices (auto mode)
  // repeats exactly, however fast the machine runs.
  GameClockVoices sound(library, clock);
  platform::Services services{clock, messages, presenter, input, display, install, files, lock, sound, options.seed};

  StartOptions start;
  start.default_install_folder = options.data_folder;
  start.first_scenario = options.first_scenario;
  // A story started by name ends the run when it ends, as the game with --scenario does.
  start.close_at_story_end = !options.first_scenario.empty();
  start.scenario_only = options.scenario_only;
  std::string run_error;
  const int code = RunGameProcess(services, start, [&](TMainForm& form) {
    run_error = RunScript(form, input, script->LastFrame(), [&](const platform::InputEvent& event, uint32_t frame) {
      return AfterFrame(form, presenter, event, frame);
    });
    return run_error.empty() ? 0 : kExitScriptError;
  });
  if (!run_error.empty()) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(tool.size()), tool.data(), run_error.c_str());
  }
  return code;
}

}  // namespace tessel::tools
