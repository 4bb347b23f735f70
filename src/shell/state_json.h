// The scenario player's and the shell's state as one JSON object, for the "state" event of
// headless runs.
#pragma once
#include <cstdint>
#include <string>

namespace tessel {
class TScnPlay;
class TMainForm;
}  // namespace tessel

namespace tessel {

// {"frame", "state", "file", "position", "paused", "skip", "auto", "running",
// "ended", "scene", "last_load"
// (empty, "restored" or "refused: reason"),
//  "message", "message_read", "calls", "window", "text", "flags", "registers"};
//  texts as UTF-8;
// flags and registers list the non-zero slots.
std::string PlayerStateJson(TScnPlay& player, uint32_t frame);
// The same object with the shell's "mode", "full_screen", "frames" (frames run) and
// "player_updates" first.
std::string ShellStateJson(TMainForm& form, uint32_t frame);

}  // namespace tessel
