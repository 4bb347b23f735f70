// Decoding a whole clip (Ogg Vorbis through the music's track decoder, WAV through SDL) and changing
// it to the device's rate and layout, with the rate and size bounds checked before the work is done.
#include "sound/library/clip_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

#include "formats/music_file.h"
#include "formats/voice_pack.h"
#include "sound/library/track_decoder.h"

namespace tessel {

static_assert(kMinClipRate == TrackDecoder::kMinRate && kMaxClipRate == TrackDecoder::kMaxRate);

namespace {

constexpr int kDeviceChannels = 2;
constexpr int kDeviceFrameBytes = kDeviceChannels * sizeof(int16_t);
constexpr size_t kOggBlockFrames = 4096;

struct StreamDeleter {
  void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};
using Converter = std::unique_ptr<SDL_AudioStream, StreamDeleter>;

// The most frames a clip at `rate` may have so that it gives at most `max_frames` at `device_rate`.
uint64_t MaxSourceFrames(int rate, int device_rate, size_t max_frames) {
  return static_cast<uint64_t>(max_frames) * static_cast<uint64_t>(rate) / static_cast<uint64_t>(device_rate);
}

// Everything the converter holds, once it has been told no more follows; empty past `max_frames`.
std::vector<int16_t> Drain(SDL_AudioStream* converter, size_t max_frames) {
  if (SDL_AudioStreamFlush(converter) != 0) return {};
  const int available = SDL_AudioStreamAvailable(converter);
  const size_t frames = static_cast<size_t>(std::max(available, 0)) / kDeviceFrameBytes;
  if (frames == 0 || frames > max_frames) return {};
  std::vector<int16_t> out(frames * kDeviceChannels);
  const int got = SDL_AudioStreamGet(converter, out.data(), static_cast<int>(frames * kDeviceFrameBytes));
  if (got <= 0) return {};
  out.resize(static_cast<size_t>(got) / sizeof(int16_t));
  return out;
}

std::vector<int16_t> DecodeOgg(std::span<const uint8_t> bytes, int device_rate, size_t max_frames) {
  // The decoder refuses rates outside kMinClipRate .. kMaxClipRate and more than two channels.
  const auto decoder = TrackDecoder::Open(ReadAtMemory(bytes), 0, bytes.size(), 0, 0);
  if (!decoder) return {};
  Converter converter(SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(decoder->channels()), decoder->rate(),
                                         AUDIO_S16SYS, kDeviceChannels, device_rate));
  if (!converter) return {};
  const uint64_t limit = MaxSourceFrames(decoder->rate(), device_rate, max_frames);
  std::vector<int16_t> block(kOggBlockFrames * static_cast<size_t>(decoder->channels()));
  uint64_t total = 0;
  while (const size_t frames = decoder->Decode(block.data(), kOggBlockFrames)) {
    total += frames;
    if (total > limit) return {};
    const int bytes_in = static_cast<int>(frames * decoder->channels() * sizeof(int16_t));
    if (SDL_AudioStreamPut(converter.get(), block.data(), bytes_in) != 0) return {};
  }
  return Drain(converter.get(), max_frames);
}

std::vector<int16_t> DecodeWave(std::span<const uint8_t> bytes, int device_rate, size_t max_frames) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return {};
  SDL_AudioSpec spec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length)) return {};
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(samples, SDL_FreeWAV);
  const int frame_bytes = spec.channels * static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8);
  if (spec.freq < kMinClipRate || spec.freq > kMaxClipRate || spec.channels < 1 || spec.channels > 2 ||
      frame_bytes <= 0 || length > kMaxClipBytes)
    return {};
  if (length / static_cast<Uint32>(frame_bytes) > MaxSourceFrames(spec.freq, device_rate, max_frames)) return {};
  Converter converter(
      SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kDeviceChannels, device_rate));
  if (!converter || SDL_AudioStreamPut(converter.get(), samples, static_cast<int>(length)) != 0) return {};
  return Drain(converter.get(), max_frames);
}

}  // namespace

std::vector<int16_t> DecodeClipFrames(std::span<const uint8_t> bytes, int device_rate, size_t max_frames) {
  if (bytes.size() > kMaxClipBytes || device_rate <= 0) return {};
  if (IsOggData(bytes)) return DecodeOgg(bytes, device_rate, max_frames);
  if (IsWaveData(bytes)) return DecodeWave(bytes, device_rate, max_frames);
  return {};
}

}  // namespace tessel
