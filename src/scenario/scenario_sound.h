// Sound state of the scenario player: the current music track, the last voice with its replay
// reference, whether a voice plays, and the music, effect and voice records.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class TScnPlay;

class ScenarioSound {
 public:
  explicit ScenarioSound(TScnPlay& player);
  ~ScenarioSound();

  void Music(char mode, int track);                          // 'M'
  void Effect(int volume, int flag, std::string_view name);  // 'W'
  // '#': the operands become the current message's voice reference and the voice starts.
  void Voice(std::span<const uint8_t> operands);
  void StopVoice();
  // Plays the last voice again; true while it plays.
  bool Replay();
  void StopAll();  // music, effects and voice (Stop, Reset)
  // Polls the voice; true while it plays.
  bool VoicePlaying();
  // The voice reference of the current message, for replay and the history.
  std::span<const uint8_t> ReplayReference() const { return replay_; }
  void ClearReplayReference() { replay_.fill(0); }
  void SetReplayReference(std::span<const uint8_t> reference);
  bool HasReplayReference() const;

  int CurrentTrack() const { return current_track_; }
  void SetVoicePackPath(std::string path) { voice_pack_path_ = std::move(path); }
  const std::vector<uint8_t>& LastVoice() const { return last_voice_; }

 private:
  TScnPlay& player_;
  int current_track_ = 0;
  std::string voice_pack_path_;
  std::vector<uint8_t> last_voice_;
  std::array<uint8_t, 20> replay_{};
  bool voice_playing_ = false;
};

}  // namespace tessel
