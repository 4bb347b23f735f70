// The message windows on their own, built with their parts and no player or compositor: a click or
// page wait in auto mode holds while the voice plays, however long ago its countdown ran out, and
// is left once the voice has ended.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/clock.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/records/run_state.h"
#include "scenario/records/variables.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"
#include "support/recording_message_box.h"

namespace tessel::test {
namespace {

struct BareWindows {
  platform::FakeClock clock;
  platform::RecordingMessageBox messages;
  bool skip_active = false;
  bool skip_this_frame = false;
  bool window_hidden = false;
  ScenarioVariables variables;
  ScenarioSound::VoiceVolumeRule voice_volume;
  std::function<bool(const tagSBUTTON&)> hover_veto;
  ScenarioSound sound{voice_volume, skip_this_frame};
  PictureCommands pictures{clock, messages, skip_active, skip_this_frame};
  ScriptButtons buttons{ButtonParts{pictures, sound, variables, window_hidden, hover_veto}};
  MessageWindows windows{WindowParts{pictures, buttons, sound, window_hidden}};
};

TEST(MessageWaitsTest, AutoModeLeavesAWaitOnlyOnceTheVoiceHasEnded) {
  for (const auto& [text, wait] : {std::pair{"a/cb", kStateClickWait}, std::pair{"a/pb", kStatePageWait}}) {
    SCOPED_TRACE(text);
    BareWindows w;
    w.windows.Reset();
    w.windows.ShowText(text);
    ASSERT_EQ(w.windows.Reveal(0, false), wait);
    w.windows.TakeRequests();

    WaitFrame frame{.auto_mode = true, .auto_wait = 3, .voice_playing = true};
    w.windows.BeginWait(wait, frame);
    const WindowRequests began = w.windows.TakeRequests();
    EXPECT_TRUE(began.wait_began);
    ASSERT_TRUE(began.countdown.has_value());
    frame.countdown = *began.countdown;
    // Well past the countdown, frame after frame, the voice still plays: the wait holds.
    for (int i = 0; i < 100; ++i) {
      w.windows.BeginWait(wait, frame);
      w.windows.StepWait(wait, frame);
      const WindowRequests asked = w.windows.TakeRequests();
      ASSERT_FALSE(asked.wait_began);
      ASSERT_FALSE(asked.advance);
      ASSERT_FALSE(asked.state.has_value());
      if (asked.countdown) frame.countdown = *asked.countdown;
    }
    EXPECT_EQ(frame.countdown, 0);

    frame.voice_playing = false;
    w.windows.BeginWait(wait, frame);
    w.windows.StepWait(wait, frame);
    const WindowRequests left = w.windows.TakeRequests();
    if (wait == kStateClickWait) {
      EXPECT_TRUE(left.advance);
    } else {
      EXPECT_EQ(left.state, kStateReading);
      EXPECT_TRUE(left.take_reveal_speed);
      EXPECT_FALSE(w.windows.PageCursorRunning());
    }
  }
}

}  // namespace
}  // namespace tessel::test
