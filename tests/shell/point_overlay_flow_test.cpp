// The point overlay (TStatus) over a story: a count that changes, up or down, animates its emblem and
// sounds once; point view 1 shows the emblems without either; a loaded game sounds and animates for
// nothing; counts without a part of their own (zero, negative, beyond the set) show no number.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "flow_steps.h"
#include "formats/archive.h"
#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "sample_play.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "screens/point_overlay.h"

namespace tessel::test {
namespace {

constexpr int kUmber = 0;
constexpr int kAmber = 1;

std::string PointStory(int view) {
  return "@defreg $.UmberPoint 0\n@defreg $.AmberPoint 1\n@defreg $.PointView 2\n"
         "@reg $.PointView = " +
         std::to_string(view) +
         "\n#0 はじめ\n"
         "@reg $.UmberPoint = 3\n#1 三つ\n"
         "@reg $.UmberPoint = 2\n#2 二つ\n"
         "@reg $.AmberPoint = 1\n#3 琥珀\n"
         "@picture 0 \"BG\\hills\"\n@show 25\n@wait 300\n#4 丘\n";
}

bool StartPointStory(ShellFixture& shell, int view) {
  if (!InstallScenario(shell, {{"NewGame", PointStory(view)}})) return false;
  if (!shell.Start(ShellFixture::Story())) return false;
  shell.form->FormShow();
  return true;
}

TStatus& Status(ShellFixture& shell) { return *shell.form->Flow().Status(); }

// Plays the counting story until the umber count has become 3, which starts its emblem's turn.
bool PlayToUmberThree(ShellFixture& shell) {
  return StartPointStory(shell, 2) &&
         shell.PlayUntil([&](TScnPlay& p) { return p.Register(0) == 3; }, at::kScene.x, at::kScene.y);
}

// How often the one-shot effect `utf8_name` was played at `volume`.
int EffectPlays(ShellFixture& shell, std::string_view utf8_name, int volume) {
  TArcLoad* archive = shell.form->Player().ResourceArchive();
  if (!archive || !archive->OpenEntry("SE\\" + *Utf8ToCp932(utf8_name), false)) return -1;
  archive->CloseEntry();
  const std::string tail = "||" + std::to_string(archive->EntryOffset) + "|" + std::to_string(archive->EntrySize) +
                           "|" + std::to_string(volume) + "|1";
  int plays = 0;
  for (const std::string& call : shell.sound.CallsStartingWith("PlayWav")) {
    if (call.ends_with(tail)) ++plays;
  }
  return plays;
}
int UmberPlays(ShellFixture& shell) { return EffectPlays(shell, "SYS_Umberの鍵", 60); }
int AmberPlays(ShellFixture& shell) { return EffectPlays(shell, "SYS_Amberの鍵", 100); }

// The screen inside the emblem's frame (part 0).
std::unique_ptr<TDIBUnit> EmblemArea(ShellFixture& shell, int emblem, TDIBUnit* from = nullptr) {
  TDIBBox& box = shell.form->Compositor();
  TDIBUnit* frame = Status(shell).Set(emblem)->Part(kEmblemFrame);
  auto area = std::make_unique<TDIBUnit>();
  area->CreateBlank(frame->Width, frame->Height, 24);
  box.Grab(area.get(), from ? from : box.Screen.get(), frame->PosX, frame->PosY);
  return area;
}

// The emblem at rest as its set composes it over the story's background: the count's part when
// there is one, the last animation frame, the frame on top.
std::unique_ptr<TDIBUnit> EmblemAtRest(ShellFixture& shell, int emblem, int count) {
  TDIBBox& box = shell.form->Compositor();
  TMBF& set = *Status(shell).Set(emblem);
  auto scene = shell.form->Player().Pictures().Background()->Clone();
  for (int part : {count > 0 ? count + kEmblemCountBase : -1, kEmblemFrames, kEmblemFrame}) {
    if (TDIBUnit* unit = set.Part(part)) box.Draw(scene.get(), unit, unit->PosX, unit->PosY);
  }
  return EmblemArea(shell, emblem, scene.get());
}

TEST(Flow, ACountThatChangesUpOrDownAnimatesItsEmblemAndSoundsOnce) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(StartPointStory(shell, 2));
  TStatus& status = Status(shell);
  TScnPlay& player = shell.form->Player();
  ASSERT_TRUE(status.Ready());
  ASSERT_NE(status.Set(kUmber), nullptr);
  ASSERT_NE(status.Set(kAmber), nullptr);

