// tessel: the game in its window. Reads the installation settings, opens the SDL window and runs the
// main window's start-up, frames and close sequence.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "common/text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/install_settings.h"
#include "platform/instance_lock.h"
#include "platform/sdl/lost_display.h"
#include "platform/sdl/sdl_audio_out.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_window.h"
#include "platform/services.h"
#include "shell/data_location.h"
#include "shell/frame_log.h"
#include "shell/frame_loop.h"
#include "shell/process_entry.h"
#include "shell/save_folder.h"
#include "shell/state_file.h"
#include "sound/sonel_library.h"

namespace {

namespace fs = std::filesystem;

// The folder of the running executable: the default installation folder.
fs::path ExecutableFolder(const char* argv0) {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) self = fs::absolute(argv0, error);
  return self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessel;
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf(
        "usage: tessel [--scenario NAME]\n"
        "\n"
        "Starts the game in its window. The game's data is looked for in the folder named by FOLDER in\n"
        "the [tessel.exe] section of $XDG_CONFIG_HOME/brindle/Install.ini, else beside this program,\n"
        "else in the installed prefix's share/tessel; saved games go to SAVE_FOLDER, else the data\n"
        "folder's Saves (~/.local/share/tessel/Saves for an installed prefix, or when that cannot be\n"
        "written). SCALE=N shows the picture N times its size in the window.\n"
        "Alt+Enter switches between the window and full screen.\n"
        "--scenario NAME starts the story at the scenario NAME at once, without the title, and closes\n"
        "the game when that story ends (for authors trying a scenario, and for measurements).\n"
        "Without a display, run the game headless: tessel-headless --help.\n"
        "\n"
        "Environment:\n"
        "  TESSEL_PRESENT=surface|renderer  present through the window's surface (scaled by the game, only\n"
        "                                   changed pixels sent) or through SDL's renderer; by default the\n"
        "                                   renderer when it runs on a graphics processor\n"
        "  TESSEL_STATE_FILE=FILE           keep FILE holding the game's state as JSON (as tessel-headless's\n"
        "                                   state event), rewritten whenever the story moves on\n"
        "  TESSEL_FRAME_LOG=FILE            write one line a frame to FILE: its start and its work in ms\n");
    return 0;
  }
  platform::InstallSettings install =
      platform::ReadInstallSettings(platform::InstallSettingsPath(platform::ConfigHome()));
  std::string error;
  std::unique_ptr<platform::SdlWindow> window =
      platform::SdlWindow::Create(install.scale, platform::ParsePresentPath(std::getenv("TESSEL_PRESENT")), &error);
  if (!window) {
    std::fprintf(stderr,
                 "tessel: no window could be opened (%s).\n"
                 "Without a display the game runs headless: tessel-headless --data DIR SCRIPT (see --help).\n",
                 error.c_str());
    return kExitStartupFailed;
  }
  platform::SteadyClock clock;
  platform::SdlMessageBox messages(window->Window());
  platform::SdlInput input(*window);
  platform::Files files;
  platform::InstanceLock lock(platform::InstanceLock::DefaultFolder(), "tessel.lock");
  SonelLibrary sound;                 // closes the audio device last
  platform::SdlAudioOut movie_audio;  // mixes into the library's device while it is open
  platform::Services services{clock,   messages, *window, input, *window,
                              install, files,    lock,    sound, static_cast<uint32_t>(::getpid()) ^ clock.NowMs()};
  services.movie_audio = &movie_audio;
  StartOptions options;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--scenario") {
      const std::string_view name = argv[i + 1];
      options.first_scenario = Utf8ToCp932(name).value_or(std::string(name));
      options.close_at_story_end = true;
    }
  }
  // The build tree and a copied folder hold the data and the libraries beside the program; an
  // installed prefix holds them in its own folders.
  const fs::path program_folder = ExecutableFolder(argv[0]);
  options.installed_data_folder = InstalledFolder(program_folder, TESSEL_DATA_FROM_PROGRAM);
  options.default_install_folder =
      FirstFolderHolding(kScenarioArchiveFile, {program_folder, options.installed_data_folder});
  options.program_folder = FirstFolderHolding(
      kSoundLibraryFile, {program_folder, InstalledFolder(program_folder, TESSEL_LIBRARY_FROM_PROGRAM)});
  // What scripts and measurements ask for through the environment.
  std::unique_ptr<StateFileWriter> state_file;
  if (const char* path = std::getenv("TESSEL_STATE_FILE"); path && *path) {
    state_file = std::make_unique<StateFileWriter>(path, std::string("\"present\": \"") + window->PathName() + "\"");
  }
  std::unique_ptr<FrameLog> frame_log;
  if (const char* path = std::getenv("TESSEL_FRAME_LOG"); path && *path) frame_log = std::make_unique<FrameLog>(path);
  // A file-size limit fails a save instead of ending the game; a lost display still writes the
  // system file.
  platform::IgnoreFileSizeLimitSignal();
  return RunGameProcess(services, options, [&](TMainForm& form) {
    platform::SetEmergencyClose([&form] { form.WriteSystemFile(); });
    RunUntilClosed(form, input, [&] {
      if (frame_log) frame_log->AfterFrame(form, clock.NowMs());
      if (state_file) state_file->AfterFrame(form);
    });
    if (state_file) state_file->Write(form);
    platform::SetEmergencyClose(nullptr);  // the window's own close writes it from here on
    return kExitOk;
  });
}
