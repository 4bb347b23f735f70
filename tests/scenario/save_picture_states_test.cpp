// Saved games in the picture states: overlays and a running animation, mid-transition, mid window
// effect, a column reveal and a scroll restore so that the same following input gives the same
// screens; frame animations restore without harm, animation waits wait again, and a finished
// scroll keeps its view.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/animation.h"
#include "formats/frame_animation.h"
#include "formats/picture_set.h"
#include "graphics/anim_fixture.h"
#include "picture_stage.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/saves/save_image.h"
#include "scenario/windows/message_windows.h"

namespace tessel::test {
namespace {

// "fx": a 20x20 square at (100, 100) whose looping sequence "glow" shows one pattern (so a
// restore, which starts animations at their first frame again, shows it as the saved game does),
// a sequence "once" that turns it from red to green and ends, and a still "sign" 30x10 at
// (200, 420), across the window's top edge.
std::vector<uint8_t> EffectsFile() {
  AnimFileContent content;
  content.Cells = {Cell32(20, 20, 30, 30, 230, 255, 100, 100), Cell32(20, 20, 30, 230, 30, 255, 100, 100),
                   Cell32(30, 10, 230, 30, 30, 255, 200, 420)};
  content.Patterns = {AnimPattern{"red", {AnimPatternItem{0, 0, 0}}}, AnimPattern{"green", {AnimPatternItem{1, 0, 0}}},
                      AnimPattern{"sign", {AnimPatternItem{2, 0, 0}}}};
  content.Sequences = {
      AnimSequence{"glow", {Cmd(kAnimShowPattern, 0, 3), Cmd(kAnimJump, 0, 0)}},
      AnimSequence{"once", {Cmd(kAnimShowPattern, 0, 4), Cmd(kAnimShowPattern, 1, 4), Cmd(kAnimEnd, 0, 0)}},
  };
  return WriteBal(content, 4, 1);
}

void FillPart(TDIBUnit& unit, int w, int h, int x, int y, uint8_t r, uint8_t g) {
  unit.CreateBlank(w, h, 24);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) PutPixel(unit, px, py, r, g, static_cast<uint8_t>(5 * px));
  unit.PosX = x;
  unit.PosY = y;
}

// "PARTS.mbf": "star" 40x30 at (300, 410), across the window's top edge; "moon" 48x32 at
// (500, 100), for the column reveal.
std::vector<uint8_t> PartsSet() {
  TDIBUnit star;
  FillPart(star, 40, 30, 300, 410, 250, 220);
  TDIBUnit moon;
  FillPart(moon, 48, 32, 500, 100, 200, 200);
  return WritePictureSet(std::nullopt, {PictureSetEntry{"star", &star, PictureFormat::BM, {}},
                                        PictureSetEntry{"moon", &moon, PictureFormat::BM, {}}});
}

// 1000x600: vertical bands of changing colour, so that a horizontal scroll shows in every row.
std::vector<uint8_t> WidePicture() {
  TDIBUnit unit;
  unit.CreateBlank(1000, 600, 24);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 1000; ++x) PutPixel(unit, x, y, static_cast<uint8_t>(x / 4), static_cast<uint8_t>(y / 3), 90);
  return EncodePicture(unit, PictureFormat::BM);
}

// 120x80 in warm diagonal bands, for a slot above the background.
std::vector<uint8_t> SmallPicture() {
  TDIBUnit unit;
  unit.CreateBlank(120, 80, 24);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) PutPixel(unit, x, y, 240, static_cast<uint8_t>(((x + y) % 16) * 12), 30);
  return EncodePicture(unit, PictureFormat::BM);
}

// Two 32x32 frames of three ticks each: a red, then a green block over a see-through field.
std::vector<uint8_t> BlockFrames() {
  FrameAnimation animation;
  animation.width = 32;
  animation.height = 32;
  animation.palette[1] = {220, 40, 40};
  animation.palette[2] = {40, 220, 40};
  for (uint8_t colour : {1, 2}) {
    FrameAnimationPicture frame;
    frame.duration = 3;
    frame.pixels.assign(32 * 32, kFrameTransparentIndex);
    for (int i = 8 * 32; i < 24 * 32; ++i) frame.pixels[static_cast<size_t>(i)] = colour;
    animation.frames.push_back(frame);
  }
  animation.first.pixels = animation.frames[0].pixels;
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = WriteFrameAnimation(animation, &error);
  EXPECT_TRUE(bytes.has_value()) << error;
  return bytes.value_or(std::vector<uint8_t>{});
}

