// The sound library over SDL_mixer: music streamed from the music file and mixed by our own hook
// (loop points, fades, volume), effects and the voice on SDL_mixer's channels (the voice on a channel
// of its own).
//
// Sections: state; reading clips; music; effects; voice.
#include "sound/library/sonel.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/music_file.h"
#include "formats/voice_pack.h"
#include "sound/library/clip_decoder.h"
#include "sound/library/music_stream.h"

namespace {

// ---- state

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;      // the device takes interleaved stereo 16-bit frames
constexpr int kMixChannels = 16;  // channel 0 is the voice's; the others take effects
constexpr int kVoiceChannel = 0;
constexpr int kFadeTickMs = 50;  // fade steps are counted per this many milliseconds

// What the music hook plays; guarded by Library::music_mutex. The stream is opened and freed on the
// window's thread, outside the lock; the hook only reads from it.
struct MusicState {
  std::unique_ptr<tessel::MusicStream> stream;
  bool playing = false;  // false once the track has ended or faded out (the stream waits to be freed)
  bool enabled = true;
  int volume = 99;       // 0 .. 99
  double fade = 1.0;     // fade gain, 0 .. 1
  double fade_step = 0;  // change of `fade` per frame; 0: no fade running
  double fade_target = 1.0;
  bool stop_at_target = false;
};

// One effect or voice channel: the chunk it plays (freed when the channel is next used) and the
// clip's own volume, which the master volume scales.
struct ChannelSlot {
  Mix_Chunk* chunk = nullptr;
  int clip_volume = 100;  // 1 .. 100
  uint32_t serial = 0;    // which play this is, so a name does not reach a later clip
};

struct NamedClip {
  int channel = -1;
  uint32_t serial = 0;
};

struct Library {
  bool open = false;
  int frequency = kFrequency;
  std::mutex music_mutex;
  MusicState music;
  std::shared_ptr<const tessel::MusicFileHandle> music_file;  // null: no tracks
  std::array<ChannelSlot, kMixChannels> slots;
  uint32_t next_serial = 1;
  std::map<std::string, NamedClip> named;
  std::map<std::string, Mix_Chunk*> resident;
  bool wav_enabled = true;
  int wav_volume = 99;  // 0 .. 99
  bool voice_enabled = true;
  int voice_volume = 100;       // 0 .. 100
  int32_t voice_length_ms = 0;  // of the voice last started
};

// Never destroyed: the audio thread may still call the music hook while the process exits when a
// program ends without SL_Quit, and it must not find the state torn down under it.
Library& Lib() {
  static Library* library = new Library;
  return *library;
}

// Paths are the system's own (UTF-8 here) and go to the file system unchanged; only names inside
// the data (clip and channel names) are the engine's CP932 bytes, which are compared, never opened.
std::filesystem::path FileName(const char* native) {
  return native ? std::filesystem::path(native) : std::filesystem::path();
}

std::string Name(const char* cp932) { return cp932 ? std::string(cp932) : std::string(); }

// ---- reading clips

// The bytes at `offset` and `size` of the file; none when the range does not lie within it.
std::optional<std::vector<uint8_t>> ReadRange(const std::filesystem::path& path, int64_t offset, int64_t size) {
  if (path.empty() || offset < 0 || size <= 0 || static_cast<uint64_t>(size) > tessel::kMaxClipBytes)
    return std::nullopt;
  std::error_code error;
  const uintmax_t file_size = std::filesystem::file_size(path, error);
  if (error || static_cast<uintmax_t>(offset) > file_size || static_cast<uintmax_t>(size) > file_size - offset)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(offset);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (in.gcount() != size) return std::nullopt;
  return bytes;
}

// Decodes WAV or Ogg bytes to a chunk in the device's format (the chunk owns its samples); null for
// anything else, bytes that do not decode, or a clip past the bounds of DecodeClipFrames.
Mix_Chunk* DecodeClip(std::span<const uint8_t> bytes) {
  const std::vector<int16_t> frames = tessel::DecodeClipFrames(bytes, Lib().frequency);
  if (frames.empty()) return nullptr;
  const size_t length = frames.size() * sizeof(int16_t);
  auto* samples = static_cast<Uint8*>(SDL_malloc(length));
  if (!samples) return nullptr;
  std::memcpy(samples, frames.data(), length);
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(samples, static_cast<Uint32>(length));
  if (!chunk) {
    SDL_free(samples);
    return nullptr;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees the samples with the chunk
  return chunk;
}

Mix_Chunk* LoadClip(const char* path, int32_t offset, int32_t size) {
  if (!Lib().open) return nullptr;
  auto bytes = ReadRange(FileName(path), offset, size);
  return bytes ? DecodeClip(*bytes) : nullptr;
}

// A voice pack (a file that starts with its magic) plays only whole clips of its directory, so that a
// scenario built against a pack whose clips lay elsewhere plays nothing instead of the wrong clip.
// Any other file (a loose voice) plays the range asked for.
bool IsWholeClipOfPack(const std::filesystem::path& path, int32_t offset, int32_t size) {
  std::error_code error;
  const uintmax_t file_size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || !in) return false;
  auto read_at = [&in](uint64_t at, std::span<uint8_t> out) -> size_t {
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0));
  };
  std::array<uint8_t, sizeof(tessel::kVoicePackMagic)> magic{};
  if (!tessel::IsVoicePackData(std::span<const uint8_t>(magic).first(read_at(0, magic)))) return true;
  const tessel::VoicePackDirectory dir = tessel::ReadVoicePackDirectory(file_size, read_at);
  return dir.Find(static_cast<uint32_t>(offset), static_cast<uint32_t>(size)) != nullptr;
}

