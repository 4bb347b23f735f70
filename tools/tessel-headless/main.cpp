// tessel-headless: runs the whole game without a window, on a fake 33 ms clock, from an input script.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/text.h"
#include "headless/headless_run.h"
#include "platform/files.h"

namespace {

// Printed to standard output for --help with status 0. It is also printed when no SCRIPT is given,
// but then the exit status is 4, the code for a bad script.
void PrintHelp() {
  std::printf(
      "usage: tessel-headless [--data DIR] [--saves DIR] [--config DIR] [--seed N] [--desktop WxH]\n"
      "                       [--scenario NAME] SCRIPT\n"
      "\n"
      "Runs the game as the window does (start-up, frames, input routing, closing) with no window, on a\n"
      "fake clock of 33 ms a frame, from the input script SCRIPT.\n"
      "\n"
      "  --data DIR     the installation folder (default: FOLDER of the settings file)\n"
      "  --saves DIR    the save folder (default: a new temporary folder, removed at the end, so that\n"
      "                 a run never reads or writes the player's own saves and system file)\n"
      "  --config DIR   the configuration folder holding brindle/Install.ini and the lock file\n"
      "                 (default: $XDG_CONFIG_HOME, the lock in $XDG_RUNTIME_DIR)\n"
      "  --seed N       seed of the engine's random generator (default 1)\n"
      "  --desktop WxH  the size of the desktop the run pretends to have (default 1920x1080)\n"
      "  --scenario NAME  start the story at the scenario NAME at once (default: the title screen)\n"
      "\n"
      "SCRIPT holds one event a line (\"#\" starts a comment); frames count from 0:\n"
      "  FRAME move X Y | down BUTTON X Y | up BUTTON X Y | click BUTTON X Y | dblclick BUTTON X Y\n"
      "  FRAME key NAME | keydown NAME | keyup NAME | wheel up|down | text UTF8 | editing UTF8\n"
      "  FRAME close | activate | deactivate | repaint\n"
      "  FRAME shot FILE.png | state FILE.json | save FILE | load FILE | movie FILE | quit\n"
      "  FRAME button PAD | buttondown PAD | buttonup PAD\n"
      "  FRAME waitfor LIMIT COND... | pages LIMIT HAND COND... | skim LIMIT HAND COND...\n"
      "BUTTON: left, right, middle. NAME: Enter, Escape, Space, Ctrl, Up, Down, Left, Right,\n"
      "Tab, Shift+Tab, Backspace, Delete, Home, End, PageUp, PageDown, F1..F12, Numpad0..Numpad9,\n"
      "a letter, Alt+Enter. PAD: a game controller's A, B, X, Y, Back, Start, LeftShoulder,\n"
      "RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, given to the game as the keys the window's\n"
      "controller mapping makes of them. Input reaches the game before its frame runs; shot,\n"
      "state, save, load, quit and the waits act after it. quit closes as the close button does without asking;\n"
      "close asks, and message boxes take their default answer. The run ends after the last event.\n"
      "\n"
      "shot writes the picture presented in the window; state writes one JSON object with the\n"
      "shell's mode and the scenario player's state. waitfor runs frames until that state meets every\n"
      "COND (MEMBER=VALUE or MEMBER!=VALUE against the first MEMBER, alternatives split by \"|\": mode=2,\n"
      "state=11|12, file=\"end01\"); more than LIMIT frames is an error (exit 4). pages waits the same way\n"
      "and answers the story meanwhile as a reader with HAND (keys, pad or mouse) does: every wait for\n"
      "the reader with Enter, A or a left click, every selection with its first item, a looping frame\n"
      "animation with Escape, B or a right click; skim answers the waits by turning skip mode on ('S',\n"
      "Back or the window menu's SKIP). Frames of later\n"
      "events count from the frame at which a wait ended. movie plays FILE as the opening movie over the\n"
      "story (as the scenario's \"OpeningMovie\" does): it is decoded on the fake clock, Escape or\n"
      "the right button stops it, and the story goes on when it ends.\n"
      "\n"
      "Exit codes: 0 normal end, 1 another copy runs, 2 the lock could not be taken, 3 start-up\n"
      "stopped (its message on standard error), 4 a bad script or an output that could not be written.\n");
}

// A new empty folder in the system's temporary folder; none when it cannot be made.
std::optional<std::filesystem::path> MakeTemporaryFolder() {
  // Any failure, whether finding the temporary directory or creating the folder, gives no folder.
  // main then exits with 4.
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return std::nullopt;
  // mkdtemp needs the pattern to end in exactly six X characters.
  std::string pattern = (base / "tessel-headless-XXXXXX").string();
  // mkdtemp writes the unique name over the X characters in place, so `pattern` holds the created
  // folder's path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return std::filesystem::path(pattern);
}

// "1280x720" sets 1280 and 720 and returns true. "1280" (one field read) and "0x720" (zero width)
// return false. Both numbers are written into `size` even on failure, which is harmless because
// main then stops with an error. Text after the second number is ignored.
bool ParseSize(std::string_view text, tessel::platform::DisplaySize& size) {
  return std::sscanf(std::string(text).c_str(), "%dx%d", &size.width, &size.height) == 2 && size.width > 0 &&
         size.height > 0;
}

}  // namespace

