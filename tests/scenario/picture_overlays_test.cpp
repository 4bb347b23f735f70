// Overlays of the picture commands over a shown background: stills and animations of ".bal"
// files, pictures of picture sets with their column reveal, removal, the animation wait, picture
// sets loaded by the scenario (the speakers' name plates), restored overlays and the missing
// picture message.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/text.h"
#include "formats/animation.h"
#include "formats/picture_set.h"
#include "graphics/anim_fixture.h"
#include "picture_stage.h"
#include "platform/file_io.h"
#include "scenario/pictures/picture_commands.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

std::string Cp932(const char* utf8) { return Utf8ToCp932(utf8).value_or(""); }

// "fx": a still "sign" (blue, 30x10 at 200, 50) and two animations of a 20x20 square at 100, 100
// that turns from red to green, two frames each: "once" ends, "loop" jumps back to its start.
std::vector<uint8_t> EffectsFile() {
  AnimFileContent content;
  content.Cells = {Cell32(20, 20, 30, 30, 230, 255, 100, 100), Cell32(20, 20, 30, 230, 30, 255, 100, 100),
                   Cell32(30, 10, 230, 30, 30, 255, 200, 50)};
  content.Patterns = {AnimPattern{"red", {AnimPatternItem{0, 0, 0}}}, AnimPattern{"green", {AnimPatternItem{1, 0, 0}}},
                      AnimPattern{"sign", {AnimPatternItem{2, 0, 0}}}};
  content.Sequences = {
      AnimSequence{"once", {Cmd(kAnimShowPattern, 0, 2), Cmd(kAnimShowPattern, 1, 2), Cmd(kAnimEnd, 0, 0)}},
      AnimSequence{"loop", {Cmd(kAnimShowPattern, 0, 2), Cmd(kAnimShowPattern, 1, 2), Cmd(kAnimJump, 0, 0)}},
  };
  return WriteBal(content, 4, 1);
}

// "PARTS.mbf": "star", 40x30 at (300, 200), yellow with a dark border.
std::vector<uint8_t> PartsSet() {
  TDIBUnit star;
  star.CreateBlank(40, 30, 24);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool edge = x == 0 || y == 0 || x == 39 || y == 29;
      PutPixel(star, x, y, edge ? 20 : 250, edge ? 20 : 220, edge ? 20 : static_cast<uint8_t>(4 * x));
    }
  star.PosX = 300;
  star.PosY = 200;
  return WritePictureSet(std::nullopt, {PictureSetEntry{"star", &star, PictureFormat::BM, {}}});
}

class OverlayTest : public MessageTest {
 protected:
  void SetUp() override {
    resources[kRoomEntry] = RoomPicture();
    resources["PAnm\\fx.bal"] = EffectsFile();
    resources["PARTS.mbf"] = PartsSet();
  }
  // Starts `source` after the background was shown.
  void Run(const std::string& source) {
    Start(std::string(kShowRoom) + source);
    Frames(2);  // the background is shown in the first frame, the records after it run in the second
  }
  // Loads "fx" into the compositor as the scenario's earlier records would have.
  void LoadEffects() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tessel_overlay_fx_" + std::to_string(::getpid()) + ".bal");
    const std::vector<uint8_t> bytes = EffectsFile();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ASSERT_NE(box.LoadBalloon(platform::OpenRead(path.string()), 0, "fx"), nullptr);
    std::filesystem::remove(path);
  }
  bool ScreenIs(int x, int y, uint8_t r, uint8_t g, uint8_t b) const {
    return CountColour(x, y, x + 1, y + 1, r, g, b);
  }
  bool BackgroundIs(int x, int y, uint8_t r, uint8_t g, uint8_t b) const {
    const uint8_t* p = background->PixelAt(x, y);
    return p[0] == b && p[1] == g && p[2] == r;
  }
  const std::vector<OverlayRecord>& Records() const { return player->Pictures().Overlays(); }
  // The background and screen as the shown room, with no overlay.
  std::unique_ptr<TDIBUnit> Room() const {
    auto unit = std::make_unique<TDIBUnit>();
    unit->CreateBlank(800, 600, 24);
    TDIBUnit* work = nullptr;
    for (auto& u : box.Units)
      if (u->Name == "Work") work = u.get();
    const_cast<TDIBBox&>(box).Draw(unit.get(), work, 0, 0);
    return unit;
  }
};

