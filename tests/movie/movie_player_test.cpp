// Movie playback on the fake clock: the playing status over a movie's life, refusals, the pictures
// presented and the sound handed to the output, with movies made by the ffmpeg command line.
#include "graphics/movie_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless_presenter.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// Keeps every stream's samples for the test to listen to.
class RecordingAudioOut : public platform::AudioOut {
 public:
  int Open(int rate) override {
    rate_ = rate;
    open_ = true;
    return rate;
  }
  void Write(std::span<const int16_t> samples) override {
    samples_.insert(samples_.end(), samples.begin(), samples.end());
  }
  void Close() override { open_ = false; }

  double Rms() const {
    double sum = 0;
    for (int16_t s : samples_) sum += static_cast<double>(s) * s;
    return samples_.empty() ? 0 : std::sqrt(sum / samples_.size());
  }
  int rate_ = 0;
  bool open_ = false;
  std::vector<int16_t> samples_;
};

// One second of a plain colour (red 0x20, green 0x60, blue 0xc0) with a 440 Hz tone, as MPEG-1 with
// MP2 sound, at the given picture size.
fs::path MakeMovie(const test::TempFolder& folder, const std::string& name, const std::string& size) {
  const fs::path out = folder.path() / name;
  const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i color=c=0x2060c0:size=" + size +
                              ":rate=25:duration=1 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 "
                              "-c:v mpeg1video -q:v 2 -c:a mp2 -b:a 192k -ac 2 '" +
                              out.string() + "' 2>&1";
  const test::CommandResult result = test::RunCommand(command);
  EXPECT_EQ(result.status, 0) << result.output;
  return out;
}

class MoviePlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder();
    movie_ = MakeMovie(*folder_, "four_three.mpg", "320x240");
    wide_movie_ = MakeMovie(*folder_, "wide.mpg", "640x360");
  }
  static void TearDownTestSuite() { delete folder_; }

  // Runs 33 ms frames until the movie ends; the time it ended at, or -1 after `limit_ms`.
  int64_t RunToEnd(int64_t limit_ms) {
    for (int64_t t = 0; t <= limit_ms; t += 33) {
      if (!player.MoviePlaying()) return t;
      clock.Advance(33);
    }
    return -1;
  }

  static test::TempFolder* folder_;
  static fs::path movie_;
  static fs::path wide_movie_;
  platform::FakeClock clock;
  platform::HeadlessPresenter presenter;
  RecordingAudioOut audio;
  MoviePlayer player{clock, presenter, &audio};
};

test::TempFolder* MoviePlayerTest::folder_ = nullptr;
fs::path MoviePlayerTest::movie_;
fs::path MoviePlayerTest::wide_movie_;

TEST_F(MoviePlayerTest, PlaysWhileItsTimeRunsAndEndsAfterItsLastPicture) {
  clock.Set(5000);
  ASSERT_TRUE(player.PlayMovie(movie_, 0));
  EXPECT_TRUE(player.MoviePlaying());
  clock.Advance(900);
  EXPECT_TRUE(player.MoviePlaying());
  const int64_t end = RunToEnd(3000);
  EXPECT_GE(end, 50);
  EXPECT_LE(end, 300);  // one second of movie: ended shortly after the 900 ms above
  EXPECT_FALSE(player.MoviePlaying());
  EXPECT_FALSE(audio.open_);
}

TEST_F(MoviePlayerTest, SecondPlayIsRefusedAndTheFirstGoesOn) {
  ASSERT_TRUE(player.PlayMovie(movie_, 0));
  clock.Advance(330);
  EXPECT_FALSE(player.PlayMovie(wide_movie_, 0));
  EXPECT_TRUE(player.MoviePlaying());
  // Still the first movie: no letterbox bars.
  EXPECT_NE(presenter.PixelRgb(400, 5)[2], 0);
}

