// Sound state of the scenario player: music track memory, the last voice and its replay reference.
// Nothing is heard until a sound library is attached; the state follows every command regardless.
#include "scenario/scenario_sound.h"

#include <algorithm>

#include "scenario/scn_play.h"

namespace tessel {

ScenarioSound::ScenarioSound(TScnPlay& player) : player_(player) {}
ScenarioSound::~ScenarioSound() = default;

void ScenarioSound::Music(char mode, int track) {
  if (track == 0 || mode == '>') {
    current_track_ = 0;
    return;
  }
  current_track_ = track;
}

void ScenarioSound::Effect(int volume, int flag, std::string_view name) {}

void ScenarioSound::Voice(std::span<const uint8_t> operands) {
  last_voice_.assign(operands.begin(), operands.end());
  SetReplayReference(operands);
  if (player_.SkipThisFrame()) return;
  voice_playing_ = false;
}

void ScenarioSound::StopVoice() { voice_playing_ = false; }

bool ScenarioSound::Replay() {
  voice_playing_ = false;
  return voice_playing_;
}

void ScenarioSound::StopAll() {
  current_track_ = 0;
  StopVoice();
}

bool ScenarioSound::VoicePlaying() { return voice_playing_; }

void ScenarioSound::SetReplayReference(std::span<const uint8_t> reference) {
  replay_.fill(0);
  std::copy_n(reference.begin(), std::min(reference.size(), replay_.size()), replay_.begin());
}

bool ScenarioSound::HasReplayReference() const {
  return std::any_of(replay_.begin(), replay_.end(), [](uint8_t b) { return b != 0; });
}

}  // namespace tessel
