// Screen transitions of the picture commands: the speed of every effect by quality and skipping,
// the end of an effect, showing at once, redisplay, scrolling, clearing the window, window effects,
// and golden frames of every effect over two synthetic pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/archive.h"
#include "formats/picture_writer.h"
#include "graphics/compositor.h"
#include "picture_stage.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/windows/message_windows.h"
#include "support/golden.h"
#include "support/recording_message_box.h"
#include "toolkit/scenario_compiler.h"

namespace tessel::test {
namespace {

// The old picture: red to yellow from left to right, crossed by dark diagonal stripes.
std::vector<uint8_t> OldPicture(int w, int h) {
  TDIBUnit unit;
  unit.CreateBlank(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool stripe = ((x + y) / 12) % 3 == 0;
      PutPixel(unit, x, y, stripe ? 90 : 230, (x * 255 / w) / (stripe ? 3 : 1), 40);
    }
  return EncodePicture(unit, PictureFormat::BM);
}

// The new picture: dark to light blue from top to bottom with a green disc left of centre and a
// white border.
std::vector<uint8_t> NewPicture(int w, int h) {
  TDIBUnit unit;
  unit.CreateBlank(w, h, 24);
  const int cx = w * 2 / 5, cy = h / 2, radius = h / 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool border = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
      const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius;
      if (border) {
        PutPixel(unit, x, y, 255, 255, 255);
      } else if (disc) {
        PutPixel(unit, x, y, 40, 200, 90);
      } else {
        PutPixel(unit, x, y, 20, 40 + y * 100 / h, 80 + y * 175 / h);
      }
    }
  return EncodePicture(unit, PictureFormat::BM);
}

// A 32-bit sprite: an orange square with a transparent hole and a magenta arrow pointing right.
std::vector<uint8_t> Sprite() {
  TDIBUnit unit;
  unit.CreateBlank(40, 30, 32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool hole = x >= 8 && x < 16 && y >= 8 && y < 22;
      const bool arrow = x >= 20 && x < 36 && std::abs(y - 15) <= (36 - x) / 2;
      if (hole) {
        PutPixel(unit, x, y, 0, 0, 0, 0);
      } else {
        PutPixel(unit, x, y, arrow ? 220 : 250, arrow ? 30 : 150, arrow ? 200 : 20, 255);
      }
    }
  unit.FileAlpha = 1;
  return EncodePicture(unit, PictureFormat::BM);
}

// The rule picture: an 8-bit diagonal ramp with a bright round spot.
std::vector<uint8_t> RulePicture(int w, int h) {
  TDIBUnit unit;
  unit.CreateBlank(w, h, 8);
  for (int i = 0; i < 256; ++i) unit.Info.Colors[i] = static_cast<uint32_t>(i * 0x010101);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = x - w * 3 / 4, dy = y - h / 3;
      const bool spot = dx * dx + dy * dy < (h / 6) * (h / 6);
      *unit.PixelAt(x, y) = static_cast<uint8_t>(spot ? 250 : (x + y) * 230 / (w + h));
    }
  return EncodePicture(unit, PictureFormat::BM);
}

