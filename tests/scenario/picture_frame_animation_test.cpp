// Frame animations of the picture commands: each frame drawn over the background for its
// duration, the last one too, looping, the right click and keys that end one, and damaged or missing
// files that are refused without a change.
#include <cstring>

#include "common/text.h"
#include "formats/frame_animation.h"
#include "picture_stage.h"
#include "platform/input.h"
#include "scenario/pictures/picture_commands.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Three frames of 64x48 with durations of 1, 2 and 1 ticks: a box that moves right by 12 pixels a
// frame and changes colour (indexes 1, 2, 3) over a see-through field (255) with a grey border (4).
FrameAnimation ThreeFrames() {
  FrameAnimation animation;
  animation.width = kWidth;
  animation.height = kHeight;
  animation.palette[1] = {40, 40, 220};
  animation.palette[2] = {40, 220, 40};
  animation.palette[3] = {220, 40, 40};
  animation.palette[4] = {128, 128, 128};
  const int durations[] = {1, 2, 1};
  for (int f = 0; f < 3; ++f) {
    FrameAnimationPicture frame;
    frame.duration = durations[f];
    frame.pixels.assign(kWidth * kHeight, kFrameTransparentIndex);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t& p = frame.pixels[static_cast<size_t>(y * kWidth + x)];
        if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) p = 4;
        if (x >= 4 + 12 * f && x < 20 + 12 * f && y >= 16 && y < 32) p = static_cast<uint8_t>(1 + f);
      }
    animation.frames.push_back(frame);
  }
  animation.first.pixels = animation.frames[0].pixels;
  return animation;
}

std::vector<uint8_t> ThreeFramesFile() {
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = WriteFrameAnimation(ThreeFrames(), &error);
  EXPECT_TRUE(bytes.has_value()) << error;
  return bytes.value_or(std::vector<uint8_t>{});
}

class FrameAnimationTest : public MessageTest {
 protected:
  void SetUp() override {
    resources[kRoomEntry] = RoomPicture();
    resources["fan"] = ThreeFramesFile();
  }
  void Run(const std::string& source) {
    Start(std::string(kShowRoom) + source);
    Frames(2);  // the background is shown in the first frame, the records after it run in the second
  }
  // The screen shows frame `index` of ThreeFrames over the room.
  bool ShowsFrame(int index) const {
    const FrameAnimation animation = ThreeFrames();
    const FrameAnimationPicture& frame = animation.frames[static_cast<size_t>(index)];
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t i = frame.pixels[static_cast<size_t>(y * kWidth + x)];
        const uint8_t* p = box.Screen->PixelAt(x, y);
        const uint8_t* under = background->PixelAt(x, y);
        if (i == kFrameTransparentIndex) {
          if (std::memcmp(p, under, 3) != 0) return false;
          continue;
        }
        const FrameAnimationColor& c = animation.palette[i];
        if (p[0] != c.blue || p[1] != c.green || p[2] != c.red) return false;
      }
    return true;
  }
};

TEST_F(FrameAnimationTest, EveryFrameShowsForItsDurationAndTheLastOneBeforeTheEnd) {
  Run("@frameanim \"fan\"\n@wait 0\n");
  ASSERT_EQ(player->State(), kStateFrameAnimation);
  EXPECT_TRUE(ShowsFrame(0));  // the first picture
  // After each following frame of the player: frame 0 (1 tick), frame 1 (2 ticks), frame 2 (1 tick).
  const int expected[] = {0, 1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    Frame();
    EXPECT_EQ(player->State(), kStateFrameAnimation) << i;
    EXPECT_TRUE(ShowsFrame(expected[i])) << i;
    if (i == 0 || i == 1 || i == 3) {
      EXPECT_TRUE(MatchesGolden(*Crop(0, 0, 80, 60), "overlays/frame_animation_" + std::to_string(expected[i])));
    }
  }
  Frame();
  EXPECT_EQ(player->State(), kStateReading);
  EXPECT_TRUE(ShowsFrame(2));  // the last frame stays drawn on the background
  EXPECT_TRUE(ShowsBackground(0, 0, 800, 420));
}

// A looping animation runs until the player ends it: a right click, or without a mouse the
// right-click keys or Escape (the controller's B); the keys that turn pages do not end it.
struct LoopEnd {
  const char* name;
  int key;  // 0: a right click
  bool ends;
};

class FrameAnimationLoopTest : public FrameAnimationTest, public testing::WithParamInterface<LoopEnd> {};

