// Shared pieces of the sample game's sound program: sample buffers, WAV reading and writing, Ogg
// Vorbis encoding, and the synthesised music and effects.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessel::gamesound {

// Interleaved samples in -1 .. 1.
struct Pcm {
  int rate = 22050;
  int channels = 1;
  std::vector<float> samples;
  size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// 16-bit PCM WAV bytes of the samples (clipped to -1 .. 1).
std::vector<uint8_t> EncodeWav(const Pcm& pcm);
// Reads a 16-bit PCM WAV file (mono or stereo, as espeak-ng writes it); empty with `error` set
// when a chunk runs past the bytes or the format is anything else.
std::optional<Pcm> DecodeWav(std::span<const uint8_t> bytes, std::string* error);
// An Ogg Vorbis stream of the samples at the given quality (-0.1 .. 1); empty on an encoder error.
std::vector<uint8_t> EncodeOgg(const Pcm& pcm, float quality);

// One music track: its samples and where it loops (frames; 0 and 0: no loop).
struct Track {
  std::string name;
  Pcm pcm;
  uint32_t loop_start = 0;
  uint32_t loop_end = 0;
};
std::vector<Track> ComposeTracks();

// One effect clip, named by the file it is written to.
struct Effect {
  std::string file;  // "click.wav", "chime.ogg", ...
  Pcm pcm;
};
std::vector<Effect> MakeEffects();

}  // namespace tessel::gamesound