// The picture archive's entries for a screen size, made once per size.
const std::vector<ArchiveEntry>& Pictures(int width, int height) {
  static std::map<std::pair<int, int>, std::vector<ArchiveEntry>> made;
  std::vector<ArchiveEntry>& entries = made[{width, height}];
  if (entries.empty()) {
    entries = {{"BG\\OLD", OldPicture(width, height)},
               {"BG\\NEW", NewPicture(width, height)},
               {"CH\\SPRITE", Sprite()},
               {"EF\\RULE", RulePicture(width, height)},
               {"EF\\SMALLRULE", RulePicture(width / 2, height / 2)}};
  }
  return entries;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A compositor and a player with a picture archive of the four pictures above.
class TransitionStage {
 public:
  explicit TransitionStage(int width = 160, int height = 120) {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("tessel_transition_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    box.CreateScreen(width, height);
    player = std::make_unique<TScnPlay>(clock, messages);
    player->AttachCompositor(&box);
    player->hooks.WindowVisibility = [this](bool visible) { visibility.push_back(visible); };
    pictures = Pictures(width, height);
  }
  ~TransitionStage() {
    player.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void Start(const std::string& source, int quality = 0, bool skip = false) {
    scc::CompileOutput out =
        scc::Compile({scc::SourceFile{"Main.tss", source, ""}}, {.check_targets = false, .strict = false});
    std::string diagnostics;
    for (const scc::Diagnostic& d : out.diagnostics) diagnostics += d.ToString() + "\n";
    ASSERT_TRUE(out.ok) << diagnostics;
    WriteFile(dir_ / "tessel.scb", scc::BuildArchive(out));
    WriteFile(dir_ / "tessel.arc", WriteArchive({{"DATA\\none", {0}}}));
    WriteFile(dir_ / "tessel.BMX", WriteArchive(pictures));
    std::unique_ptr<TArcLoad> archives[3];
    const char* names[3] = {"tessel.scb", "tessel.arc", "tessel.BMX"};
    for (int i = 0; i < 3; ++i) {
      archives[i] = std::make_unique<TArcLoad>(&messages);
      ASSERT_TRUE(archives[i]->OpenArchive((dir_ / names[i]).string()));
    }
    player->AttachArchives(std::move(archives[0]), std::move(archives[1]), nullptr, std::move(archives[2]));
    player->LoadTables();
    ASSERT_TRUE(player->StartFile("Main"));
    player->SetTransitionQuality(quality);
    if (skip) {
      player->SetSkipReadOnly(false);
      player->SetSkip(true);
    }
  }

  void Frame() {
    clock.Advance(33);
    player->SetElapsed(33);
    player->Update(true);
  }
  // Frames until the state is `state`; the frames run, or -1 after `limit`.
  int FramesUntil(int state, int limit = 20) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (player->State() == state) return i;
    }
    return -1;
  }
  // Frames while the state is `state`, each screen kept in `shots` when given.
  int FramesWhile(int state, std::vector<std::unique_ptr<TDIBUnit>>* shots = nullptr, int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (shots) shots->push_back(box.Screen->Clone());
      if (player->State() != state) return i;
    }
    return -1;
  }
  TDIBUnit* Unit(const std::string& name) {
    for (auto& unit : box.Units)
      if (unit->Name == name) return unit.get();
    return nullptr;
  }
  bool ScreenEquals(const TDIBUnit& unit) const {
    for (int y = 0; y < unit.Height; ++y)
      if (std::memcmp(box.Screen->RowStart(y), unit.RowStart(y), static_cast<size_t>(unit.Width) * 3) != 0)
        return false;
    return true;
  }

  platform::FakeClock clock;
  platform::RecordingMessageBox messages;
  TDIBBox box;
  std::unique_ptr<TScnPlay> player;
  std::vector<ArchiveEntry> pictures;
  std::vector<bool> visibility;

 private:
  std::filesystem::path dir_;
};

// The old picture shown at once, then the new one (with a sprite or a rule picture for the effects
// that use them) shown with the effect.
std::string EffectSource(int effect, const std::string& extra = "") {
  std::string source = "@picture 0 \"BG\\\\OLD\"\n@show 0\n@picture 0 \"BG\\\\NEW\"\n";
  if (effect == 23 || effect == 24) source += "@picture 3 \"CH\\\\SPRITE\" 100 70\n";
  if (effect >= 60 && effect <= 63) source += "@picture 10 \"EF\\\\RULE\"\n";
  return source + extra + "@show " + std::to_string(effect) + "\n@wait 0\n";
}

struct StepCase {
  int effect;
  int quality;
  bool skip;
  int steps;  // frames in state 3, the last one ending the effect
};

