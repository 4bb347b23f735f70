// Decoding of a movie file: demuxes and decodes up to a point in time, converts the newest due video
// frame into the 800 x 600 24-bit picture (letterboxed when the movie's aspect differs) and
// resamples the sound to signed 16-bit stereo at a given rate and gain. The decoder over FFmpeg
// lives in a shared library of its own (movie_module/), loaded the first time a movie opens, so
// that FFmpeg's many libraries cost a game that plays no movie neither start-up time nor memory.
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

  // Opens a movie and decodes its first picture; none when the decoder library cannot be loaded,
  // the file is missing, is no movie or has no video stream that decodes.
  static std::unique_ptr<MovieDecoder> Open(const std::filesystem::path& path);
  virtual ~MovieDecoder() = default;

  // The sound's own rate; 0 when the movie has no sound that decodes.
  virtual int SoundRate() const = 0;
  // From now on sound is resampled to `rate` Hz stereo, scaled by `gain` and handed to `sink`.
  // False when the resampler cannot be set up (the movie then plays silent).
  virtual bool StartSound(int rate, double gain, SoundSink sink) = 0;

  // Decodes video up to `ms` after the start and sound up to `sound_until_ms`. When a newer video
  // frame became due, converts it into Picture() and returns true.
  virtual bool Advance(int64_t ms, int64_t sound_until_ms) = 0;
  // Everything was decoded and `ms` is past the end of the last picture and sound.
  virtual bool Finished(int64_t ms) const = 0;
  // Bottom-up rows of kWidth x 3 bytes, blue, green, red; black outside the movie's area.
  virtual const std::vector<uint8_t>& Picture() const = 0;
};

// The decoder library: its file, found beside the program (or on the library path), and the one
// function it exports, which opens a movie (a native path) and hands over a new decoder, or none.
inline constexpr char kMovieModuleFile[] = "libtessel_movie.so";
inline constexpr char kOpenMovieSymbol[] = "tessel_open_movie";
using OpenMovieFunction = MovieDecoder* (*)(const char* path);

}  // namespace tessel