  for (int count : {3, 2}) {
    ASSERT_TRUE(shell.PlayUntil([&](TScnPlay& p) { return p.Register(0) == count; }, at::kScene.x, at::kScene.y));
    ASSERT_TRUE(RunUntil(
        shell, [&] { return status.Animating(kUmber); }, 10));
    EXPECT_EQ(UmberPlays(shell), count == 3 ? 1 : 2);
    EXPECT_FALSE(status.Animating(kAmber));
    // Two passes, then the emblem rests on its last frame with the new count.
    ASSERT_TRUE(RunUntil(
        shell, [&] { return !status.Animating(kUmber); }, 300));
    EXPECT_EQ(status.ShownFrame(kUmber), kEmblemFrames - 1);
    EXPECT_TRUE(SamePixels(*EmblemArea(shell, kUmber), *EmblemAtRest(shell, kUmber, count))) << count;
  }
  ASSERT_TRUE(shell.PlayUntil([&](TScnPlay& p) { return p.Register(1) == 1; }, at::kScene.x, at::kScene.y));
  ASSERT_TRUE(RunUntil(
      shell, [&] { return status.Animating(kAmber); }, 10));
  EXPECT_EQ(AmberPlays(shell), 1);
  EXPECT_EQ(UmberPlays(shell), 2);
  EXPECT_EQ(player.Register(0), 2);

  // A new picture shown with a transition, then a wait with no text: the emblems lie over the
  // picture again.
  ASSERT_TRUE(RunUntil(
      shell, [&] { return !status.Animating(kAmber); }, 300));
  ASSERT_TRUE(shell.PlayUntil([&](TScnPlay& p) { return p.State() == kStateTimedWait; }, at::kScene.x, at::kScene.y));
  shell.Frame();
  EXPECT_TRUE(SamePixels(*EmblemArea(shell, kUmber), *EmblemAtRest(shell, kUmber, 2)));
  EXPECT_TRUE(SamePixels(*EmblemArea(shell, kAmber), *EmblemAtRest(shell, kAmber, 1)));
}

TEST(Flow, PointViewOneShowsTheEmblemsWithoutCountsSoundOrAnimation) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(StartPointStory(shell, 1));
  TStatus& status = Status(shell);
  ASSERT_TRUE(shell.PlayUntil([&](TScnPlay& p) { return p.Register(0) == 3; }, at::kScene.x, at::kScene.y));
  shell.RunFrames(5);
  EXPECT_FALSE(status.Animating(kUmber));
  EXPECT_EQ(UmberPlays(shell), 0);
  status.Redraw();
  // The emblem at rest, as with no count at all.
  EXPECT_TRUE(SamePixels(*EmblemArea(shell, kUmber), *EmblemAtRest(shell, kUmber, 0)));
}

