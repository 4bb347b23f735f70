// Sound control of the scenario player: what the music, effect and voice channels of the sound library
// play and when. With no library attached the state follows every command and nothing is heard.
//
// Sections: start-up; music; effects; voices; interface sounds; settings; the voice reference.
#include "scenario/sound/scenario_sound.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/byte_reader.h"
#include "common/text.h"
#include "formats/archive.h"
#include "platform/files.h"
#include "platform/sound_library.h"

namespace tessel {
namespace {

constexpr int kMusicVolumeMax = 99;
constexpr int kEffectVolumeMax = 99;
constexpr int kEffectClipVolumeMax = 100;
constexpr int kFadeInSeconds = 2;
// The music's fade-out: from 100 % to 0 % in steps of 5.
constexpr int kFadeFrom = 100;
constexpr int kFadeTo = 0;
constexpr int kFadeStep = -5;
constexpr int kInterfaceVolume = 50;
constexpr int kMuteMusic = 0x01;
constexpr int kMuteEffects = 0x04;

// The loose file's name: the bytes from offset 16 up to the first NUL; empty when there is no NUL
// (a name cut short, which must not open another file).
std::string LooseName(std::span<const uint8_t> voice) {
  if (voice.size() <= kVoiceClipOffset) return {};
  auto rest = voice.subspan(kVoiceClipOffset);
  auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
  return end == rest.end() ? std::string() : std::string(rest.begin(), end);
}

// The reference of voice operands: their first 20 bytes; a loose-file voice keeps the rest of its
// name and its zero byte.
std::vector<uint8_t> ReferenceOf(std::span<const uint8_t> operands) {
  std::vector<uint8_t> reference(
      operands.begin(), operands.begin() + static_cast<ptrdiff_t>(std::min(operands.size(), kVoiceReferenceBytes)));
  reference.resize(kVoiceReferenceBytes, 0);
  if (operands.size() > kVoiceReferenceBytes && operands[kVoiceSourceOffset] == kVoiceLooseFile) {
    const auto rest = operands.subspan(kVoiceReferenceBytes);
    auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
    if (end != rest.end()) ++end;
    reference.insert(reference.end(), rest.begin(), end);
  }
  return reference;
}

// True for a loose-file reference whose name was cut (no zero byte after it).
bool LooseNameCut(std::span<const uint8_t> reference) {
  return reference.size() > kVoiceSourceOffset && reference[kVoiceSourceOffset] == kVoiceLooseFile &&
         std::find(reference.begin() + std::min(reference.size(), kVoiceClipOffset), reference.end(), uint8_t{0}) ==
             reference.end();
}

bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// A loose voice name must stay inside the installation folder: not absolute (a leading "/" or "\",
// or a drive letter) and with no ".." component.
bool LooseNameInsideInstallation(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

ScenarioSound::ScenarioSound(const VoiceVolumeRule& voice_volume, const bool& skip_this_frame)
    : voice_volume_(voice_volume), skip_this_frame_(skip_this_frame) {}
ScenarioSound::~ScenarioSound() = default;

void ScenarioSound::Attach(platform::SoundLibrary* library, const platform::Files* files) {
  library_ = library;
  files_ = files;
}

// ---- start-up

void ScenarioSound::StartLibrary(std::string_view music_file_path, const SoundSettings& settings) {
  if (!library_) return;
  library_->Init();
  library_->LoadWSM(music_file_path);
  // Fix: the system file's values reach the library clamped to the ranges it takes.
  library_->SetWSMVolume(std::clamp(settings.music_volume, 0, kMusicVolumeMax));
  library_->SetWavVolume(std::clamp(settings.effect_volume, 0, kEffectVolumeMax));
  library_->SetVoiceVolume(100);
  library_->SetWSMEnabled((settings.mute_bits & kMuteMusic) ? 0 : 1);
  library_->SetVoiceEnabled(1);
  library_->SetWavEnabled((settings.mute_bits & kMuteEffects) ? 0 : 1);
}

void ScenarioSound::LoadInterfaceSounds(TArcLoad& main_archive) {
  if (!library_) return;
  static const std::pair<std::string_view, std::string_view> kClips[] = {{"SE\\A1_19288", "click"},
                                                                         {"SE\\A1_19290", "focus"}};
  for (const auto& [entry, name] : kClips) {
    if (!main_archive.OpenEntry(entry, true)) continue;
    main_archive.CloseEntry();
    library_->LoadStaticWav(main_archive.ArchivePath, static_cast<int>(main_archive.EntryOffset),
                            static_cast<int>(main_archive.EntrySize), name);
  }
}

// ---- music

void ScenarioSound::Music(char mode, int track) {
  if (track == 0) {
    if (library_) library_->StopWSM();
    current_track_ = 0;
  } else if (mode == '>') {
    // The fade runs in the library; the track counts as stopped at once.
    if (library_) library_->FadeWSM(kFadeFrom, kFadeTo, kFadeStep);
    current_track_ = 0;
  } else if (mode == '<') {
    if (library_) library_->FadeInWSM(track, kFadeInSeconds);
    current_track_ = track;
  } else {
    if (library_) library_->PlayWSM(track);
    current_track_ = track;
  }
}

// ---- effects

void ScenarioSound::Effect(int volume, int flag, std::string_view name) {
  if (!library_) return;
  if (volume == 0) {
    library_->StopWavAll();
    return;
  }
  if (library_->GetWavEnabled() == 0) return;
  if (volume < 0) {
    library_->FadeOutWav(name, 100, 0, volume);
    return;
  }
  if (skip_this_frame_) return;
  // The main archive is always opened from its file, so entries are named without extension.
  PlayArchiveEffect(name.substr(0, name.rfind('.')), name, volume, flag);
}

void ScenarioSound::OneShotEffect(std::string_view name, int volume) {
  if (!library_ || library_->GetWavEnabled() == 0) return;
  PlayArchiveEffect(name, {}, volume, 1);
}

void ScenarioSound::PlayArchiveEffect(std::string_view entry, std::string_view channel, int volume, int flag) {
  TArcLoad* main = main_archive_;
  if (!main || !main->OpenEntry("SE\\" + std::string(entry), false)) return;
  main->CloseEntry();
  library_->PlayWav(main->ArchivePath, channel, static_cast<int>(main->EntryOffset), static_cast<int>(main->EntrySize),
                    std::min(volume, kEffectClipVolumeMax), flag);
}

// ---- voices

int ScenarioSound::RuleVolume(std::span<const uint8_t> voice) const {
  return voice_volume_ ? voice_volume_(voice) : 100;
}

void ScenarioSound::Voice(std::span<const uint8_t> operands) {
  last_voice_.assign(operands.begin(), operands.end());
  replay_ = ReferenceOf(operands);
  if (skip_this_frame_ || !library_ || library_->GetVoiceEnabled() == 0) return;
  PlayVoiceOperands(last_voice_, false);
}

bool ScenarioSound::PlayLooseVoice(std::span<const uint8_t> voice, int volume) {
  voice_playing_ = false;
  const std::string name = LooseName(voice);
  // Fix: a name that is absolute or climbs out of the installation folder plays nothing.
  if (!files_ || !LooseNameInsideInstallation(name)) return false;
  const auto path = files_->FindInstalled(name);
  if (!path) return false;
  std::error_code error;
  const uintmax_t length = std::filesystem::file_size(*path, error);
  if (error || length == 0 || length > INT32_MAX) return false;
  if (volume < 1) return false;
  voice_playing_ = library_->PlayVoice(path->string(), 0, static_cast<int>(length), volume) == 0;
  return voice_playing_;
}

bool ScenarioSound::PlayVoiceOperands(std::span<const uint8_t> voice, bool replay) {
  if (!library_) return voice_playing_ = false;
  const ByteReader operands(voice);
  // The voice command plays a loose file at full volume; its replay follows the volume rule.
  if (operands.PeekLE(kVoiceSourceOffset, 1) == kVoiceLooseFile)
    return PlayLooseVoice(voice, replay ? RuleVolume(voice) : 100);
  const uint32_t size = operands.PeekLE(kVoiceSizeOffset, 4);
  if (voice_pack_path_.empty() || size == 0) return voice_playing_;  // the flag stays as it was
  voice_playing_ = false;
  const int volume = RuleVolume(voice);
  if (volume < 1) return false;
  voice_playing_ = library_->PlayVoice(voice_pack_path_, static_cast<int>(operands.PeekLE(kVoiceClipOffset, 4)),
                                       static_cast<int>(size), volume) == 0;
  return voice_playing_;
}

bool ScenarioSound::Replay() { return ReplayVoice(last_voice_); }

bool ScenarioSound::ReplayVoice(std::span<const uint8_t> voice) {
  // The voice pack's header keeps every clip off offset 0, so offset 0 means "no voice", as the
  // history's voice buttons read it. A loose-file voice is replayed from its file, not from the pack.
  const ByteReader operands(voice);
  if (operands.PeekLE(kVoiceSourceOffset, 1) != kVoiceLooseFile &&
      (voice_pack_path_.empty() || operands.PeekLE(kVoiceClipOffset, 4) == 0)) {
    return voice_playing_;
  }
  return PlayVoiceOperands(voice, true);
}

void ScenarioSound::StopVoice() {
  if (!library_ || library_->GetVoiceEnabled() == 0) return;
  library_->StopVoice();
  voice_playing_ = false;
}

void ScenarioSound::StopAll() {
  Music('P', 0);
  if (library_) library_->StopWavAll();
  StopVoice();
}

bool ScenarioSound::VoicePlaying() {
  if (!library_) return voice_playing_;
  if (library_->GetVoiceEnabled() == 0) return false;
  voice_playing_ = library_->IsVoicePlaying() != 0;
  return voice_playing_;
}

// ---- interface sounds

// The click and focus sounds are effects: the library plays them on the effect channels at the effect
// volume, and not at all while effects are switched off (kept so on purpose: the configuration's one
// effect switch silences every effect the player hears, menus included).
void ScenarioSound::PlayInterfaceSound(InterfaceSound sound) {
  if (library_) library_->PlayStaticWav(sound == InterfaceSound::kClick ? "click" : "focus", kInterfaceVolume);
}

void ScenarioSound::MenuSound(int event) {
  if (event == 0) PlayInterfaceSound(InterfaceSound::kClick);
  if (event == 1) PlayInterfaceSound(InterfaceSound::kFocus);
}

// ---- settings

void ScenarioSound::SetMusicEnabled(bool on) {
  if (!library_) return;
  library_->SetWSMEnabled(on ? 1 : 0);
  if (on && current_track_ > 0) Music('P', current_track_);
}

void ScenarioSound::SetEffectsEnabled(bool on) {
  if (library_) library_->SetWavEnabled(on ? 1 : 0);
}

void ScenarioSound::SetMusicVolume(int volume) {
  if (library_) library_->SetWSMVolume(std::clamp(volume, 0, kMusicVolumeMax));
}

void ScenarioSound::SetEffectVolume(int volume) {
  if (library_) library_->SetWavVolume(std::clamp(volume, 0, kEffectVolumeMax));
}

// ---- the voice reference

void ScenarioSound::SetReplayReference(std::span<const uint8_t> reference) {
  std::vector<uint8_t> full = ReferenceOf(reference);
  std::vector<uint8_t> last = ReferenceOf(last_voice_);
  if (LooseNameCut(full)) {
    if (StartsWith(last, full)) {
      full = last;
    } else if (auto found = history_ ? history_->FindVoice(full) : std::nullopt) {
      full = ReferenceOf(*found);
    }
  }
  replay_ = full;
  if (last != replay_) last_voice_ = replay_;
}

bool ScenarioSound::HasReplayReference() const {
  return std::any_of(replay_.begin(), replay_.end(), [](uint8_t b) { return b != 0; });
}

}  // namespace tessel
