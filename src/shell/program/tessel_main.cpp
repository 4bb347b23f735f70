// tessel: the game in its window. Reads the installation settings, opens the SDL window and runs the
// main window's start-up, frames and close sequence.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/install_settings.h"
#include "platform/instance_lock.h"
#include "platform/sdl/sdl_audio_out.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_window.h"
#include "platform/services.h"
#include "shell/frame_loop.h"
#include "shell/process_entry.h"
#include "sound/sound_library.h"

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
        "usage: tessel\n"
        "\n"
        "Starts the game in its window. The game's data is looked for in the folder named by FOLDER in\n"
        "the [tessel.exe] section of $XDG_CONFIG_HOME/brindle/Install.ini, else beside this program;\n"
        "saved games go to SAVE_FOLDER, else the data folder's Saves (or ~/.local/share/tessel/Saves\n"
        "when that cannot be written). SCALE=N shows the picture N times its size in the window.\n"
        "Alt+Enter switches between the window and full screen.\n"
        "Without a display, run the game headless: tessel-headless --help.\n");
    return 0;
  }
  platform::InstallSettings install =
      platform::ReadInstallSettings(platform::InstallSettingsPath(platform::ConfigHome()));
  std::string error;
  std::unique_ptr<platform::SdlWindow> window = platform::SdlWindow::Create(install.scale, &error);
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
  options.default_install_folder = ExecutableFolder(argv[0]);
  options.program_folder = ExecutableFolder(argv[0]);
  return RunGameProcess(services, options, [&](TMainForm& form) {
    RunUntilClosed(form, input);
    return kExitOk;
  });
}
