// tessel-play: runs one scenario file of the game data headless, on the game's own frame driver and
// a fake 33 ms clock, driven by an input script, writing screenshots and state dumps where the
// script asks for them.
#include <cstdio>
#include <string>

#include "headless/headless_run.h"
#include "toolkit/cli.h"

namespace {

// The help text goes to stdout even when main shows it for a wrong argument count; that case
// returns 2.
void PrintHelp() {
  std::printf(
      "usage: tessel-play DATA_DIR SCENARIO SCRIPT\n"
      "\n"
      "Runs scenario file SCENARIO (its entry name in tessel.scb, UTF-8) from the game data in DATA_DIR\n"
      "(tessel.scb, and tessel.arc, tessel2.arc, tessel.BMX, tessel.wsm and tessel.vpk when present) with\n"
      "the game's frame driver, compositor, text windows, scenario player and sound, headless, on a fake\n"
      "clock of 33 ms a frame (sound plays in real time: SDL_AUDIODRIVER=disk records it).\n"
      "No other file is needed and no system file is read or written.\n"
      "\n"
      "SCRIPT holds one event a line (\"#\" starts a comment); frames count from 0:\n"
      "  FRAME move X Y | down BUTTON X Y | up BUTTON X Y | click BUTTON X Y\n"
      "  FRAME key NAME | keydown NAME | keyup NAME | wheel up|down | text UTF8\n"
      "  FRAME shot FILE.png | state FILE.json | save FILE | load FILE | quit\n"
      "BUTTON: left, right, middle. NAME: Enter, Escape, Space, Ctrl, Up, Down, Left, Right,\n"
      "Numpad0..Numpad9, a letter, Alt+Enter. Input reaches the player before its frame runs; shot,\n"
      "state, save, load and quit act after it. The run ends after the script's last event.\n"
      "\n"
      "state writes one JSON object: the shell's mode, the state code, current file, read position\n"
      "(offset in the file), paused, skip and auto switches, the non-zero flags and registers by slot,\n"
      "and more. The whole game (start-up, system file) runs with tessel-headless.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Help is recognised only as the sole argument; among three arguments, "--help" is taken as a
  // data folder, scenario or script.
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    PrintHelp();
    return 0;
  }
  if (argc != 4) {
    PrintHelp();
    return 2;
  }
  // The UTF-8 scenario argument is converted to the CP932 entry name. An empty result ends the run
  // with exit 1.
  auto scenario = tessel::tools::ToCp932OrReport(argv[2]);
  if (!scenario) return 1;
  tessel::tools::HeadlessOptions options;
  options.data_folder = argv[1];
  options.first_scenario = *scenario;
  // Restricts the run to the one scenario; the help text points to tessel-headless for the whole
  // game.
  options.scenario_only = true;
  options.script = argv[3];
  // The exit status is whatever RunHeadless returns.
  return tessel::tools::RunHeadless(options, "tessel-play");
}