TEST(Flow, ALoadedGameNeitherSoundsNorAnimatesForItsCounts) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(PlayToUmberThree(shell));
  GameFlow& flow = shell.form->Flow();
  TStatus& status = Status(shell);
  ASSERT_TRUE(RunUntil(
      shell, [&] { return !status.Animating(kUmber); }, 300));
  flow.QuickSave();
  ASSERT_TRUE(shell.PlayUntil([&](TScnPlay& p) { return p.Register(1) == 1; }, at::kScene.x, at::kScene.y));
  ASSERT_TRUE(RunUntil(
      shell, [&] { return !status.Animating(kAmber); }, 300));
  const int umber = UmberPlays(shell), amber = AmberPlays(shell);

  // Both counts differ from the ones last seen (3 and 0 against 2 and 1).
  ASSERT_TRUE(flow.LoadGame(shell.SaveFolder() / "TSL_36.Sav"));
  shell.RunFrames(30);
  EXPECT_EQ(shell.form->Player().Register(0), 3);
  EXPECT_EQ(shell.form->Player().Register(1), 0);
  EXPECT_FALSE(status.Animating(kUmber));
  EXPECT_FALSE(status.Animating(kAmber));
  EXPECT_EQ(UmberPlays(shell), umber);
  EXPECT_EQ(AmberPlays(shell), amber);
  // The loaded count shows at once.
  EXPECT_TRUE(SamePixels(*EmblemArea(shell, kUmber), *EmblemAtRest(shell, kUmber, 3)));
}

// A story that ends, or is left, while an emblem turns does not hand the turn to the next one: a new
// story and a replay both start with the emblems at rest.
class NextStory : public testing::TestWithParam<bool> {};

TEST_P(NextStory, StartsWithTheEmblemsAtRest) {
  const bool replay = GetParam();
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(PlayToUmberThree(shell));
  GameFlow& flow = shell.form->Flow();
  TStatus& status = Status(shell);
  ASSERT_TRUE(RunUntil(
      shell, [&] { return status.Animating(kUmber); }, 10));
  ASSERT_NE(status.ShownFrame(kUmber), kEmblemFrames - 1);

  if (replay) {
    flow.StartRecollection("NewGame", 0);
  } else {
    ASSERT_TRUE(flow.StartStory("NewGame"));
  }
  shell.RunFrames(3);
  EXPECT_FALSE(status.Animating(kUmber));
  EXPECT_EQ(status.ShownFrame(kUmber), kEmblemFrames - 1);
}

INSTANTIATE_TEST_SUITE_P(Flow, NextStory, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "Replay" : "NewGame"; });

struct CountCase {
  const char* name;
  int16_t count;
  bool number;  // the set has a part for it (the sample's counts go from 1 to 9)
};

class EmblemCount : public testing::TestWithParam<CountCase> {};

TEST_P(EmblemCount, ShowsANumberOnlyWhereTheSetHasOne) {
  ShellFixture shell({"tessel.scb"});
  ASSERT_TRUE(StartPointStory(shell, 2));
  TStatus& status = Status(shell);
  TScnPlay& player = shell.form->Player();
  ASSERT_TRUE(shell.PlayUntil([&](TScnPlay& p) { return p.Register(0) == 3; }, at::kScene.x, at::kScene.y));
  ASSERT_TRUE(RunUntil(
      shell, [&] { return !status.Animating(kUmber); }, 300));
  player.SetRegister(0, 0);
  status.Redraw();
  const auto without_number = EmblemArea(shell, kUmber);

  player.SetRegister(0, GetParam().count);
  status.Redraw();
  EXPECT_EQ(!SamePixels(*EmblemArea(shell, kUmber), *without_number), GetParam().number);
  // The change animates and sounds like any other, without a crash, and rests again.
  ASSERT_TRUE(RunUntil(
      shell, [&] { return status.Animating(kUmber); }, 10));
  ASSERT_TRUE(RunUntil(
      shell, [&] { return !status.Animating(kUmber); }, 300));
  EXPECT_EQ(!SamePixels(*EmblemArea(shell, kUmber), *without_number), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Flow, EmblemCount,
                         testing::Values(CountCase{"Negative", -5, false}, CountCase{"Lowest", INT16_MIN, false},
                                         CountCase{"One", 1, true}, CountCase{"LastInTheSet", 9, true},
                                         CountCase{"BeyondTheSet", 10, false}, CountCase{"Highest", INT16_MAX, false}),
                         [](const testing::TestParamInfo<CountCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tessel::test