// ---- music

// Where the music is decoded: here, in the mixer's callback, a block at a time as frames are due
// (MusicStream). A period of 1024 frames (23 ms) costs about 20 to 60 microseconds of decoding for a
// 44100 Hz stereo track, and a wrap to the loop start about 0.1 ms. The reads are 2 kB at a time from
// the system's file cache, which the track's start asks to be filled ahead (MusicFileHandle::
// ReadAhead), so the callback does not wait for the disk in practice; a read that misses the cache
// costs one disk read, never the whole track. A decoder thread with a ring buffer would keep even
// that out of the callback, but a thread that falls behind (a loaded machine) leaves holes of
// silence in the music, where decoding here always has the frames the mixer asks for.

// The music hook: writes the current track's next frames with the volume and fade applied.
void MixMusic(void*, Uint8* stream, int length) {
  Library& lib = Lib();
  auto* out = reinterpret_cast<int16_t*>(stream);
  const size_t frames = static_cast<size_t>(length) / (sizeof(int16_t) * kChannels);
  std::memset(stream, 0, static_cast<size_t>(length));
  std::lock_guard lock(lib.music_mutex);
  MusicState& m = lib.music;
  if (!m.stream || !m.playing || !m.enabled) return;
  const size_t got = m.stream->Read(out, frames);
  if (got < frames) m.playing = false;
  const double volume = m.volume / 99.0;
  for (size_t f = 0; f < got; ++f) {
    if (m.fade_step != 0) {
      m.fade += m.fade_step;
      if ((m.fade_step < 0 && m.fade <= m.fade_target) || (m.fade_step > 0 && m.fade >= m.fade_target)) {
        m.fade = m.fade_target;
        m.fade_step = 0;
        if (m.stop_at_target) {
          std::memset(out + f * kChannels, 0, (got - f) * kChannels * sizeof(int16_t));
          m.playing = false;
          return;
        }
      }
    }
    const double gain = volume * m.fade;
    for (int c = 0; c < kChannels; ++c) {
      out[f * kChannels + c] = static_cast<int16_t>(out[f * kChannels + c] * gain);
    }
  }
}

// Takes the stream from the hook; the caller frees it after the lock is released.
std::unique_ptr<tessel::MusicStream> TakeStream(MusicState& m) {
  m.playing = false;
  return std::move(m.stream);
}

