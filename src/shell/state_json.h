// The scenario player's and the shell's state as one JSON object, for the "state" event of
// headless runs.
#pragma once
#include <cstdint>
#include <string>

namespace tessel {
class TScnPlay;
class TMainForm;
class GameFlow;
}  // namespace tessel

namespace tessel {

// {"frame", "state", "file", "position", "paused", "skip", "auto", "running",
// "ended", "scene", "last_load"
// (empty, "restored" or "refused: reason"),
//  "message", "message_read", "calls", "window", "text", "flags", "registers"};
//  texts as UTF-8;
// flags and registers list the non-zero slots.
std::string PlayerStateJson(TScnPlay& player, uint32_t frame);
// The open modal form, as the members of the shell's object: `"name", "names": [surname, given
// name]` (the edits' texts) while the name dialog is open, else `""`.
std::string NameDialogJson(const GameFlow& flow);
// Whether an emblem of the point overlay is turning over the story (its count changed a moment ago).
bool EmblemsTurning(const GameFlow& flow);
// The same object with the shell's "mode", "full_screen", "frames" (frames run), "player_updates",
// "dialog" (with "names") and "emblems_turning" first.
std::string ShellStateJson(TMainForm& form, uint32_t frame);

}  // namespace tessel
