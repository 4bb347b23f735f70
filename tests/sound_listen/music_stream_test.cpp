// Music as it streams through the real library into SDL's disk audio driver: an effect goes on
// without a gap while a track starts, and a looped track wraps at its loop point to the frame. The
// tests wait for the output file to hold the frames they measure, never for a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/music_file.h"
#include "sound/library/sonel.h"
#include "support/temp_folder.h"
#include "support/test_sounds.h"

namespace tessel::test {
namespace {

constexpr const char* kDiskDelayMs = "6";  // the disk driver's buffer period
constexpr int kDeviceRate = 44100;
constexpr size_t kWindow = 441;  // 10 ms
// Frames the output file may hold that were mixed before a call took effect: the driver's buffer
// being written and the file's write buffer.
constexpr size_t kOutputLag = 4096;

class MusicStreaming : public ::testing::Test {
 protected:
  void SetUp() override {
    output_ = folder_.path() / "heard.raw";
    RecordAudioOnDisk(output_, kDiskDelayMs);
    ASSERT_EQ(SL_Init(nullptr), 0);
  }
  void TearDown() override { SL_Quit(); }

  void LoadMusic(const std::vector<MusicTrack>& tracks) {
    std::string error;
    const auto music = WriteMusicFile(tracks, &error);
    ASSERT_TRUE(music) << error;
    ASSERT_EQ(SL_LoadWSM(folder_.Write("tessel.wsm", *music).c_str()), 0);
  }
  size_t Now() const { return HeardSound::FramesIn(output_); }
  // The output's frames [first, first + count), once the output holds them.
  HeardSound Heard(size_t first, size_t count) {
    EXPECT_TRUE(HeardSound::WaitForFrames(output_, first + count)) << "the output stopped growing";
    return HeardSound::Read(output_, first, first + count);
  }

  TempFolder folder_;
  std::filesystem::path output_;
};

TEST_F(MusicStreaming, AnEffectGoesOnWithoutAGapWhileATrackStarts) {
  constexpr double kBellHz = 1000, kMusicHz = 440;
  LoadMusic({{1, 0, 0, SineOgg(kMusicHz, 4.0)}});
  const auto bell = SineWav(kBellHz, 1.0);  // whole periods: the loop has no seam
  const std::string bell_path = folder_.Write("bell.wav", bell).string();
  ASSERT_EQ(SL_PlayWav(bell_path.c_str(), "bell", 0, static_cast<int>(bell.size()), 80, 2), 0);
  const size_t first = Now() + kOutputLag;
  ASSERT_GT(Heard(first, kWindow).ToneLevel(kBellHz), 0.2) << "the bell plays before the music starts";

  const size_t start = Now();
  ASSERT_EQ(SL_PlayWSM(1), 0);
  // Wait for the music, a window at a time.
  size_t heard_at = start;
  while (Heard(heard_at, kWindow).ToneLevel(kMusicHz) < 0.2) {
    heard_at += kWindow;
    ASSERT_LT(heard_at - start, size_t{10} * kDeviceRate) << "the music is never heard";
  }

  const HeardSound across = Heard(first, heard_at + 4 * kWindow - first);
  // A run of 16 quiet samples is far longer than the two tones ever stay near zero together.
  EXPECT_LT(across.LongestQuietRun(0.001), 16u);
  for (size_t at = 0; at + kWindow <= across.frames(); at += kWindow) {
    EXPECT_GT(across.Part(at, kWindow).ToneLevel(kBellHz), 0.2) << "the bell drops at frame " << first + at;
  }
}

struct LoopCase {
  const char* name;
  int rate;        // of the track
  bool tail;       // a part after the loop end, which is never heard
  double stretch;  // the loop end in the directory, in loop lengths past the loop start
};

class LoopedTrack : public MusicStreaming, public ::testing::WithParamInterface<LoopCase> {};

// The track plays a 440 Hz intro, then loops over a 1760 Hz part and a silent part, each 0.3 s; a
// loop end past the stream's end wraps at the end. Every wrap is heard as the 1760 Hz part starting
// after silence: the first at the end of the three parts, the next a loop length apart.
TEST_P(LoopedTrack, WrapsAtItsLoopPoint) {
  constexpr double kIntroHz = 440, kLoopHz = 1760, kTailHz = 3000;
  const LoopCase& c = GetParam();
  const size_t part = static_cast<size_t>(c.rate) * 3 / 10;
  std::vector<TonePart> parts = {{kIntroHz, part}, {kLoopHz, part}, {0, part}};
  if (c.tail) parts.push_back({kTailHz, part});
  const auto loop_end = static_cast<uint32_t>(part + 2 * part * c.stretch);
  LoadMusic({{1, static_cast<uint32_t>(part), loop_end, TonesOgg(parts, 0.5, c.rate)}});

  const size_t start = Now();
  ASSERT_EQ(SL_PlayWSM(1), 0);
  const size_t device_part = part * kDeviceRate / c.rate;
  const HeardSound heard = Heard(start, kOutputLag + 10 * device_part);
  const auto samples = heard.Samples();
  auto loud = [](int16_t s) { return std::abs(s) > 0.1 * 32768; };
  size_t onset = 0;
  while (onset < samples.size() && !loud(samples[onset])) ++onset;
  ASSERT_LT(onset, kOutputLag + device_part) << "the track is not heard";
  // A wrap: the first loud sample after at least half a part of quiet ones.
  std::vector<size_t> wraps;
  size_t quiet = 0;
  bool after_silence = false;
  for (size_t i = onset; i < samples.size(); ++i) {
    if (std::abs(samples[i]) < 0.01 * 32768) {
      after_silence = after_silence || ++quiet > device_part / 2;
      continue;
    }
    quiet = 0;
    if (after_silence && loud(samples[i])) {
      wraps.push_back(i);
      after_silence = false;
    }
  }
  ASSERT_GE(wraps.size(), 3u);
  EXPECT_NEAR(static_cast<double>(wraps[0] - onset), 3.0 * device_part, 8);
  for (size_t i = 1; i < wraps.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(wraps[i] - wraps[i - 1]), 2.0 * device_part, 2) << "wrap " << i;
  }
  EXPECT_LT(heard.ToneLevel(kTailHz), 0.01) << "the part after the loop end is heard";
}

INSTANTIATE_TEST_SUITE_P(Sound, LoopedTrack,
                         ::testing::Values(LoopCase{"at_the_device_rate", 44100, true, 1.0},
                                           LoopCase{"at_half_the_device_rate", 22050, true, 1.0},
                                           LoopCase{"loop_end_past_the_stream", 22050, false, 3.0}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tessel::test
