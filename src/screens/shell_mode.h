// The main window's mode: which screen owns the picture and the input. The numbers are stable; other
// screens compare against them.
#pragma once
#include <cstdint>

namespace tessel {

enum ShellMode : int32_t {
  kModeNone = 0,           // before start-up completes; no frame runs
  kModeMovie = 1,          // the opening movie plays
  kModeTitle = 2,          // the title screen
  kModeGame = 4,           // the story runs with the window menu
  kModeExtras = 5,         // the extras screen
  kModeStarting = 6,       // start-up finished; the first frame applies the screen setting
  kModeSaveLoad = 10,      // the save/load panel
  kModeConfig = 11,        // the configuration screen
  kModeDialog = 12,        // a yes/no confirmation dialog
  kModeRecollection = 13,  // a scene replays from the extras
  kModeKeyMenu = 16,       // the key menu
};

}  // namespace tessel
