// Movie playback: one movie at a time, decoded on the frame clock, drawn over the whole window
// through the presenter and heard through the platform's sound output.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/audio_out.h"
#include "platform/clock.h"
#include "platform/presenter.h"

namespace tessel {

class MovieDecoder;

// Sound the decoder keeps ready ahead of the frame clock, in milliseconds.
inline constexpr int64_t kMovieSoundLeadMs = 250;

// Gain of a level in hundredths of a decibel (0 full, -10000 the quietest), clamped to that range.
double MovieGain(int volume);

class MoviePlayer {
 public:
  // `audio` may be none: the movie plays silent.
  MoviePlayer(platform::Clock& clock, platform::Presenter& presenter, platform::AudioOut* audio);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Starts `path` at `volume` hundredths of a decibel and shows its first picture. False while a
  // movie plays (that one goes on), and when the file is missing or does not decode.
  bool PlayMovie(const std::filesystem::path& path, int volume);
  // Decodes up to the clock's time and shows the newest due picture; false once the movie has ended
  // (its resources are then released) or was stopped.
  bool MoviePlaying();
  // Stops and releases everything; safe at any time.
  void StopMovie();

 private:
  platform::Clock& clock_;
  platform::Presenter& presenter_;
  platform::AudioOut* audio_;
  std::unique_ptr<MovieDecoder> decoder_;
  bool playing_ = false;
  uint32_t start_ms_ = 0;  // clock time of the first picture
};

}  // namespace tessel
