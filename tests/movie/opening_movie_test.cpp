// The sample game's opening movie in a headless run of the game: started by the script's movie verb,
// it holds the shell in the movie mode, shows the decoded pictures and gives way to the story at its
// end or at Escape.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/run_command.h"
#include "support/temp_folder.h"
#include "toolkit/png_io.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TESSEL_BINARY_DIR) / "game" / "data";
const fs::path kMovie = kData / "tessel_op.mpg";

class OpeningMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kMovie) || !fs::exists(kData / "tessel.scb")) GTEST_SKIP() << "build game_data and game_movie";
    fs::create_directories(folder.path() / "config");
    fs::create_directories(folder.path() / "saves");
  }
  // Runs tessel-headless on `script`; its exit status.
  int Run(const std::string& script) {
    const fs::path path = folder.Write("script.txt", script);
    const test::CommandResult result =
        test::RunTool("tessel-headless",
                      {"--scenario", "NewGame", "--data", kData.string(), "--saves", (folder.path() / "saves").string(),
                       "--config", (folder.path() / "config").string(), path.string()});
    EXPECT_EQ(result.status, 0) << result.output;
    return result.status;
  }
  std::string Mode(const std::string& name) {
    const std::string json = test::ReadText(folder.path() / name);
    const size_t at = json.find("\"mode\":");
    return at == std::string::npos ? "" : json.substr(at + 7, json.find_first_of(",}", at) - at - 7);
  }
  fs::path Out(const std::string& name) const { return folder.path() / name; }

  test::TempFolder folder;
};

TEST_F(OpeningMovieTest, PlaysToItsEndThenTheStoryGoesOn) {
  Run("2 movie " + kMovie.string() + "\n60 state " + Out("during.json").string() + "\n200 state " +
      Out("after.json").string() + "\n200 quit\n");
  EXPECT_EQ(Mode("during.json"), " 1");
  EXPECT_EQ(Mode("after.json"), " 4");
}

TEST_F(OpeningMovieTest, EscapeStopsIt) {
  Run("2 movie " + kMovie.string() + "\n20 key Escape\n21 state " + Out("after.json").string() + "\n21 quit\n");
  EXPECT_EQ(Mode("after.json"), " 4");
}

// The movie starts after frame 2 has run, at the time frame 3 begins; the picture shown by frame 30
// (27 frames, 891 ms later) is the movie's picture 22 (at 880 ms), as the ffmpeg command line
// decodes and scales it.
TEST_F(OpeningMovieTest, ShowsTheDecodedPicture) {
  Run("2 movie " + kMovie.string() + "\n30 shot " + Out("shot.png").string() + "\n30 quit\n");
  const std::string command = "ffmpeg -nostdin -v error -y -i '" + kMovie.string() +
                              "' -vf 'select=eq(n\\,22),scale=800:600:flags=bilinear' -frames:v 1 '" +
                              Out("ref.png").string() + "' 2>&1";
  const test::CommandResult made = test::RunCommand(command);
  ASSERT_EQ(made.status, 0) << made.output;
  const auto shot = tools::ReadPng(Out("shot.png").string());
  const auto ref = tools::ReadPng(Out("ref.png").string());
  ASSERT_TRUE(shot && ref);
  ASSERT_EQ(shot->Width, ref->Width);
  ASSERT_EQ(shot->Height, ref->Height);
  const size_t stride = 4;  // RGBA whatever the file held
  double diff = 0;
  for (size_t i = 0; i < shot->Pixels.size(); i += stride) {
    for (size_t c = 0; c < 3; ++c) diff += std::abs(shot->Pixels[i + c] - ref->Pixels[i + c]);
  }
  EXPECT_LT(diff / (shot->Pixels.size() / stride * 3), 1.5);  // mean difference per channel
}

}  // namespace
}  // namespace tessel