TEST_F(OverlayTest, BackgroundWithoutPictureArchiveComesFromTheResourceBmp) {
  Run("@wait 0\n");
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_TRUE(BackgroundIs(0, 0, 40, 60, 110));
  EXPECT_TRUE(ScreenIs(12, 0, 90, 80, 70));
}

TEST_F(OverlayTest, MissingPictureShowsItsMessageAndLeavesTheSlot) {
  Run("@picture 2 \"BG\\\\gone\"\n@wait 0\n");
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], Cp932("存在しないＣＧ:BG\\gone"));
  EXPECT_EQ(player->Pictures().Slot(2).status, 0);
}

TEST_F(OverlayTest, StillIsDrawnOntoTheBackgroundAndErasedWithMinus) {
  LoadEffects();
  Run("@overlay still \"fx.sign\"\n@wait 0\n@overlay.remove still \"fx.sign\"\n@wait 0\n");
  EXPECT_TRUE(BackgroundIs(200, 50, 30, 30, 230));
  EXPECT_TRUE(ScreenIs(229, 59, 30, 30, 230));
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].kind, 0);
  EXPECT_STREQ(Records()[0].name.data(), "sign");
  Click();
  Frames(2);
  EXPECT_TRUE(Records().empty());
  const auto room = Room();
  EXPECT_TRUE(ScreenMatches(*this, *room, 190, 40, 240, 70));
  EXPECT_TRUE(ShowsBackground(0, 0, 800, 300));
}

TEST_F(OverlayTest, OverlaysOfMissingFilesDoNothing) {
  Run("@overlay still \"fx.sign\"\n@overlay part \"NONE.star\"\n@overlay anim \"nofile.once\"\n@wait 0\n");
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(player->Pictures().AnimationCount(), 0);
  // Only the animation file is looked for in the archive, which reports it.
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].find("PAnm\\nofile.bal"), std::string::npos);
}

TEST_F(OverlayTest, PictureOfALoadedSetIsDrawnAndItsAreaRestored) {
  Run("@set.load \"PARTS.mbf\"\n@overlay part \"PARTS.star\"\n@wait 0\n@overlay.remove part \"PARTS.star\"\n"
      "@set.free \"PARTS\"\n@wait 0\n");
  ASSERT_NE(box.FindPictureSet("PARTS"), nullptr);
  EXPECT_TRUE(ScreenIs(310, 210, 250, 220, 40));
  EXPECT_TRUE(BackgroundIs(310, 210, 250, 220, 40));
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].kind, 1);
  EXPECT_EQ(Records()[0].x, 300);
  EXPECT_EQ(Records()[0].y, 200);
  EXPECT_TRUE(MatchesGolden(*Crop(280, 180, 360, 250), "overlays/part"));
  Click();
  Frames(2);
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(box.FindPictureSet("PARTS"), nullptr);
  const auto room = Room();
  EXPECT_TRUE(ScreenMatches(*this, *room, 280, 180, 360, 250));
}

// Column c (16 pixels) starts at reveal frame c + 1 and shows 2 more of its 30 rows each frame.
TEST_F(OverlayTest, RevealShowsColumnsLeftToRightWithASteppedFront) {
  Run("@set.load \"PARTS.mbf\"\n@overlay part \"PARTS.star\" reveal\n@wait 0\n");
  ASSERT_EQ(player->State(), kStatePictureSequence);
  const auto room = Room();
  // Rows of the column, from the top, that no longer show the room.
  auto rows_shown = [&](int column) {
    const int x = 300 + 16 * column + 5;
    int rows = 0;
    while (rows < 30 && !ScreenMatches(*this, *room, x, 200 + rows, x + 1, 201 + rows)) ++rows;
    return rows;
  };
  for (int frame = 1; frame <= 17; ++frame) {
    Frame();
    for (int column = 0; column < 3; ++column) {
      EXPECT_EQ(rows_shown(column), 2 * std::clamp(frame - column, 0, 15)) << "frame " << frame << " column " << column;
    }
    if (frame == 8) {
      EXPECT_TRUE(MatchesGolden(*Crop(290, 190, 350, 240), "overlays/reveal_frame_8"));
    }
    EXPECT_EQ(player->State(), frame < 17 ? kStatePictureSequence : kStateReading) << frame;
  }
  EXPECT_TRUE(BackgroundIs(310, 210, 250, 220, 40));
}