int32_t StartTrack(int32_t number, int fade_in_ms) {
  Library& lib = Lib();
  if (!lib.open) return 1;
  std::unique_ptr<tessel::MusicStream> previous;
  {
    std::lock_guard lock(lib.music_mutex);
    previous = TakeStream(lib.music);
    if (!lib.music.enabled) return 1;
  }
  previous.reset();
  // Only the headers are read here, outside the lock: the hook keeps mixing silence meanwhile.
  const tessel::MusicTrackEntry* entry = lib.music_file ? lib.music_file->directory().Find(number) : nullptr;
  if (!entry) return 1;
  auto stream = tessel::MusicStream::Open(lib.music_file, *entry, lib.frequency);
  if (!stream) return 1;
  std::lock_guard lock(lib.music_mutex);
  MusicState& m = lib.music;
  m.stream = std::move(stream);
  m.playing = true;
  m.stop_at_target = false;
  m.fade_target = 1.0;
  if (fade_in_ms > 0) {
    m.fade = 0;
    m.fade_step = 1000.0 / (static_cast<double>(fade_in_ms) * lib.frequency);
  } else {
    m.fade = 1.0;
    m.fade_step = 0;
  }
  return 0;
}

// Stops the music; the stream is freed here, after the lock.
void StopMusic() {
  std::unique_ptr<tessel::MusicStream> previous;
  std::lock_guard lock(Lib().music_mutex);
  previous = TakeStream(Lib().music);
}

// The length in milliseconds of a fade from `from` to `to` percent at `step` percent per tick.
int FadeMs(int32_t from, int32_t to, int32_t step) {
  const int64_t distance = std::abs(static_cast<int64_t>(from) - to);
  if (step == 0) return 0;
  return static_cast<int>(std::min<int64_t>(distance * kFadeTickMs / std::abs(static_cast<int64_t>(step)), 60000));
}

// ---- effects

// Frees the chunks of channels that have finished (SDL_mixer must not free them from its callback).
void SweepChannels() {
  Library& lib = Lib();
  for (int ch = 0; ch < kMixChannels; ++ch) {
    ChannelSlot& slot = lib.slots[ch];
    if (slot.chunk && !Mix_Playing(ch)) {
      Mix_FreeChunk(slot.chunk);
      slot.chunk = nullptr;
    }
  }
}

int MixVolume(int clip_volume, int master, int master_max) {
  return static_cast<int>(std::lround(MIX_MAX_VOLUME * (clip_volume / 100.0) * (master / double(master_max))));
}

// The channel's clip volume scaled by its master volume: the voice's on the voice channel, the
// effects' elsewhere.
void ApplyChannelVolume(int ch) {
  Library& lib = Lib();
  const int clip_volume = lib.slots[ch].clip_volume;
  Mix_Volume(ch, ch == kVoiceChannel ? MixVolume(clip_volume, lib.voice_volume, 100)
                                     : MixVolume(clip_volume, lib.wav_volume, 99));
}

// Plays `chunk` on a free effect channel, or on the voice channel; owns the chunk when `owned`.
int PlayOnChannel(Mix_Chunk* chunk, bool owned, int channel, int clip_volume, int loops) {
  Library& lib = Lib();
  const int ch = Mix_PlayChannel(channel, chunk, loops);
  if (ch < 0 || ch >= kMixChannels) {
    if (ch >= 0) Mix_HaltChannel(ch);
    if (owned) Mix_FreeChunk(chunk);
    return -1;
  }
  ChannelSlot& slot = lib.slots[ch];
  if (slot.chunk && slot.chunk != chunk) Mix_FreeChunk(slot.chunk);
  slot.chunk = owned ? chunk : nullptr;
  slot.clip_volume = clip_volume;
  slot.serial = lib.next_serial++;
  ApplyChannelVolume(ch);
  return ch;
}

void HaltEffects() {
  for (int ch = 0; ch < kMixChannels; ++ch) {
    if (ch != kVoiceChannel) Mix_HaltChannel(ch);
  }
  Lib().named.clear();
}

}  // namespace

extern "C" {

int32_t SL_Init(void*) {
  Library& lib = Lib();
  if (lib.open) return 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 1;
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 1;
  }
  Mix_Init(MIX_INIT_OGG);
  int frequency = kFrequency;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  lib.frequency = frequency;
  Mix_AllocateChannels(kMixChannels);
  Mix_ReserveChannels(1);  // the voice's channel is never taken by an effect
  Mix_HookMusic(MixMusic, nullptr);
  lib.open = true;
  return 0;
}

