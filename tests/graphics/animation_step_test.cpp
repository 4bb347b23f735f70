// Stepping running instances: waits, jumps, holds, random waits, unknown commands and sequences
// that could never end a step. The canvas has no screen here; the drawing tests cover the pixels.
#include <gtest/gtest.h>

#include <vector>

#include "anim_fixture.h"
#include "graphics/anim_draw.h"

namespace tessel {
namespace {

using test::Cmd;

struct StepRecord {
  bool running;
  int shown;  // argument of the shown command, -1 for none
  bool operator==(const StepRecord&) const = default;
};

void PrintTo(const StepRecord& r, std::ostream* os) { *os << "{" << r.running << ", " << r.shown << "}"; }

struct StepCase {
  const char* name;
  std::vector<AnimCommand> commands;
  std::vector<StepRecord> steps;
  int finalPosition;
};

class AnimationSteps : public testing::TestWithParam<StepCase> {};

TEST_P(AnimationSteps, FollowTheCommands) {
  const StepCase& c = GetParam();
  test::BalPtr bal = test::SequenceFile(c.commands);
  anim::AnimCanvas canvas;
  canvas.Random = [] { return 7u; };
  SOANM a;
  a.SetBal(bal.get());
  anim::ResetAnimation(canvas, a);
  std::vector<StepRecord> got;
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const bool running = anim::StepAnimation(canvas, a);
    got.push_back({running, a.Shown ? a.Shown->Command.Argument() : -1});
  }
  EXPECT_EQ(got, c.steps);
  EXPECT_EQ(a.Position, c.finalPosition);
  a.SetBal(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationSteps,
    testing::Values(
        // Cell 3 for two steps, cell 4 for two steps, then the jump restarts at cell 3.
        StepCase{"TwoCellLoop",
                 {Cmd(kAnimShowCell, 3, 2), Cmd(kAnimShowCell, 4, 2), Cmd(kAnimJump, 0)},
                 {{true, 3}, {true, 3}, {true, 4}, {true, 4}, {true, 3}, {true, 3}, {true, 4}},
                 2},
        // A wait of 0 acts as 1.
        StepCase{"WaitZeroActsAsOne",
                 {Cmd(kAnimShowCell, 1, 0), Cmd(kAnimShowCell, 2, 1), Cmd(kAnimEnd)},
                 {{true, 1}, {true, 2}, {false, 2}, {false, 2}},
                 -1},
        // Any jump target restarts the sequence at command 0.
        StepCase{"JumpToOneRestartsAtZero",
                 {Cmd(kAnimShowCell, 1, 1), Cmd(kAnimShowCell, 2, 1), Cmd(kAnimJump, 1)},
                 {{true, 1}, {true, 2}, {true, 1}},
                 1},
        StepCase{"JumpToItselfStops",
                 {Cmd(kAnimShowCell, 1, 1), Cmd(kAnimJump, 1)},
                 {{true, 1}, {false, 1}, {false, 1}},
                 -1},
        StepCase{"JumpBeyondTheCountStops", {Cmd(kAnimShowCell, 1, 1), Cmd(kAnimJump, 2)}, {{true, 1}, {false, 1}}, -1},
        // A jump with a wait counts down before reading from the start.
        StepCase{"JumpWithWait",
                 {Cmd(kAnimShowCell, 1, 1), Cmd(kAnimJump, 0, 2), Cmd(kAnimEnd)},
                 {{true, 1}, {true, 1}, {true, 1}, {true, 1}},
                 1},
        // A first command that jumps elsewhere would loop on itself: the instance stops.
        StepCase{"LeadingJumpStops", {Cmd(kAnimJump, 1), Cmd(kAnimShowCell, 1)}, {{false, -1}}, -1},
        // Hold: the instance stays on the command, keeps the picture and reports stopped.
        StepCase{"HoldKeepsThePicture",
                 {Cmd(kAnimShowCell, 2, 1), Cmd(kAnimHold), Cmd(kAnimShowCell, 3)},
                 {{true, 2}, {false, 2}, {false, 2}},
                 1},
        StepCase{"EraseForgetsThePicture",
                 {Cmd(kAnimShowCell, 2, 1), Cmd(kAnimErase, 0, 2), Cmd(kAnimErase2), Cmd(kAnimEnd)},
                 {{true, 2}, {true, -1}, {true, -1}, {true, -1}, {false, -1}},
                 -1},
        // Random wait with w1 = 0 waits exactly one step; with w1 = 5 and a random value of 7 it
        // waits 7 % 5 + 1 = 3 steps.
        StepCase{"RandomWaitZero",
                 {Cmd(kAnimShowCell, 1, 1), Cmd(kAnimRandomWait, 0), Cmd(kAnimShowCell, 2, 1)},
                 {{true, 1}, {true, 1}, {true, 2}},
                 3},
        StepCase{"RandomWaitModulo",
                 {Cmd(kAnimShowCell, 1, 1), Cmd(kAnimRandomWait, 5), Cmd(kAnimShowCell, 2, 1)},
                 {{true, 1}, {true, 1}, {true, 1}, {true, 1}, {true, 2}},
                 3},
        // Unknown opcodes hold the instance on themselves; with a wait of 0 the step still ends.
        StepCase{"UnknownOpcodeHolds",
                 {Cmd(kAnimShowCell, 1, 1), Cmd(9, 0, 0), Cmd(kAnimShowCell, 2)},
                 {{true, 1}, {true, 1}, {true, 1}, {true, 1}},
                 1},
        StepCase{"EndStops", {Cmd(kAnimEnd), Cmd(kAnimShowCell, 1)}, {{false, -1}, {false, -1}}, -1},
        // Running off the end of the commands stops.
        StepCase{"RunsOffTheEnd", {Cmd(kAnimShowCell, 1, 1)}, {{true, 1}, {false, 1}}, -1},
        StepCase{"NoCommands", {}, {{false, -1}}, -1}),
    [](const testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

TEST(AnimationStep, BadSequenceIndexOrStoppedInstanceDoNothing) {
  test::BalPtr bal = test::SequenceFile({Cmd(kAnimShowCell, 1, 1)});
  anim::AnimCanvas canvas;
  SOANM a;
  EXPECT_FALSE(anim::StepAnimation(canvas, a));  // no file
  a.SetBal(bal.get());
  EXPECT_FALSE(anim::StepAnimation(canvas, a));  // never started: Position -1
  a.Sequence = 1;
  anim::ResetAnimation(canvas, a);
  EXPECT_FALSE(anim::StepAnimation(canvas, a));
  a.Sequence = -1;
  EXPECT_FALSE(anim::StepAnimation(canvas, a));
  a.Sequence = 0;
  a.Position = 40;
  EXPECT_FALSE(anim::StepAnimation(canvas, a));
  EXPECT_EQ(a.Position, -1);
  a.SetBal(nullptr);
}

TEST(AnimationStep, CurrentIsTheCommandReadLast) {
  test::BalPtr bal = test::SequenceFile({Cmd(kAnimShowCell, 1, 3), Cmd(kAnimEnd)});
  anim::AnimCanvas canvas;
  SOANM a;
  a.SetBal(bal.get());
  anim::ResetAnimation(canvas, a);
  anim::StepAnimation(canvas, a);
  ASSERT_TRUE(a.Current);
  EXPECT_EQ(*a.Current, Cmd(kAnimShowCell, 1, 3));
  EXPECT_EQ(a.Wait, 2);
  a.SetBal(nullptr);
}

}  // namespace
}  // namespace tessel