TEST_F(OverlayTest, AnimationRunsOverTheBackgroundAndIsRemovedWithMinus) {
  Run("@overlay anim \"fx.once\"\n@wait 0\n@overlay.remove anim \"fx.once\"\n@wait 0\n");
  const SOANM* anim = player->Pictures().FindAnimation("fx.once");
  ASSERT_NE(anim, nullptr);
  ASSERT_NE(box.FindBalloon("fx"), nullptr);  // loaded from "PAnm\fx.bal"
  EXPECT_TRUE(ScreenIs(105, 105, 230, 30, 30));
  EXPECT_FALSE(BackgroundIs(105, 105, 230, 30, 30));
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].kind, 2);
  Frames(2);
  EXPECT_TRUE(ScreenIs(105, 105, 30, 230, 30));
  Frames(3);
  EXPECT_EQ(anim->Position, -1);  // ended
  Click();
  Frames(2);
  EXPECT_EQ(player->Pictures().FindAnimation("fx.once"), nullptr);
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(ShowsBackground(90, 90, 130, 130));
}

TEST_F(OverlayTest, StoppedAnimationIsCreatedButNeverDrawn) {
  Run("@overlay anim \"fx.loop\" stopped\n@wait 0\n");
  Frames(5);
  const SOANM* anim = player->Pictures().FindAnimation("fx.loop");
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->Position, -1);
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_TRUE(ShowsBackground(90, 90, 130, 130));
}

TEST_F(OverlayTest, AnAnimationStopsSkipping) {
  Run("@wait 0\n@overlay anim \"fx.loop\"\n@wait 0\n");
  player->SetSkip(true);
  Frames(3);
  EXPECT_NE(player->Pictures().FindAnimation("fx.loop"), nullptr);
  EXPECT_FALSE(player->SkipActive());
}

struct WaitCase {
  const char* sequence;
  int frames_waiting;  // frames spent in the animation wait after the record's frame
  bool running_after;
};

class AnimationWait : public OverlayTest, public ::testing::WithParamInterface<WaitCase> {};

// Both animations show red for two frames and green for two; the wait ends in the frame after
// the one-shot ended, or after the looping one went back to its start.
TEST_P(AnimationWait, WaitsUntilTheLastFrameHasShown) {
  const WaitCase& c = GetParam();
  Run(std::string("@overlay anim \"fx.") + c.sequence + "\" wait\n@wait 0\n");
  ASSERT_EQ(player->State(), kStateAnimationWait);
  int frames = 0;
  while (player->State() == kStateAnimationWait && frames < 50) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, c.frames_waiting);
  EXPECT_EQ(player->State(), kStateReading);  // reading goes on with the next record
  EXPECT_TRUE(ShowsBackground(0, 0, 800, 420));
  const SOANM* anim = player->Pictures().FindAnimation(std::string("fx.") + c.sequence);
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->Position >= 0, c.running_after);
}

INSTANTIATE_TEST_SUITE_P(OneShotAndLooping, AnimationWait,
                         ::testing::Values(WaitCase{"once", 5, false}, WaitCase{"loop", 5, true}));

TEST_F(OverlayTest, OverlaysAndAnimationFrameMatchTheirGolden) {
  LoadEffects();
  Run("@set.load \"PARTS.mbf\"\n@overlay still \"fx.sign\"\n@overlay part \"PARTS.star\"\n@overlay anim \"fx.loop\"\n"
      "@wait 0\n");
  EXPECT_TRUE(MatchesGolden(*Crop(80, 40, 360, 250), "overlays/still_part_animation"));
}

