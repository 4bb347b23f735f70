// CPU time of playing the opening movie: demuxing, decoding, conversion to the 800 x 600 picture and
// the sound's resampling, on a fake clock of 33 ms frames with the pictures presented into memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "graphics/movie_player.h"
#include "platform/audio_out.h"
#include "platform/clock.h"
#include "platform/headless_presenter.h"

namespace {

// TESSEL_MOVIE, else the sample game's movie in the default build folder.
std::filesystem::path MoviePath() {
  if (const char* path = std::getenv("TESSEL_MOVIE")) return path;
  return std::filesystem::path(TESSEL_SOURCE_DIR) / "build/game/data/tessel_op.mpg";
}

// One iteration plays the whole movie; the "movie_s" rate is seconds of movie per second of CPU, so
// its inverse is the CPU share of playing it in real time.
void BM_MoviePlayback(benchmark::State& state) {
  const std::filesystem::path path = MoviePath();
  tessel::platform::FakeClock clock;
  tessel::platform::HeadlessPresenter presenter;
  tessel::platform::NullAudioOut audio;
  tessel::MoviePlayer player(clock, presenter, &audio);
  int64_t movie_ms = 0;
  int64_t pictures = 0;
  for (auto _ : state) {
    if (!player.PlayMovie(path, 0)) {
      state.SkipWithError("the movie does not play (build game_movie or set TESSEL_MOVIE)");
      return;
    }
    const size_t before = presenter.Presented().size();
    uint32_t elapsed = 0;
    while (player.MoviePlaying()) {
      clock.Advance(33);
      elapsed += 33;
    }
    movie_ms += elapsed;
    pictures += static_cast<int64_t>(presenter.Presented().size() - before);
    presenter.ClearPresented();
  }
  state.counters["movie_s"] = benchmark::Counter(static_cast<double>(movie_ms) / 1000.0, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(pictures * 800 * 600 * 3);
}
BENCHMARK(BM_MoviePlayback)->Unit(benchmark::kMillisecond);

}  // namespace