// The room shown with its picture set loaded and the framed window chosen.
constexpr const char* kOpening = "@set.load \"PARTS.mbf\"\n@picture 0 \"BG\\\\room\"\n@show 0\n@window \"イベント\"\n";
// The pages after the state saved in: the same input then passes them in both games.
constexpr const char* kFollowing = "#7 【美咲】「続き」\n#8 二ページ目。\n#9 三ページ目。\n#10 四ページ目。\n";

bool SameScreens(const MessageStage& a, const MessageStage& b) {
  const TDIBUnit& x = *a.box.Screen;
  const TDIBUnit& y = *b.box.Screen;
  if (x.Width != y.Width || x.Height != y.Height || x.BytesPerPixel != y.BytesPerPixel) return false;
  const size_t row = static_cast<size_t>(x.Width) * x.BytesPerPixel;
  for (int line = 0; line < x.Height; ++line)
    if (std::memcmp(x.RowStart(line), y.RowStart(line), row) != 0) return false;
  return true;
}

// True when row `y` of `unit` (800 pixels from its left) shows `picture` from column `from`.
bool RowShows(const TDIBUnit& unit, const TDIBUnit& picture, int from, int y) {
  for (int x = 0; x < 800; ++x)
    if (std::memcmp(unit.PixelAt(x, y), picture.PixelAt(from + x, y), 3) != 0) return false;
  return true;
}

class PictureSaveStages : public ::testing::Test {
 protected:
  PictureSaveStages() {
    for (MessageStage* s : {&saved, &restored}) {
      s->resources[kRoomEntry] = RoomPicture();
      s->resources["BG\\wide.bmp"] = WidePicture();
      s->resources["BG\\small.bmp"] = SmallPicture();
      s->resources["PAnm\\fx.bal"] = EffectsFile();
      s->resources["PARTS.mbf"] = PartsSet();
      s->resources["blocks"] = BlockFrames();
    }
  }
  // Both games start `source`; the one to restore into runs its first frames (the opening).
  void StartBoth(const std::string& source) {
    saved.Start(source);
    restored.Start(source);
    restored.Frames(2);
  }
  // The saved game's image, restored into the second game; the first press after a restore is
  // dropped, so the restored game takes one of its own.
  std::optional<SaveImage> SaveAndRestore() {
    saved.player->BuildSaveImage();
    const std::vector<uint8_t> image(saved.player->SaveImage().begin(), saved.player->SaveImage().end());
    std::string error;
    std::optional<SaveImage> parsed = ParseSaveImage(image, &error);
    EXPECT_TRUE(parsed) << error;
    EXPECT_TRUE(restored.player->RestoreImage(image)) << restored.player->LastRestoreError();
    restored.Click();
    return parsed;
  }
  // The blinking cursors start again at a restore; they are taken off both screens.
  bool ScreensAgree() {
    for (MessageStage* s : {&saved, &restored}) {
      s->player->Windows().StopPageCursor();
      s->player->Windows().StopClickCursor();
    }
    return SameScreens(saved, restored);
  }
  MessageStage saved;
  MessageStage restored;
};

struct PictureStateCase {
  const char* name;
  std::string source;
  int clicks_before;  // page waits passed before the state
  int state;          // the state the save is made in
  int frames_into;    // frames run inside that state before the save
  int state_in_file;  // the state the file records
};

void PrintTo(const PictureStateCase& c, std::ostream* os) { *os << c.name; }

class PictureStateRoundTrip : public PictureSaveStages, public ::testing::WithParamInterface<PictureStateCase> {};

