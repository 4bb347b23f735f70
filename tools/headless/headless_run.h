// A headless run of the game: the same shell and engine as the window, on a fake 33 ms clock, with
// input from a script, pictures presented into memory and message boxes answered with their default.
// Shared by tessel-headless (the whole game) and tessel-play (one scenario file).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/display.h"

namespace tessel::tools {

struct HeadlessOptions {
  std::filesystem::path script;                        // the input script
  std::filesystem::path data_folder;                   // installation folder (default: the settings')
  std::optional<std::filesystem::path> save_folder;    // overrides the settings' save folder
  std::optional<std::filesystem::path> config_folder;  // holds brindle/Install.ini and the lock file
  uint32_t seed = 1;                                   // the engine's random generator
  platform::DisplaySize desktop{1920, 1080};
  std::string first_scenario;  // CP932; empty: the title screen
  bool scenario_only = false;  // tessel-play: just this scenario from the archives present
};

// Runs the script; returns the process exit code (0 after a normal end). Problems with the script or
// its outputs are written to standard error with `tool` in front and give exit code 4.
int RunHeadless(const HeadlessOptions& options, std::string_view tool);

}  // namespace tessel::tools