// On the game's 800 x 600 screen.
const StepCase kStepCases[] = {
    {5, 0, false, 8},   {5, 1, false, 6},   {5, 0, true, 3},    {22, 0, false, 8},  {22, 1, false, 6},
    {22, 0, true, 3},   {7, 0, false, 31},  {7, 1, false, 31},  {11, 0, false, 25}, {13, 0, false, 34},
    {13, 0, true, 17},  {16, 0, false, 41}, {16, 0, true, 21},  {17, 0, false, 30}, {18, 0, false, 31},
    {19, 0, false, 40}, {20, 0, false, 41}, {23, 0, false, 16}, {23, 1, false, 8},  {24, 0, true, 8},
    {25, 0, false, 16}, {25, 1, false, 8},  {25, 0, true, 2},   {26, 0, false, 8},  {26, 1, false, 4},
    {27, 0, false, 4},  {27, 1, false, 2},  {29, 0, false, 16}, {29, 0, true, 16},  {38, 0, false, 32},
    {38, 0, true, 16},  {40, 1, false, 32}, {41, 0, false, 32}, {42, 0, true, 16},  {43, 0, false, 16},
    {43, 1, false, 8},  {43, 0, true, 4},   {60, 0, false, 16}, {60, 1, false, 8},  {61, 0, true, 4},
    {62, 0, false, 32}, {63, 1, false, 16}, {63, 0, true, 8},   {1, 0, false, 4},   {99, 1, false, 4},
    {25, 2, false, 0},  {7, 2, false, 0},
};

TEST(PictureTransitionTest, StepsFollowEffectQualityAndSkipping) {
  for (const StepCase& c : kStepCases) {
    SCOPED_TRACE("effect " + std::to_string(c.effect) + " quality " + std::to_string(c.quality) +
                 (c.skip ? " skipping" : ""));
    TransitionStage stage(800, 600);
    stage.Start(EffectSource(c.effect), c.quality, c.skip);
    if (c.steps == 0) {
      for (int i = 0; i < 3; ++i) stage.Frame();
      EXPECT_EQ(stage.player->State(), kStateWaitPlayer);
      continue;
    }
    ASSERT_GT(stage.FramesUntil(kStateTransition), 0);
    EXPECT_EQ(stage.FramesWhile(kStateTransition), c.steps);
  }
}

// A rule wipe whose top slot is empty or too small to cover the screen is a cross-fade.
TEST(PictureTransitionTest, RuleWipeWithoutUsableMaskCrossFades) {
  for (const char* extra : {"", "@picture 10 \"EF\\\\SMALLRULE\"\n"}) {
    for (int effect : {60, 61, 62, 63}) {
      TransitionStage stage;
      std::string source = "@picture 0 \"BG\\\\OLD\"\n@show 0\n@picture 0 \"BG\\\\NEW\"\n" + std::string(extra) +
                           "@show " + std::to_string(effect) + "\n@wait 0\n";
      stage.Start(source);
      ASSERT_GT(stage.FramesUntil(kStateTransition), 0);
      EXPECT_EQ(stage.FramesWhile(kStateTransition), 4) << effect << " " << extra;
      EXPECT_TRUE(stage.ScreenEquals(*stage.Unit("Work")));
    }
  }
}

TEST(PictureTransitionTest, ShowWithEffectZeroIsImmediate) {
  TransitionStage stage;
  stage.Start("@picture 0 \"BG\\\\OLD\"\n@picture 3 \"CH\\\\SPRITE\" 10 20\n@show 0\n@wait 0\n");
  stage.Frame();
  EXPECT_NE(stage.player->State(), kStateTransition);
  EXPECT_TRUE(stage.ScreenEquals(*stage.player->Pictures().Background()));
  // The sprite's opaque corner is on the screen at its slot's place.
  const uint8_t* p = stage.box.Screen->PixelAt(10, 20);
  EXPECT_EQ(p[2], 250);
  EXPECT_EQ(p[1], 150);
  ASSERT_FALSE(stage.visibility.empty());
  EXPECT_FALSE(stage.visibility.back());
}

