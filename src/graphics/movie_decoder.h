// Decoding of a movie file over FFmpeg: demuxes and decodes up to a point in time, converts the
// newest due video frame into the 800 x 600 24-bit picture (letterboxed when the movie's aspect
// differs) and resamples the sound to signed 16-bit stereo at a given rate and gain.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace tessel {

class MovieDecoder {
 public:
  static constexpr int32_t kWidth = 800;
  static constexpr int32_t kHeight = 600;
  static constexpr int32_t kStride = kWidth * 3;
  using SoundSink = std::function<void(std::span<const int16_t> samples)>;

  // Opens a movie and decodes its first picture; none when the file is missing, is no movie or has
  // no video stream that decodes.
  static std::unique_ptr<MovieDecoder> Open(const std::filesystem::path& path);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // The sound's own rate; 0 when the movie has no sound that decodes.
  int SoundRate() const;
  // From now on sound is resampled to `rate` Hz stereo, scaled by `gain` and handed to `sink`.
  // False when the resampler cannot be set up (the movie then plays silent).
  bool StartSound(int rate, double gain, SoundSink sink);

  // Decodes video up to `ms` after the start and sound up to `sound_until_ms`. When a newer video
  // frame became due, converts it into Picture() and returns true.
  bool Advance(int64_t ms, int64_t sound_until_ms);
  // Everything was decoded and `ms` is past the end of the last picture and sound.
  bool Finished(int64_t ms) const;
  // Bottom-up rows of kWidth x 3 bytes, blue, green, red; black outside the movie's area.
  const std::vector<uint8_t>& Picture() const { return picture_; }

 private:
  struct State;
  explicit MovieDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  std::vector<uint8_t> picture_;
};

}  // namespace tessel
