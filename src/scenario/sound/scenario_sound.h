// Sound control of the scenario player: the music, effect and voice records with the current track
// and the last voice, replay and the voice poll, the interface sounds, the library's start-up with the
// saved settings and the settings changed at run time.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class TArcLoad;
namespace platform {
class Files;
class SoundLibrary;
}  // namespace platform

// The sound settings of the system file as the library needs them.
struct SoundSettings {
  int mute_bits = 0;       // bit 0 music off, bit 2 effects off (voices: the volume rule)
  int music_volume = 50;   // 0 .. 99
  int effect_volume = 70;  // 0 .. 99
};

// The interface sounds every menu and script button plays.
enum class InterfaceSound { kClick, kFocus };

// Voice operands (offsets from the first operand byte).
inline constexpr size_t kVoiceClassOffset = 9;
inline constexpr size_t kVoiceSourceOffset = 10;
inline constexpr size_t kVoiceSizeOffset = 12;
inline constexpr size_t kVoiceClipOffset = 16;  // the clip offset, or the loose file's name
inline constexpr uint8_t kVoiceLooseFile = 255;
inline constexpr size_t kVoiceReferenceBytes = 20;  // what the save state keeps of a voice

// Where a loose-file voice reference cut short by a save finds its whole name: the history.
class VoiceHistory {
 public:
  // The newest voice reference that begins with `prefix` and is longer; none when there is none.
  virtual std::optional<std::vector<uint8_t>> FindVoice(std::span<const uint8_t> prefix) const = 0;

 protected:
  ~VoiceHistory() = default;
};

class ScenarioSound {
 public:
  // The volume rule for a voice (0 muted; empty: full volume), and the player's flag of a skipped
  // frame, in which effects and voices are not started.
  using VoiceVolumeRule = std::function<int(std::span<const uint8_t> voice)>;
  ScenarioSound(const VoiceVolumeRule& voice_volume, const bool& skip_this_frame);
  ~ScenarioSound();

  // The library the sounds go to and the files loose voices are found among; with none attached the
  // state follows every command and nothing is heard.
  void Attach(platform::SoundLibrary* library, const platform::Files* files);
  platform::SoundLibrary* Library() const { return library_; }
  // The main archive, whose "SE\" entries are the effects (none: effects are silent).
  void AttachMainArchive(TArcLoad* archive) { main_archive_ = archive; }
  // The history, where a cut loose-file voice reference finds its whole name (none: it stays cut).
  void AttachHistory(const VoiceHistory* history) { history_ = history; }

  // ---- start-up
  // Starts the library, loads the music file and applies the settings (clamped to their ranges).
  void StartLibrary(std::string_view music_file_path, const SoundSettings& settings);
  // Registers the resident clips "click" and "focus" from the main archive; a missing entry is skipped.
  void LoadInterfaceSounds(TArcLoad& main_archive);

  // ---- records and commands
  void Music(char mode, int track);                          // 'M'
  void Effect(int volume, int flag, std::string_view name);  // 'W'
  // The one-shot effect: "SE\" + name from the main archive, no channel name, no skip test.
  void OneShotEffect(std::string_view name, int volume);
  // '#': the operands become the last voice and the current message's voice reference; the voice
  // starts.
  void Voice(std::span<const uint8_t> operands);
  void StopVoice();
  // Plays the last voice again; true while it plays.
  bool Replay();
  // Plays `voice` (a history line's reference) as replay does, leaving the last voice as it is.
  bool ReplayVoice(std::span<const uint8_t> voice);
  void StopAll();  // music, effects and voice (Stop, Reset)
  // Polls the voice; true while it plays.
  bool VoicePlaying();
  void PlayInterfaceSound(InterfaceSound sound);
  // The menus' sound handler: event 0 (click) and 1 (focus) play their clip; unfocus and cancel are
  // silent.
  void MenuSound(int event);

  // ---- settings at run time
  // Music on: a current track starts again from its beginning.
  void SetMusicEnabled(bool on);
  void SetEffectsEnabled(bool on);
  void SetMusicVolume(int volume);
  void SetEffectVolume(int volume);

  // The voice reference of the current message, for replay and the history: the first 20 operand
  // bytes, and for a loose-file voice its whole name up to its zero byte when that is longer (the
  // save state keeps the first 20 bytes; the history line keeps the name when it fits).
  std::span<const uint8_t> ReplayReference() const { return replay_; }
  void ClearReplayReference() { replay_.assign(kVoiceReferenceBytes, 0); }
  // A reference that differs from the last voice (a restored game) becomes the last voice, so that
  // replay plays it. A loose-file reference cut to 20 bytes (a save keeps no more) takes its whole
  // name from the last voice or the newest history line that begins with it.
  void SetReplayReference(std::span<const uint8_t> reference);
  bool HasReplayReference() const;

  int CurrentTrack() const { return current_track_; }
  void SetVoicePackPath(std::string path) { voice_pack_path_ = std::move(path); }
  const std::vector<uint8_t>& LastVoice() const { return last_voice_; }

 private:
  // Plays `voice` as the voice command's last steps (or replay's); returns voice playing.
  bool PlayVoiceOperands(std::span<const uint8_t> voice, bool replay);
  // The loose file of `voice` played whole at `volume`.
  bool PlayLooseVoice(std::span<const uint8_t> voice, int volume);
  // Plays the main archive's entry "SE\" + `entry` on the effect channels; a missing entry plays nothing.
  void PlayArchiveEffect(std::string_view entry, std::string_view channel, int volume, int flag);
  int RuleVolume(std::span<const uint8_t> voice) const;

  const VoiceVolumeRule& voice_volume_;
  const VoiceHistory* history_ = nullptr;
  const bool& skip_this_frame_;
  TArcLoad* main_archive_ = nullptr;
  platform::SoundLibrary* library_ = nullptr;
  const platform::Files* files_ = nullptr;
  int current_track_ = 0;
  std::string voice_pack_path_;
  std::vector<uint8_t> last_voice_;
  std::vector<uint8_t> replay_ = std::vector<uint8_t>(kVoiceReferenceBytes, 0);
  bool voice_playing_ = false;
};

}  // namespace tessel