// The zoom scales only the visible part of the moving picture, with the pixels of a whole
// nearest-neighbour copy drawn over the work unit.
TEST(PictureTransitionTest, ZoomMatchesScaledCopyOfWholePicture) {
  for (int effect : {23, 24}) {
    TransitionStage stage;
    stage.Start(EffectSource(effect));
    ASSERT_GT(stage.FramesUntil(kStateTransition), 0);
    // The moving picture is left out of the composition until it lands.
    TDIBUnit* work = stage.Unit("Work");
    TDIBUnit* sprite = stage.Unit("PIC3");
    ASSERT_NE(sprite, nullptr);
    EXPECT_NE(work->PixelAt(100, 70)[1], 150);
    for (int level = 1024 - 48; level > 256; level -= 48) {
      stage.Frame();
      auto expected = work->Clone();
      const int w = sprite->Width * level / 256, h = sprite->Height * level / 256;
      const int x = effect == 23 ? 80 + (100 - 80) * level / 256 : 100 + sprite->Width / 2 - w / 2;
      const int y = effect == 23 ? 60 + (70 - 60) * level / 256 : 70 + sprite->Height / 2 - h / 2;
      auto scaled = sprite->ScaledCopy(w, h);
      stage.box.Draw(expected.get(), scaled.get(), x, y);
      ASSERT_TRUE(stage.ScreenEquals(*expected)) << "effect " << effect << " level " << level;
    }
    stage.Frame();
    EXPECT_EQ(stage.player->State(), kStateReading);
    EXPECT_EQ(work->PixelAt(100, 70)[2], 250);  // the sprite landed in the work unit
  }
}

TEST(PictureTransitionTest, RedisplayFadesByQuality) {
  const struct {
    int quality;
    int steps;
  } cases[] = {{0, 32}, {1, 4}, {2, 0}};
  for (const auto& c : cases) {
    TransitionStage stage;
    stage.Start("@picture 0 \"BG\\\\OLD\"\n@show 0\n@picture 0 \"BG\\\\NEW\"\n@redisplay\n@wait 0\n", c.quality);
    stage.Frame();
    if (c.steps == 0) {
      EXPECT_NE(stage.player->State(), kStateTransition);
    } else {
      // The record lets the reader go on, so its own frame runs the first step.
      ASSERT_EQ(stage.FramesUntil(kStateTransition), 1);
      EXPECT_EQ(stage.FramesWhile(kStateTransition), c.steps - 1) << c.quality;
      EXPECT_EQ(stage.player->State(), kStateReading);
    }
    EXPECT_TRUE(stage.ScreenEquals(*stage.Unit("Work")));
  }
}

// A step that would pass its limit stops exactly at it; the picture is drawn at each new place,
// and the end shows the background and returns to reading.
TEST(PictureTransitionTest, ScrollStopsExactlyAtTheLimits) {
  TransitionStage stage;
  stage.Start("@picture 0 \"BG\\\\NEW\"\n@show 0\n@picture 0 \"BG\\\\OLD\"\n@scroll 30 -50 7 -9\n@wait 0\n");
  // The record lets the reader go on, so its own frame runs the first step.
  ASSERT_GT(stage.FramesUntil(kStateScrolling), 0);
  const GPIC& slot = stage.player->Pictures().Slot(0);
  EXPECT_EQ(slot.x, 7);
  EXPECT_EQ(slot.y, -9);
  // The old picture's top-left corner (a stripe) now lies at (7, 0) minus its 9 hidden rows.
  TDIBUnit* old = stage.Unit("PIC0");
  EXPECT_EQ(std::memcmp(stage.box.Screen->PixelAt(7, 0), old->PixelAt(0, 9), 3), 0);
  EXPECT_EQ(stage.FramesWhile(kStateScrolling), 5);  // y reaches -50 in the sixth step, x stays
  EXPECT_EQ(slot.x, 30);
  EXPECT_EQ(slot.y, -50);
  EXPECT_EQ(stage.player->State(), kStateReading);
  EXPECT_TRUE(stage.ScreenEquals(*stage.player->Pictures().Background()));
}

TEST(PictureTransitionTest, ClearWindowShowsTheBackground) {
  TransitionStage stage;
  stage.Start("@picture 0 \"BG\\\\NEW\"\n@show 0\n@clearwindow\n@wait 0\n");
  stage.Frame();
  stage.box.Fill(nullptr, 0, 0, 0);
  ASSERT_EQ(stage.FramesUntil(kStateWaitPlayer), 1);
  EXPECT_TRUE(stage.ScreenEquals(*stage.player->Pictures().Background()));
  EXPECT_FALSE(stage.player->Windows().Visible());
}