TEST_F(MoviePlayerTest, StopIsSafeAtAnyTimeAndAllowsANewMovie) {
  player.StopMovie();
  EXPECT_FALSE(player.MoviePlaying());
  ASSERT_TRUE(player.PlayMovie(movie_, 0));
  clock.Advance(100);
  player.StopMovie();
  EXPECT_FALSE(player.MoviePlaying());
  EXPECT_FALSE(audio.open_);
  player.StopMovie();
  ASSERT_TRUE(player.PlayMovie(movie_, 0));
  RunToEnd(3000);
  player.StopMovie();
  EXPECT_FALSE(player.MoviePlaying());
}

TEST_F(MoviePlayerTest, FilesThatAreNoMovieAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;  // none written when empty and `missing`
    bool missing;
  };
  const Case cases[] = {
      {"missing.mpg", "", true},
      {"empty.mpg", "", false},
      {"text.mpg", "this is no movie at all, only words\n", false},
      {"pack_header_only.mpg", std::string("\x00\x00\x01\xba\x44\x00\x04\x00\x04\x01\x01\x89\xc3\xf8", 14), false},
  };
  for (const Case& c : cases) {
    const fs::path path = c.missing ? folder_->path() / c.name : folder_->Write(c.name, c.bytes);
    EXPECT_FALSE(player.PlayMovie(path, 0)) << c.name;
    EXPECT_FALSE(player.MoviePlaying()) << c.name;
  }
  EXPECT_TRUE(presenter.Presented().empty());
  EXPECT_FALSE(audio.open_);
}

// A movie cut short plays what it has and ends.
TEST_F(MoviePlayerTest, TruncatedMovieEnds) {
  const std::string whole = test::ReadText(movie_);
  const fs::path cut = folder_->Write("cut.mpg", whole.substr(0, whole.size() / 3));
  if (player.PlayMovie(cut, 0)) {
    EXPECT_GE(RunToEnd(3000), 0);
  }
  EXPECT_FALSE(player.MoviePlaying());
}

// The presented picture: the movie's colour over the whole window for 4:3, bars for a wider movie.
TEST_F(MoviePlayerTest, PresentsTheDecodedPictureLetterboxed) {
  struct Case {
    fs::path movie;
    int bar_rows;  // black rows above and below the movie
  };
  for (const Case& c : {Case{movie_, 0}, Case{wide_movie_, 75}}) {
    presenter = platform::HeadlessPresenter();
    ASSERT_TRUE(player.PlayMovie(c.movie, 0));
    clock.Advance(500);
    ASSERT_TRUE(player.MoviePlaying());
    for (int y : {c.bar_rows + 2, 300, 597 - c.bar_rows}) {
      for (int x : {2, 400, 797}) {
        const uint8_t* rgb = presenter.PixelRgb(x, y);
        EXPECT_NEAR(rgb[0], 0x20, 8) << x << "," << y;
        EXPECT_NEAR(rgb[1], 0x60, 8) << x << "," << y;
        EXPECT_NEAR(rgb[2], 0xc0, 8) << x << "," << y;
      }
    }
    if (c.bar_rows > 0) {
      for (int y : {0, c.bar_rows - 2, 599 - c.bar_rows + 2, 599}) {
        const uint8_t* rgb = presenter.PixelRgb(400, y);
        EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0) << y;
      }
    }
    player.StopMovie();
  }
}

// The tone reaches the output, and a level of -6 dB halves its amplitude.
TEST_F(MoviePlayerTest, SoundIsHeardAtTheGainOfItsLevel) {
  ASSERT_TRUE(player.PlayMovie(movie_, 0));
  RunToEnd(3000);
  EXPECT_EQ(audio.rate_, 44100);
  // About one second of stereo samples.
  EXPECT_GT(audio.samples_.size(), 2u * 44100 * 9 / 10);
  const double full = audio.Rms();
  EXPECT_GT(full, 1000.0);

  RecordingAudioOut quiet;
  MoviePlayer quiet_player(clock, presenter, &quiet);
  ASSERT_TRUE(quiet_player.PlayMovie(movie_, -602));
  while (quiet_player.MoviePlaying()) clock.Advance(33);
  EXPECT_NEAR(quiet.Rms() / full, 0.5, 0.02);
  EXPECT_NEAR(MovieGain(-10000), 1e-5, 1e-9);
  EXPECT_DOUBLE_EQ(MovieGain(500), 1.0);
}

}  // namespace
}  // namespace tessel
