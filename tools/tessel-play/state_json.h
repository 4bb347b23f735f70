// The scenario player's state as one JSON object (for tessel-play's "state"
// event).
#pragma once
#include <cstdint>
#include <string>

namespace tessel {
class TScnPlay;
}

namespace tessel::tools {

// {"frame", "state", "file", "position", "paused", "skip", "auto", "running",
// "ended", "scene",
//  "message", "message_read", "calls", "window", "text", "flags", "registers"};
//  texts as UTF-8;
// flags and registers list the non-zero slots.
std::string PlayerStateJson(TScnPlay& player, uint32_t frame);

}  // namespace tessel::tools