TEST_P(PictureStateRoundTrip, RestoredGameShowsWhatTheSavedGameShows) {
  const PictureStateCase& c = GetParam();
  StartBoth(std::string(kOpening) + c.source + kFollowing);
  for (int i = 0; i < c.clicks_before; ++i) {
    ASSERT_GT(saved.FramesUntil(kStatePageWait), 0);
    saved.Click();
  }
  ASSERT_GT(saved.FramesUntil(c.state), 0);
  for (int i = 0; i < c.frames_into; ++i) {
    saved.Frame();
    ASSERT_EQ(saved.player->State(), c.state) << "the state lasts the frames the case needs";
  }
  const std::optional<SaveImage> image = SaveAndRestore();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->block.state, c.state_in_file);
  // The save has brought the running game to what the file records.
  EXPECT_EQ(saved.player->State(), c.state_in_file);
  EXPECT_EQ(restored.player->State(), c.state_in_file);
  EXPECT_EQ(restored.player->Pictures().Overlays().size(), saved.player->Pictures().Overlays().size());
  EXPECT_EQ(restored.player->Pictures().AnimationCount(), saved.player->Pictures().AnimationCount());
  // Frame by frame with no input, then page by page with the same clicks.
  for (int frame = 1; frame <= 4; ++frame) {
    saved.Frame();
    restored.Frame();
    EXPECT_EQ(saved.player->State(), restored.player->State()) << "frame " << frame;
    EXPECT_TRUE(ScreensAgree()) << "frame " << frame;
  }
  for (int page = 1; page <= 3; ++page) {
    if (saved.player->State() == kStatePageWait) {
      saved.Click();
      restored.Click();
    }
    const int a = saved.FramesUntil(kStatePageWait);
    const int b = restored.FramesUntil(kStatePageWait);
    ASSERT_GT(a, 0) << "page " << page;
    EXPECT_EQ(a, b) << "page " << page;
    EXPECT_EQ(restored.Shown(), saved.Shown()) << "page " << page;
    EXPECT_TRUE(ScreensAgree()) << "page " << page;
    for (int frame = 1; frame <= 3; ++frame) {
      saved.Frame();
      restored.Frame();
      EXPECT_TRUE(ScreensAgree()) << "page " << page << " frame " << frame;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, PictureStateRoundTrip,
    ::testing::Values(
        PictureStateCase{"OverlaysAndARunningAnimation",
                         "@overlay anim \"fx.glow\"\n@overlay still \"fx.sign\"\n@overlay part \"PARTS.star\"\n"
                         "#1 【美咲】「窓の上に」\n",
                         0, kStatePageWait, 5, kStatePageWait},
        PictureStateCase{"MidTransition", "#1 一ページ目\n@picture 0 \"BG\\\\wide\"\n@show 29\n", 1, kStateTransition,
                         3, kStateReading},
        PictureStateCase{"MidWindowEffect", "#1 一ページ目\n@wineffect 6\n", 1, kStateWindowTransition, 5,
                         kStateReading},
        PictureStateCase{"MidColumnReveal", "#1 一ページ目\n@overlay part \"PARTS.moon\" reveal\n", 1,
                         kStatePictureSequence, 4, kStateReading},
        PictureStateCase{"MidScroll", "#1 一ページ目\n@picture 0 \"BG\\\\wide\"\n@show 0\n@scroll -200 0 -7 0\n", 1,
                         kStateScrolling, 5, kStateReading},
        PictureStateCase{"Scrolled",
                         "@picture 0 \"BG\\\\wide\"\n@show 0\n@scroll -200 0 -7 0\n@overlay anim \"fx.glow\"\n"
                         "#1 一ページ目\n",
                         0, kStatePageWait, 0, kStatePageWait},
        // The end of the scroll composes slot 3 and the overlays over the moved background again.
        PictureStateCase{"ScrolledUnderASlotAndOverlays",
                         "@picture 0 \"BG\\\\wide\"\n@picture 3 \"BG\\\\small\" 500 60\n@show 0\n"
                         "@overlay anim \"fx.glow\"\n@overlay still \"fx.sign\"\n@overlay part \"PARTS.star\"\n"
                         "@scroll -200 0 -7 0\n#1 一ページ目\n",
                         0, kStatePageWait, 0, kStatePageWait}),
    [](const ::testing::TestParamInfo<PictureStateCase>& param_info) { return std::string(param_info.param.name); });

// A frame animation cannot be resumed where it was (its frames are not in the file): the restored
// game ends it and reads on to the same page as the saved game.
struct UnresumableCase {
  const char* name;
  const char* record;
  int state;
};

void PrintTo(const UnresumableCase& c, std::ostream* os) { *os << c.name; }

class UnresumableState : public PictureSaveStages, public ::testing::WithParamInterface<UnresumableCase> {};

TEST_P(UnresumableState, RestoredGameReadsOnToTheSamePages) {
  const UnresumableCase& c = GetParam();
  StartBoth(std::string(kOpening) + c.record + kFollowing);
  ASSERT_GT(saved.FramesUntil(c.state), 0);
  saved.Frame();
  ASSERT_EQ(saved.player->State(), c.state);
  const std::optional<SaveImage> image = SaveAndRestore();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->block.state, c.state);
  EXPECT_EQ(restored.player->State(), c.state);
  ASSERT_GT(restored.FramesUntil(kStatePageWait, 20), 0);
  EXPECT_NE(restored.Shown().find("続き"), std::string::npos) << restored.Shown();
  restored.Click();
  ASSERT_GT(restored.FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(restored.Shown(), "二ページ目。");
}

INSTANTIATE_TEST_SUITE_P(
    States, UnresumableState,
    ::testing::Values(UnresumableCase{"LoopingFrameAnimation", "@frameanim \"blocks\" loop\n", kStateFrameAnimation}),
    [](const ::testing::TestParamInfo<UnresumableCase>& param_info) { return std::string(param_info.param.name); });

// A game saved while it waits for a one-shot animation restores with the animation started again
// at its first frame and waits for it again, as long as a wait from its start lasts; then both
// games read on to the same page.
TEST_F(PictureSaveStages, AGameSavedWhileWaitingForAnAnimationWaitsForItAgain) {
  StartBoth(std::string(kOpening) + "@overlay anim \"fx.once\" wait\n" + kFollowing);
  ASSERT_GT(saved.FramesUntil(kStateAnimationWait), 0);
  int whole_wait = 1;
  saved.Frame();
  ASSERT_EQ(saved.player->State(), kStateAnimationWait);
  const std::optional<SaveImage> image = SaveAndRestore();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->block.state, kStateAnimationWait);
  for (; saved.player->State() == kStateAnimationWait && whole_wait < 50; ++whole_wait) saved.Frame();
  int restored_wait = 0;
  for (; restored.player->State() == kStateAnimationWait && restored_wait < 50; ++restored_wait) {
    EXPECT_NE(restored.player->Pictures().FindAnimation("fx.once"), nullptr);
    restored.Frame();
  }
  // The restarted animation runs from its first frame: one frame more than the saved game's wait,
  // whose first frame already stepped the animation at its end.
  EXPECT_EQ(restored_wait, whole_wait + 1);
  ASSERT_GT(saved.FramesUntil(kStatePageWait), 0);
  ASSERT_GT(restored.FramesUntil(kStatePageWait), 0);
  EXPECT_NE(restored.Shown().find("続き"), std::string::npos) << restored.Shown();
  EXPECT_EQ(saved.Shown(), restored.Shown());
  restored.Click();
  ASSERT_GT(restored.FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(restored.Shown(), "二ページ目。");
}

// A file from elsewhere may carry the state of a running picture effect, whose counters it does
// not hold: the restored game reads on from the saved position.
TEST_F(PictureSaveStages, FileInARunningEffectStateReadsOn) {
  StartBoth(std::string(kOpening) + "#1 一ページ目\n" + kFollowing);
  ASSERT_GT(saved.FramesUntil(kStatePageWait), 0);
  saved.player->BuildSaveImage();
  const std::vector<uint8_t> image(saved.player->SaveImage().begin(), saved.player->SaveImage().end());
  for (int state : {kStateTransition, kStateScrolling, kStatePictureSequence, kStateWindowTransition}) {
    std::vector<uint8_t> foreign = image;
    foreign[kSaveStateBlockOffset + 4] = static_cast<uint8_t>(state);
    ASSERT_TRUE(restored.player->RestoreImage(foreign)) << restored.player->LastRestoreError();
    EXPECT_EQ(restored.player->State(), kStateReading) << state;
    ASSERT_GT(restored.FramesUntil(kStatePageWait, 20), 0) << state;
    EXPECT_NE(restored.Shown().find("続き"), std::string::npos) << state << " " << restored.Shown();
  }
}

// At its end a scroll leaves the picture where it stopped: the background takes it there too, so
// the screen redrawn from the background does not jump back, and the slots above it are composed
// over it again.
TEST_F(PictureSaveStages, FinishedScrollKeepsThePictureAtItsNewPlace) {
  saved.Start("@picture 0 \"BG\\\\wide\"\n@picture 3 \"BG\\\\small\" 500 60\n@show 0\n@scroll -200 0 -7 0\n@wait 0\n");
  ASSERT_GT(saved.FramesUntil(kStateScrolling), 0);
  ASSERT_GT(saved.FramesUntil(kStateReading), 0);
  const TDIBUnit* picture = nullptr;
  const TDIBUnit* small = nullptr;
  const TDIBUnit* work = nullptr;
  for (const auto& unit : saved.box.Units) {
    if (unit->Name == "PIC0") picture = unit.get();
    if (unit->Name == "PIC3") small = unit.get();
    if (unit->Name == "Work") work = unit.get();
  }
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(work, nullptr);
  for (int y : {0, 200, 599}) {
    EXPECT_TRUE(RowShows(*saved.box.Screen, *picture, 200, y)) << y;
    EXPECT_TRUE(RowShows(*work, *picture, 200, y)) << y;
  }
  for (const TDIBUnit* unit : {static_cast<const TDIBUnit*>(saved.box.Screen.get()), work}) {
    for (int y = 0; y < 80; ++y)
      EXPECT_EQ(std::memcmp(unit->PixelAt(500, 60 + y), small->PixelAt(0, y), 120 * 3), 0) << unit->Name << " " << y;
  }
}

}  // namespace
}  // namespace tessel::test
