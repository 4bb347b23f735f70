// Sounds made at test time: sine tones encoded to Ogg Vorbis with libvorbis, or written as WAV bytes,
// and a reader of raw 16-bit stereo output (the disk audio driver's file) that measures what is heard.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tessel::test {

// A sine of `frequency` Hz, `seconds` long, at `amplitude` (0 .. 1) of full scale, as a whole Ogg
// Vorbis stream (mono, `rate` Hz).
std::vector<uint8_t> SineOgg(double frequency, double seconds, double amplitude = 0.5, int rate = 44100);
// The same as a 16-bit mono PCM WAV file.
std::vector<uint8_t> SineWav(double frequency, double seconds, double amplitude = 0.5, int rate = 44100);

// A part of a tone sequence: `frames` frames of a sine of `frequency` Hz (0: silence), each part
// starting at phase 0.
struct TonePart {
  double frequency = 0;
  size_t frames = 0;
};
// The parts one after another at `amplitude`, as a mono Ogg Vorbis stream at `rate` Hz.
std::vector<uint8_t> TonesOgg(std::span<const TonePart> parts, double amplitude = 0.5, int rate = 44100);

// Makes SDL's audio go to its disk driver, which writes raw frames to `file` a buffer every
// `delay_ms` milliseconds; set before the sound library opens its device.
void RecordAudioOnDisk(const std::filesystem::path& file, const char* delay_ms);

// Interleaved 16-bit stereo frames read from a raw output file.
class HeardSound {
 public:
  // Frames [first, last) of the file; fewer when the file is shorter.
  static HeardSound Read(const std::filesystem::path& file, size_t first, size_t last);
  // Frames in the file so far.
  static size_t FramesIn(const std::filesystem::path& file);
  // Waits until the file holds `frames` frames; false when the output stops growing for 30 s.
  static bool WaitForFrames(const std::filesystem::path& file, size_t frames);

  size_t frames() const { return left_.size(); }
  // Root mean square of the left channel, 0 .. 1 of full scale.
  double Rms() const;
  // Root mean square of each window of `window` frames, in order.
  std::vector<double> WindowRms(size_t window) const;
  // The tone's frequency from the zero crossings of the left channel, for `rate` frames a second.
  double Frequency(int rate = 44100) const;
  // The amplitude (0 .. 1 of full scale) of the left channel's component at `frequency` Hz, for
  // `rate` frames a second.
  double ToneLevel(double frequency, int rate = 44100) const;
  // The left channel's samples from `first` (as 16-bit values), at most `count` of them.
  std::span<const int16_t> Samples(size_t first = 0, size_t count = SIZE_MAX) const;
  // Frames [first, first + count) as a sound of their own.
  HeardSound Part(size_t first, size_t count) const;
  // The longest run of consecutive left samples whose magnitude is below `level` (0 .. 1).
  size_t LongestQuietRun(double level) const;

 private:
  std::vector<int16_t> left_;
};

}  // namespace tessel::test