// Options may appear in any order. Each option that takes a value consumes the next argument only
// if there is one. An option given with nothing after it, an unknown dash argument, or a second
// script path all exit with status 4.
int main(int argc, char** argv) {
  tessel::tools::HeadlessOptions options;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    } else if (arg == "--data" && has_value) {
      options.data_folder = argv[++i];
    } else if (arg == "--saves" && has_value) {
      options.save_folder = argv[++i];
    } else if (arg == "--config" && has_value) {
      options.config_folder = argv[++i];
    } else if (arg == "--seed" && has_value) {
      // strtoul turns a non-numeric seed into 0, so "--seed abc" runs with seed 0 and is not
      // rejected.
      options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--scenario" && has_value) {
      // Scenario names are CP932 in the archive; the command line is UTF-8.
      const std::string_view name = argv[++i];
      // When the UTF-8 name has no CP932 form, its bytes are passed on unchanged.
      options.first_scenario = tessel::Utf8ToCp932(name).value_or(std::string(name));
    } else if (arg == "--desktop" && has_value && ParseSize(argv[i + 1], options.desktop)) {
      ++i;
    } else if (!arg.starts_with("-") && script.empty()) {
      script = arg;
    } else {
      std::fprintf(stderr, "tessel-headless: unexpected argument \"%s\" (see --help)\n", argv[i]);
      return 4;
    }
  }
  if (script.empty()) {
    PrintHelp();
    return 4;
  }
  options.script = script;
  tessel::platform::IgnoreFileSizeLimitSignal();  // a save over the file-size limit fails as a save
  // Without --saves the run keeps its saves and system file to itself, in a folder of its own.
  std::optional<std::filesystem::path> own_saves;
  // A temporary folder is made only when --saves was not given. own_saves records that, so only
  // this folder is removed at the end.
  if (!options.save_folder) {
    own_saves = MakeTemporaryFolder();
    if (!own_saves) {
      std::fprintf(stderr, "tessel-headless: no temporary save folder could be made (see --saves)\n");
      return 4;
    }
    options.save_folder = *own_saves;
  }
  // RunHeadless's result is the exit status; its meanings are the ones listed in the help text.
  const int code = tessel::tools::RunHeadless(options, "tessel-headless");
  if (own_saves) {
    std::error_code error;
    // Removal goes through an error_code, so a failed cleanup neither throws nor changes the exit
    // status.
    std::filesystem::remove_all(*own_saves, error);
  }
  return code;
}
