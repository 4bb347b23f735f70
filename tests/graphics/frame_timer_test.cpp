// CState: frame numbers over time, wrapping, counted repeats and stopped timers.
#include "graphics/frame_timer.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace tessel {
namespace {

struct Tick {
  int32_t advanceMs;
  int expectedFrame;
};

struct TimerCase {
  const char* name;
  float start, end;
  int32_t count, repeats;
  bool reset;
  std::vector<Tick> ticks;
  bool doneAtEnd;
};

class FrameTimerTable : public testing::TestWithParam<TimerCase> {};

TEST_P(FrameTimerTable, FramesFollowElapsedTime) {
  const TimerCase& c = GetParam();
  CState timer;
  timer.Init(c.start, c.end, c.count, c.repeats);
  if (c.reset) timer.Reset();
  for (size_t i = 0; i < c.ticks.size(); ++i) {
    timer.Advance(c.ticks[i].advanceMs);
    EXPECT_EQ(timer.CurrentFrame(), c.ticks[i].expectedFrame) << "tick " << i;
  }
  EXPECT_EQ(timer.Done, c.doneAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTimerTable,
    testing::Values(
        // 12 frames in 2 s: 0.55 s is frame 3; at 2.1 s the loop has wrapped to 0.1 s.
        TimerCase{"EndlessLoopWraps", 0, 2, 12, 999, true, {{550, 3}, {1000, 9}, {550, 0}, {200, 1}}, false},
        // One repeat: reaching End stops on the last frame, and it stays there.
        TimerCase{"OneRepeatStopsOnLastFrame", 0, 2, 12, 1, true, {{1900, 11}, {100, 11}, {5000, 11}}, true},
        // Two repeats: the first wrap counts down, the second stops.
        TimerCase{"TwoRepeatsWrapOnce", 0, 2, 12, 2, true, {{2000, 0}, {1000, 6}, {1000, 11}, {500, 11}}, true},
        // Repeats 0 is never counted down and also stops at the first wrap.
        TimerCase{"ZeroRepeatsStopAtFirstWrap", 0, 2, 12, 0, true, {{1000, 6}, {1000, 11}}, true},
        // Negative repeats behave as 0.
        TimerCase{"NegativeRepeatsStopAtFirstWrap", 0, 2, 12, -5, true, {{2500, 11}}, true},
        // Without Reset the timer is stopped on its last frame and ignores time.
        TimerCase{"InitWithoutResetIsStopped", 0, 2, 12, 999, false, {{0, 11}, {700, 11}}, true},
        // A loop that starts later shows frame 0 until Start, and wraps back to Start.
        TimerCase{"LateStartHoldsFrameZero", 1, 3, 4, 999, true, {{500, 0}, {1000, 1}, {1600, 0}, {1000, 2}}, false},
        // No frames, or an empty or reversed loop: always frame 0.
        TimerCase{"NoFrames", 0, 2, 0, 999, true, {{500, 0}}, false},
        TimerCase{"EmptyLoop", 2, 2, 12, 999, true, {{500, 0}, {5000, 0}}, false},
        TimerCase{"ReversedLoop", 2, 0, 12, 999, true, {{500, 0}}, false}),
    [](const testing::TestParamInfo<TimerCase>& param) { return std::string(param.param.name); });

// A very long frame (about 25 days) still wraps in bounded time into the loop.
TEST(FrameTimer, HugeFrameWrapsIntoTheLoop) {
  CState timer;
  timer.Init(0, 2, 12, 999);
  timer.Reset();
  timer.Advance(INT_MAX);
  int frame = timer.CurrentFrame();
  EXPECT_GE(frame, 0);
  EXPECT_LE(frame, 11);
  EXPECT_LT(timer.Elapsed, timer.End);
  EXPECT_FALSE(timer.Done);
}

TEST(FrameTimer, StopAndResetRestartTheLoop) {
  CState timer;
  timer.Init(0, 2, 12, 999);
  timer.Reset();
  timer.Advance(1000);
  EXPECT_EQ(timer.CurrentFrame(), 6);
  timer.Stop();
  EXPECT_EQ(timer.Elapsed, 0);
  EXPECT_EQ(timer.CurrentFrame(), 11);
  timer.Reset();
  EXPECT_EQ(timer.CurrentFrame(), 0);
  EXPECT_FLOAT_EQ(timer.Step, 2.0f / 12.0f);
}

}  // namespace
}  // namespace tessel
