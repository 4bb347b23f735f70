// What a player hears when the configuration screen changes the music: the sample game runs in the
// shell on the real sound library, mixed into SDL's disk audio driver; over the title's music, the
// screen's lowest music step is silent at once, its highest is heard at once, and the music switched
// off and on again is heard again.
#include <gtest/gtest.h>

#include "config_steps.h"
#include "flow_steps.h"
#include "heard_shell.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSettle = 8820;   // 200 ms for what was mixed before the change to play out
constexpr size_t kListen = 13230;  // 300 ms
constexpr double kSilent = 0.002;
constexpr double kHeard = 0.01;

class ConfigVolume : public HeardShell {
 protected:
  // What plays from now on, past the sound mixed before now: waits for the output, never for a time.
  HeardSound HeardFromNow() {
    const size_t first = HeardSound::FramesIn(output_) + kSettle;
    EXPECT_TRUE(HeardSound::WaitForFrames(output_, first + kListen));
    return HeardSound::Read(output_, first, first + kListen);
  }
};

TEST_F(ConfigVolume, TheMusicStepChosenOnTheScreenIsHeardAtOnce) {
  ShellFixture& shell = *shell_;
  ASSERT_TRUE(StartAtTitle(shell));
  ASSERT_TRUE(OpenConfigFromTitle(shell));
  // The title's music at the default volume.
  ASSERT_GT(HeardFromNow().Rms(), kHeard);
  ClickPart(shell, "sound_01");
  EXPECT_LT(HeardFromNow().Rms(), kSilent);
  ClickPart(shell, "sound_10");
  const double loud = HeardFromNow().Rms();
  EXPECT_GT(loud, kHeard);
  ClickPart(shell, "sound_off");
  EXPECT_LT(HeardFromNow().Rms(), kSilent);
  // Switched on, the title's track starts again.
  ClickPart(shell, "sound_on");
  EXPECT_GT(HeardFromNow().Rms(), kHeard);
}

}  // namespace
}  // namespace tessel::test
