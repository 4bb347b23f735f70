// Test sounds: sine tones through the sample game's Ogg Vorbis and WAV encoders, and measures of heard
// output.
#include "support/test_sounds.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>

#include "sound/sound.h"

namespace tessel::test {
namespace {

// A mono sine through the sample game's own encoders.
gamesound::Pcm Sine(double frequency, double seconds, double amplitude, int rate) {
  gamesound::Pcm pcm;
  pcm.rate = rate;
  pcm.channels = 1;
  const size_t frames = static_cast<size_t>(seconds * rate);
  for (size_t i = 0; i < frames; ++i) {
    pcm.samples.push_back(static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
  }
  return pcm;
}

}  // namespace

std::vector<uint8_t> SineOgg(double frequency, double seconds, double amplitude, int rate) {
  return gamesound::EncodeOgg(Sine(frequency, seconds, amplitude, rate), 0.4f);
}

std::vector<uint8_t> SineWav(double frequency, double seconds, double amplitude, int rate) {
  return gamesound::EncodeWav(Sine(frequency, seconds, amplitude, rate));
}

void RecordAudioOnDisk(const std::filesystem::path& file, const char* delay_ms) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", delay_ms, 1);
}

size_t HeardSound::FramesIn(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : static_cast<size_t>(size / 4);
}

HeardSound HeardSound::Read(const std::filesystem::path& file, size_t first, size_t last) {
  HeardSound heard;
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(first * 4));
  std::vector<int16_t> frame(2);
  for (size_t i = first; i < last && in.read(reinterpret_cast<char*>(frame.data()), 4); ++i) {
    heard.left_.push_back(frame[0]);
  }
  return heard;
}

double HeardSound::Rms() const {
  if (left_.empty()) return 0;
  double sum = 0;
  for (int16_t s : left_) sum += double(s) * s;
  return std::sqrt(sum / left_.size()) / 32768.0;
}

std::vector<double> HeardSound::WindowRms(size_t window) const {
  std::vector<double> result;
  for (size_t start = 0; start + window <= left_.size(); start += window) {
    HeardSound part;
    part.left_.assign(left_.begin() + start, left_.begin() + start + window);
    result.push_back(part.Rms());
  }
  return result;
}

double HeardSound::Frequency(int rate) const {
  if (left_.size() < 2) return 0;
  size_t crossings = 0;
  for (size_t i = 1; i < left_.size(); ++i) {
    if ((left_[i - 1] < 0) != (left_[i] < 0)) ++crossings;
  }
  return crossings / 2.0 * rate / left_.size();
}

}  // namespace tessel::test