TEST_F(OverlayTest, RestoredOverlaysAreDrawnAgainAndAnimationsStartAtTheirFirstFrame) {
  Run("@set.load \"PARTS.mbf\"\n@wait 0\n");
  std::vector<OverlayRecord> records(4);
  auto set = [](OverlayRecord& r, const char* file, const char* name, int16_t kind) {
    std::strncpy(r.file.data(), file, r.file.size() - 1);
    std::strncpy(r.name.data(), name, r.name.size() - 1);
    r.kind = kind;
  };
  set(records[0], "fx", "sign", 0);  // "fx" is not loaded yet: left out
  set(records[1], "PARTS", "star", 1);
  set(records[2], "fx", "loop", 2);
  set(records[3], "gone", "x", 2);
  player->Pictures().RestoreOverlays(records);
  ASSERT_EQ(Records().size(), 2u);
  EXPECT_STREQ(Records()[0].file.data(), "PARTS");
  EXPECT_STREQ(Records()[1].name.data(), "loop");
  EXPECT_TRUE(ScreenIs(310, 210, 250, 220, 40));
  const SOANM* anim = player->Pictures().FindAnimation("fx.loop");
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->Position, 0);
  Frame();
  EXPECT_TRUE(ScreenIs(105, 105, 230, 30, 30));
  // Now that "fx" is loaded its still comes back too.
  player->Pictures().RestoreOverlays(records);
  EXPECT_EQ(Records().size(), 3u);
  EXPECT_TRUE(BackgroundIs(200, 50, 30, 30, 230));
}

TEST_F(OverlayTest, NamePlatesComeFromTheNamesSetTheScenarioLoads) {
  TDIBUnit plate;
  plate.CreateBlank(96, 22, 24);
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 96; ++x) PutPixel(plate, x, y, 240, 200, 10);
  resources["NAMES.mbf"] =
      WritePictureSet(std::nullopt, {PictureSetEntry{Cp932("美咲"), &plate, PictureFormat::BM, {}}});
  Start("@set.load \"NAMES.mbf\"\n@window \"イベント\"\n#1 【美咲】こんにちは。\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  ASSERT_NE(Box()->NamePicture, nullptr);
  tagTXTLAYOUT* name_box = box.FindLayout(Cp932("イベント名前"));
  ASSERT_NE(name_box, nullptr);
  EXPECT_GT(CountColour(0, 400, 800, 600, 240, 200, 10), 96 * 20);
  EXPECT_EQ(player->Pictures().PictureSets(), std::vector<std::string>{"NAMES"});
  player->BuildSaveImage();
  const std::vector<uint8_t> image(player->SaveImage().begin(), player->SaveImage().end());
  player->Stop();
  EXPECT_EQ(box.FindPictureSet("NAMES"), nullptr);  // released with the game
  // A saved game loaded after the stop (from the title) has its name plates again.
  box.Fill(box.Screen.get(), 0, 0, 0);
  ASSERT_EQ(CountColour(0, 400, 800, 600, 240, 200, 10), 0);
  ASSERT_TRUE(player->RestoreImage(image)) << player->LastRestoreError();
  EXPECT_NE(box.FindPictureSet("NAMES"), nullptr);
  EXPECT_EQ(player->Pictures().PictureSets(), std::vector<std::string>{"NAMES"});
  ASSERT_NE(Box()->NamePicture, nullptr);
  EXPECT_GT(CountColour(0, 400, 800, 600, 240, 200, 10), 96 * 20);
}

TEST_F(OverlayTest, ScreenPictureAndBackgroundRestoreForTheShellsScreens) {
  Run("@wait 0\n");
  PictureCommands& pictures = player->Pictures();
  EXPECT_TRUE(pictures.ShowScreenPicture("BG\\room"));
  EXPECT_FALSE(pictures.ShowScreenPicture("BG\\gone"));
  ASSERT_EQ(messages.messages.size(), 1u);
  box.Fill(nullptr, 1, 2, 3);
  pictures.RestoreBackground(Rect{10, 20, 110, 70});
  EXPECT_TRUE(ShowsBackground(10, 20, 110, 70));
  EXPECT_EQ(CountColour(0, 0, 800, 600, 1, 2, 3), 800 * 600 - 100 * 50);
  EXPECT_TRUE(player->ScreenDirty());
}

}  // namespace
}  // namespace tessel::test