int32_t SL_Quit(void) {
  Library& lib = Lib();
  if (!lib.open) return 1;
  Mix_HookMusic(nullptr, nullptr);
  Mix_HaltChannel(-1);
  for (ChannelSlot& slot : lib.slots) {
    if (slot.chunk) Mix_FreeChunk(slot.chunk);
    slot = {};
  }
  for (auto& [name, chunk] : lib.resident) Mix_FreeChunk(chunk);
  lib.resident.clear();
  lib.named.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  {
    std::lock_guard lock(lib.music_mutex);
    lib.music = {};
  }
  lib.music_file.reset();
  lib.wav_enabled = lib.voice_enabled = true;
  lib.wav_volume = 99;
  lib.voice_volume = 100;
  lib.voice_length_ms = 0;
  lib.open = false;
  return 0;
}

int32_t SL_LoadWSM(const char* path) {
  Library& lib = Lib();
  StopMusic();
  lib.music_file = tessel::MusicFileHandle::Open(FileName(path));
  return lib.music_file ? 0 : 1;
}

int32_t SL_PlayWSM(int32_t track) { return StartTrack(track, 0); }

int32_t SL_StopWSM(void) {
  StopMusic();
  return 0;
}

int32_t SL_FadeInWSM(int32_t track, int32_t seconds) { return StartTrack(track, std::clamp(seconds, 0, 60) * 1000); }

int32_t SL_FadeWSM(int32_t from, int32_t to, int32_t step) {
  Library& lib = Lib();
  std::unique_ptr<tessel::MusicStream> stopped;
  std::lock_guard lock(lib.music_mutex);
  MusicState& m = lib.music;
  if (!m.playing) return 1;
  const double target = std::clamp(to, 0, 100) / 100.0;
  const int ms = FadeMs(from, to, step);
  m.fade = std::min(m.fade, std::clamp(from, 0, 100) / 100.0);
  m.fade_target = target;
  m.stop_at_target = target <= 0;
  if (ms <= 0 || m.fade <= target) {
    if (m.stop_at_target) stopped = TakeStream(m);
    m.fade = target;
    m.fade_step = 0;
    return 0;
  }
  m.fade_step = -(m.fade - target) * 1000.0 / (static_cast<double>(ms) * lib.frequency);
  return 0;
}

int32_t SL_SetWSMEnabled(int32_t enabled) {
  std::unique_ptr<tessel::MusicStream> stopped;
  std::lock_guard lock(Lib().music_mutex);
  MusicState& m = Lib().music;
  m.enabled = enabled != 0;
  if (!m.enabled) stopped = TakeStream(m);
  return 0;
}

int32_t SL_SetWSMVolume(int32_t volume) {
  std::lock_guard lock(Lib().music_mutex);
  Lib().music.volume = std::clamp(volume, 0, 99);
  return 0;
}

int32_t SL_LoadStaticWav(const char* path, int32_t offset, int32_t size, const char* name) {
  Library& lib = Lib();
  Mix_Chunk* chunk = LoadClip(path, offset, size);
  if (!chunk) return 1;
  auto [it, added] = lib.resident.try_emplace(Name(name), chunk);
  if (!added) {
    // A clip of that name may still play: stop its channels before freeing it.
    for (int ch = 0; ch < kMixChannels; ++ch) {
      if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
    }
    Mix_FreeChunk(it->second);
    it->second = chunk;
  }
  return 0;
}

int32_t SL_PlayStaticWav(const char* name, int32_t volume) {
  Library& lib = Lib();
  if (!lib.open || !lib.wav_enabled) return 1;
  auto it = lib.resident.find(Name(name));
  if (it == lib.resident.end() || volume < 1) return 1;
  SweepChannels();
  return PlayOnChannel(it->second, false, -1, std::min(volume, 100), 0) < 0 ? 1 : 0;
}