// Each window effect shows for its frames, then the background returns with the window hidden
// and reading resumes.
TEST(PictureTransitionTest, WindowEffectsRestoreTheBackground) {
  const struct {
    int effect;
    int frames;
  } cases[] = {{0, 1}, {1, 2}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 33}, {9, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("window effect " + std::to_string(c.effect));
    TransitionStage stage;
    stage.Start("@picture 0 \"BG\\\\NEW\"\n@show 0\n@wineffect " + std::to_string(c.effect) + "\n@wait 0\n");
    ASSERT_GT(stage.FramesUntil(kStateWindowTransition), 0);
    EXPECT_FALSE(stage.visibility.back());
    EXPECT_EQ(stage.FramesWhile(kStateWindowTransition), c.frames);
    EXPECT_EQ(stage.player->State(), kStateReading);
    EXPECT_TRUE(stage.ScreenEquals(*stage.player->Pictures().Background()));
    EXPECT_FALSE(stage.player->Windows().Visible());
  }
}

// Side by side: the first, middle and last drawn frame of the effect (160 x 120 each).
tools::RgbaImage Strip(const std::vector<const TDIBUnit*>& frames) {
  tools::RgbaImage strip;
  for (const TDIBUnit* frame : frames) {
    const tools::RgbaImage image = ImageFromUnit(*frame);
    if (strip.Width == 0) {
      strip.Height = image.Height;
      strip.Pixels.resize(static_cast<size_t>(image.Width) * frames.size() * image.Height * 4);
    }
    for (int y = 0; y < image.Height; ++y)
      std::memcpy(strip.Pixels.data() + (static_cast<size_t>(y) * image.Width * frames.size() + strip.Width) * 4,
                  image.At(0, y), static_cast<size_t>(image.Width) * 4);
    strip.Width += image.Width;
  }
  return strip;
}

// Golden first, middle and last drawn frame of every effect (the other effect numbers cross-fade,
// as 9 does); every effect then ends with the new picture whole on the screen and in the
// background, back in the reading state.
TEST(PictureTransitionGolden, EveryEffectFramesAndEnd) {
  for (int effect : {5, 7, 11, 13, 16, 17, 18, 19, 20, 22, 23, 24, 25, 29, 38, 40, 41, 42, 43, 60, 61, 62, 63, 9}) {
    SCOPED_TRACE("effect " + std::to_string(effect));
    TransitionStage stage;
    stage.Start(EffectSource(effect));
    ASSERT_GT(stage.FramesUntil(kStateTransition), 0);
    std::vector<std::unique_ptr<TDIBUnit>> shots;
    const int steps = stage.FramesWhile(kStateTransition, &shots);
    ASSERT_GE(steps, 2);
    const int last = steps - 2;  // the frame before the one that ends the effect
    const tools::RgbaImage strip = Strip({shots[0].get(), shots[last / 2].get(), shots[last].get()});
    EXPECT_TRUE(MatchesGolden(strip, "transitions/effect_" + std::to_string(effect)));

    EXPECT_EQ(stage.player->State(), kStateReading);
    EXPECT_TRUE(stage.ScreenEquals(*stage.Unit("Work")));
    EXPECT_TRUE(stage.ScreenEquals(*stage.player->Pictures().Background()));
    stage.Frame();
    EXPECT_EQ(stage.player->State(), kStateWaitPlayer);
  }
}

TEST(PictureTransitionGolden, WindowEffects) {
  // w 1, 3 and 4 in their effect frame; w 6 in its frames 2, 12 and 32.
  std::vector<std::unique_ptr<TDIBUnit>> shots;
  for (int effect : {1, 3, 4, 6}) {
    TransitionStage stage;
    stage.Start("@picture 0 \"BG\\\\NEW\"\n@show 0\n@wineffect " + std::to_string(effect) + "\n@wait 0\n");
    ASSERT_GT(stage.FramesUntil(kStateWindowTransition), 0);
    std::vector<std::unique_ptr<TDIBUnit>> frames;
    stage.FramesWhile(kStateWindowTransition, &frames);
    if (effect == 6) {
      for (int frame : {2, 12, 32}) shots.push_back(std::move(frames[frame - 1]));
    } else {
      shots.push_back(std::move(frames[0]));
    }
  }
  std::vector<const TDIBUnit*> frames;
  for (const auto& shot : shots) frames.push_back(shot.get());
  EXPECT_TRUE(MatchesGolden(Strip(frames), "transitions/window_effects"));
}

}  // namespace
}  // namespace tessel::test