TEST_P(FrameAnimationLoopTest, LoopingStartsAgainAtFrameZeroUntilThePlayerEndsIt) {
  Run("@frameanim \"fan\" loop\n@wait 0\n");
  EXPECT_TRUE(player->Pictures().FrameAnimationLooping());
  Frames(4);
  EXPECT_TRUE(ShowsFrame(2));
  Frame();
  EXPECT_EQ(player->State(), kStateFrameAnimation);
  EXPECT_TRUE(ShowsFrame(0));
  Frame();
  EXPECT_TRUE(ShowsFrame(1));
  if (GetParam().key == 0) {
    Click(1);
  } else {
    player->KeyDown(GetParam().key, 0);
  }
  Frame();
  if (!GetParam().ends) {
    EXPECT_EQ(player->State(), kStateFrameAnimation);
    return;
  }
  EXPECT_NE(player->State(), kStateFrameAnimation);
  Frames(3);
  EXPECT_TRUE(ShowsFrame(1));  // nothing moves any more
}

INSTANTIATE_TEST_SUITE_P(Ends, FrameAnimationLoopTest,
                         testing::Values(LoopEnd{"RightClick", 0, true}, LoopEnd{"H", 'H', true},
                                         LoopEnd{"Delete", platform::vk::kDelete, true},
                                         LoopEnd{"Escape", platform::vk::kEscape, true},
                                         LoopEnd{"Enter", platform::vk::kEnter, false},
                                         LoopEnd{"Space", platform::vk::kSpace, false}),
                         [](const testing::TestParamInfo<LoopEnd>& row) { return std::string(row.param.name); });

void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Pictures are decoded one frame before they are shown, not all when the animation starts: a file
// whose last frame is damaged plays its first frames and ends when the damaged one is due, with the
// frame before it left on the background.
TEST_F(FrameAnimationTest, ADamagedLaterFrameEndsTheAnimationWhenItIsDue) {
  std::vector<uint8_t> bytes = ThreeFramesFile();
  // The last picture's block keeps its header but loses the rest of its data.
  PutI32(bytes, kFrameAnimationTableOffset + 2 * kFrameAnimationRecordSize + 12, 9);
  resources["fan"] = bytes;
  Run("@frameanim \"fan\"\n@wait 0\n");
  ASSERT_EQ(player->State(), kStateFrameAnimation);
  EXPECT_TRUE(ShowsFrame(0));
  const int expected[] = {0, 1, 1};
  for (int i = 0; i < 3; ++i) {
    Frame();
    ASSERT_EQ(player->State(), kStateFrameAnimation) << i;
    EXPECT_TRUE(ShowsFrame(expected[i])) << i;
  }
  Frame();
  EXPECT_EQ(player->State(), kStateReading);
  EXPECT_TRUE(ShowsFrame(1));
}

TEST_F(FrameAnimationTest, MissingEntryIsReportedAndChangesNothing) {
  Run("@frameanim \"nofan\"\n@wait 0\n");
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].find("nofan"), std::string::npos);
  EXPECT_NE(player->State(), kStateFrameAnimation);
  EXPECT_TRUE(ShowsBackground(0, 0, 800, 420));
}

struct DamageCase {
  const char* what;
  void (*damage)(std::vector<uint8_t>& bytes);
};

class DamagedFrameAnimation : public FrameAnimationTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFrameAnimation, IsRefusedWithoutAChange) {
  std::vector<uint8_t> bytes = ThreeFramesFile();
  GetParam().damage(bytes);
  resources["fan"] = bytes;
  Run("@frameanim \"fan\"\n@wait 0\n");
  EXPECT_NE(player->State(), kStateFrameAnimation);
  Frames(3);
  EXPECT_NE(player->State(), kStateFrameAnimation);
  EXPECT_TRUE(ShowsBackground(0, 0, 800, 420));
  EXPECT_FALSE(ShowsFrame(0));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFrameAnimation,
    ::testing::Values(
        DamageCase{"count beyond the entry",
                   [](std::vector<uint8_t>& b) { PutI32(b, kFrameAnimationCountOffset, 200); }},
        DamageCase{"negative count", [](std::vector<uint8_t>& b) { PutI32(b, kFrameAnimationCountOffset, -3); }},
        DamageCase{"first picture outside",
                   [](std::vector<uint8_t>& b) { PutI32(b, kFrameAnimationFirstOffset, 1 << 30); }},
        DamageCase{"frame offset outside",
                   [](std::vector<uint8_t>& b) {
                     PutI32(b, kFrameAnimationTableOffset + 16 + 8, static_cast<int32_t>(b.size()));
                   }},
        DamageCase{"frame size outside",
                   [](std::vector<uint8_t>& b) { PutI32(b, kFrameAnimationTableOffset + 32 + 12, 0x7fffffff); }},
        DamageCase{"huge pictures",
                   [](std::vector<uint8_t>& b) {
                     PutI32(b, kFrameAnimationWidthOffset, 4096);
                     PutI32(b, kFrameAnimationHeightOffset, 4096);
                   }},
        DamageCase{"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
        DamageCase{"header only", [](std::vector<uint8_t>& b) { b.resize(1000); }}),
    [](const ::testing::TestParamInfo<DamageCase>& param_info) {
      std::string name = param_info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

}  // namespace
}  // namespace tessel::test