int32_t SL_PlayWav(const char* path, const char* channel, int32_t offset, int32_t size, int32_t volume, int32_t flag) {
  Library& lib = Lib();
  if (!lib.open || !lib.wav_enabled || volume < 1) return 1;
  const std::string name = Name(channel);
  if (!name.empty()) {
    // The name's earlier clip gives way to the new one.
    if (auto it = lib.named.find(name); it != lib.named.end()) {
      if (lib.slots[it->second.channel].serial == it->second.serial) Mix_HaltChannel(it->second.channel);
      lib.named.erase(it);
    }
  }
  Mix_Chunk* chunk = LoadClip(path, offset, size);
  if (!chunk) return 1;
  SweepChannels();
  const int ch = PlayOnChannel(chunk, true, -1, std::min(volume, 100), flag == 2 ? -1 : 0);
  if (ch < 0) return 1;
  if (!name.empty()) lib.named[name] = {ch, lib.slots[ch].serial};
  return 0;
}

int32_t SL_FadeOutWav(const char* channel, int32_t from, int32_t to, int32_t length) {
  Library& lib = Lib();
  auto it = lib.named.find(Name(channel));
  if (!lib.open || it == lib.named.end()) return 1;
  const NamedClip clip = it->second;
  lib.named.erase(it);
  if (lib.slots[clip.channel].serial != clip.serial || !Mix_Playing(clip.channel)) return 1;
  const int ms = FadeMs(from, to, length);
  if (ms <= 0) {
    Mix_HaltChannel(clip.channel);
  } else {
    Mix_FadeOutChannel(clip.channel, ms);
  }
  return 0;
}

int32_t SL_StopWavAll(void) {
  if (!Lib().open) return 1;
  HaltEffects();
  return 0;
}

int32_t SL_GetWavEnabled(void) { return Lib().wav_enabled ? 1 : 0; }

int32_t SL_SetWavEnabled(int32_t enabled) {
  Library& lib = Lib();
  lib.wav_enabled = enabled != 0;
  if (!lib.wav_enabled && lib.open) HaltEffects();
  return 0;
}

int32_t SL_SetWavVolume(int32_t volume) {
  Library& lib = Lib();
  lib.wav_volume = std::clamp(volume, 0, 99);
  if (!lib.open) return 0;
  for (int ch = 0; ch < kMixChannels; ++ch) {
    if (ch != kVoiceChannel && Mix_Playing(ch)) ApplyChannelVolume(ch);
  }
  return 0;
}

int32_t SL_PlayVoice(const char* path, int32_t offset, int32_t size, int32_t volume) {
  Library& lib = Lib();
  if (!lib.open || !lib.voice_enabled || volume < 1) return 1;
  Mix_HaltChannel(kVoiceChannel);
  if (offset < 0 || size <= 0 || !IsWholeClipOfPack(FileName(path), offset, size)) return 1;
  lib.voice_length_ms = 0;
  Mix_Chunk* chunk = LoadClip(path, offset, size);
  if (!chunk) return 1;
  const int64_t frames = chunk->alen / (kChannels * sizeof(int16_t));
  SweepChannels();
  if (PlayOnChannel(chunk, true, kVoiceChannel, std::min(volume, 100), 0) < 0) return 1;
  lib.voice_length_ms = static_cast<int32_t>(frames * 1000 / lib.frequency);
  return 0;
}

int32_t SL_StopVoice(void) {
  if (!Lib().open) return 1;
  Mix_HaltChannel(kVoiceChannel);
  return 0;
}

int32_t SL_IsVoicePlaying(void) { return Lib().open && Mix_Playing(kVoiceChannel) ? 1 : 0; }

int32_t SL_GetVoiceLength(void) { return Lib().voice_length_ms; }

int32_t SL_GetVoiceEnabled(void) { return Lib().voice_enabled ? 1 : 0; }

int32_t SL_SetVoiceEnabled(int32_t enabled) {
  Library& lib = Lib();
  lib.voice_enabled = enabled != 0;
  if (!lib.voice_enabled && lib.open) Mix_HaltChannel(kVoiceChannel);
  return 0;
}

int32_t SL_SetVoiceVolume(int32_t volume) {
  Library& lib = Lib();
  lib.voice_volume = std::clamp(volume, 0, 100);
  if (lib.open && Mix_Playing(kVoiceChannel)) ApplyChannelVolume(kVoiceChannel);
  return 0;
}

}  // extern "C"
