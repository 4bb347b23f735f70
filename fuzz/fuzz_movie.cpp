// Fuzzes movie decoding: the input is a movie file's bytes, played on a fake clock for up to ten
// seconds; a file that opens must decode, convert and end without reading outside its buffers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/movie_player.h"
#include "platform/audio_out.h"
#include "platform/clock.h"
#include "platform/headless_presenter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  // The decoder reads files: the input goes into one per process.
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fuzz_movie_" + std::to_string(::getpid()) + ".mpg");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  platform::FakeClock clock;
  platform::HeadlessPresenter presenter;
  platform::NullAudioOut audio;
  MoviePlayer player(clock, presenter, &audio);
  if (player.PlayMovie(path, -600)) {
    for (int frame = 0; frame < 300 && player.MoviePlaying(); ++frame) clock.Advance(33);
    player.StopMovie();
    if (player.MoviePlaying()) std::abort();
  }
  return 0;
}
