// Test sounds: sine tones through the sample game's Ogg Vorbis and WAV encoders, and measures of heard
// output.
#include "support/test_sounds.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <thread>

#include "sound/sound.h"

namespace tessel::test {
namespace {

// Mono tones one after another, for the sample game's own encoders.
gamesound::Pcm Tones(std::span<const TonePart> parts, double amplitude, int rate) {
  gamesound::Pcm pcm;
  pcm.rate = rate;
  pcm.channels = 1;
  for (const TonePart& part : parts) {
    // The index restarts at 0 for each part, so every part begins at phase 0, and a frequency of 0
    // gives sin(0), which is silence.
    for (size_t i = 0; i < part.frames; ++i) {
      pcm.samples.push_back(static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * part.frequency * i / rate)));
    }
  }
  return pcm;
}

gamesound::Pcm Sine(double frequency, double seconds, double amplitude, int rate) {
  // The frame count is truncated: 0.5 s at 44100 Hz gives 22050 frames.
  const TonePart part{frequency, static_cast<size_t>(seconds * rate)};
  return Tones({&part, 1}, amplitude, rate);
}

}  // namespace

std::vector<uint8_t> SineOgg(double frequency, double seconds, double amplitude, int rate) {
  return gamesound::EncodeOgg(Sine(frequency, seconds, amplitude, rate), 0.4f);
}

std::vector<uint8_t> SineWav(double frequency, double seconds, double amplitude, int rate) {
  return gamesound::EncodeWav(Sine(frequency, seconds, amplitude, rate));
}

std::vector<uint8_t> TonesOgg(std::span<const TonePart> parts, double amplitude, int rate) {
  return gamesound::EncodeOgg(Tones(parts, amplitude, rate), 0.4f);
}

// The third argument of setenv is 1, so earlier values are overwritten; these settings only take
// effect if made before the sound device opens.
void RecordAudioOnDisk(const std::filesystem::path& file, const char* delay_ms) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", delay_ms, 1);
}

// A frame is 4 bytes, two channels of 16 bits each, so a trailing partial frame is not counted: 10
// bytes give 2 frames. A missing file gives 0.
size_t HeardSound::FramesIn(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : static_cast<size_t>(size / 4);
}

// The 30-second limit counts from the last time the file grew, not from the start, so output that
// keeps growing slowly is waited for as long as it takes. The file is checked every 2 ms.
bool HeardSound::WaitForFrames(const std::filesystem::path& file, size_t frames) {
  constexpr auto kStalled = std::chrono::seconds(30);
  size_t last = FramesIn(file);
  auto grew = std::chrono::steady_clock::now();
  while (last < frames) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const size_t now = FramesIn(file);
    if (now != last) {
      last = now;
      grew = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - grew > kStalled) {
      return false;
    }
  }
  return true;
}

HeardSound HeardSound::Read(const std::filesystem::path& file, size_t first, size_t last) {
  HeardSound heard;
  std::ifstream in(file, std::ios::binary);
  // The read starts at byte first * 4. Only the left sample of each frame is kept, and the right
  // sample is discarded.
  in.seekg(static_cast<std::streamoff>(first * 4));
  std::vector<int16_t> frame(2);
  // Reading stops at `last`, or earlier at the first incomplete frame.
  for (size_t i = first; i < last && in.read(reinterpret_cast<char*>(frame.data()), 4); ++i) {
    heard.left_.push_back(frame[0]);
  }
  return heard;
}

double HeardSound::Rms() const {
  if (left_.empty()) return 0;
  double sum = 0;
  for (int16_t s : left_) sum += double(s) * s;
  // The result is scaled by 32768, so samples of -32768 throughout give exactly 1.0.
  return std::sqrt(sum / left_.size()) / 32768.0;
}

std::vector<double> HeardSound::WindowRms(size_t window) const {
  std::vector<double> result;
  // A trailing window shorter than `window` is dropped: 10 frames in windows of 4 give two values.
  for (size_t start = 0; start + window <= left_.size(); start += window) result.push_back(Part(start, window).Rms());
  return result;
}

double HeardSound::Frequency(int rate) const {
  if (left_.size() < 2) return 0;
  size_t crossings = 0;
  for (size_t i = 1; i < left_.size(); ++i) {
    // A sign change is counted between negative and non-negative samples, and a sine crosses zero
    // twice a cycle: 441 Hz over 44100 samples gives about 882 crossings and so about 441.
    if ((left_[i - 1] < 0) != (left_[i] < 0)) ++crossings;
  }
  return crossings / 2.0 * rate / left_.size();
}

double HeardSound::ToneLevel(double frequency, int rate) const {
  if (left_.empty()) return 0;
  double in_phase = 0, quadrature = 0;
  for (size_t i = 0; i < left_.size(); ++i) {
    // This correlates the samples with a cosine and a sine at `frequency`; 2 * hypot / N turns the
    // result into amplitude, so a pure sine of amplitude A covering whole cycles gives about A.
    const double angle = 2 * std::numbers::pi * frequency * i / rate;
    in_phase += left_[i] * std::cos(angle);
    quadrature += left_[i] * std::sin(angle);
  }
  return 2 * std::hypot(in_phase, quadrature) / left_.size() / 32768.0;
}

std::span<const int16_t> HeardSound::Samples(size_t first, size_t count) const {
  // A start past the end gives an empty span, and `count` is clipped to the samples that remain.
  if (first >= left_.size()) return {};
  return std::span<const int16_t>(left_).subspan(first, std::min(count, left_.size() - first));
}

HeardSound HeardSound::Part(size_t first, size_t count) const {
  HeardSound part;
  const auto samples = Samples(first, count);
  part.left_.assign(samples.begin(), samples.end());
  return part;
}

size_t HeardSound::LongestQuietRun(double level) const {
  size_t longest = 0, run = 0;
  for (int16_t s : left_) {
    // The run restarts at every sample at or above the threshold; level 0.01 counts samples with
    // magnitude below 327.68.
    run = std::abs(s) < level * 32768.0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace tessel::test
