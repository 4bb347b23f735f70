// Scenario tests of the player, written in the scenario language: waits and their clicks, input
// queueing, calls and returns across files, if/else skipping, skip and auto mode, and the scenarios
// that must stay safe (endless call chains, missing targets, slots and message numbers out of range).
#include "common/text.h"
#include "platform/input_script.h"
#include "player_fixture.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/windows/message_windows.h"

namespace tessel::test {
namespace {

namespace vk = platform::vk;

class ScenarioTest : public PlayerTest {
 protected:
  // Compiles `main` as file "Main" (and any files added before), starts it, instant text.
  void Run(const std::string& main, int text_speed = 0) {
    AddSource("Main", main);
    Open();
    ASSERT_TRUE(Start("Main"));
    player->SetTextSpeed(text_speed);
  }
  // Frames until the state is `state` (at most `limit`); the number of frames run, or -1.
  int FramesUntil(int state, int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (player->State() == state) return i;
    }
    return -1;
  }
};

// ---- waits and clicks

TEST_F(ScenarioTest, PageWaitEndsWithAClickAndTheScenarioEnds) {
  Run("#1 Hello\n");
  EXPECT_EQ(FramesUntil(kStatePageWait), 2);
  EXPECT_EQ(player->Windows().ShownText(), "Hello");
  EXPECT_EQ(wait_calls, 1);
  Frames(5);
  EXPECT_EQ(player->State(), kStatePageWait);  // no click, no change
  Click();
  Frame();
  EXPECT_EQ(player->State(), kStateEnded);
  EXPECT_EQ(player->Windows().ShownText(), "");
  EXPECT_GE(proceed_calls, 1);
  Frame();
  EXPECT_EQ(end_calls, 1);
  EXPECT_TRUE(player->Paused());
}

TEST_F(ScenarioTest, ClickMarkupWaitsInTheMiddleOfTheTextAndGoesOn) {
  Run("#1 one/ctwo\n");
  EXPECT_EQ(FramesUntil(kStateClickWait), 2);
  EXPECT_EQ(player->Windows().ShownText(), "one");
  Frames(3);
  EXPECT_EQ(player->State(), kStateClickWait);
  Click();
  EXPECT_EQ(FramesUntil(kStatePageWait), 1);
  EXPECT_EQ(player->Windows().ShownText(), "onetwo");
}

TEST_F(ScenarioTest, PageMarkupEmptiesTheWindowAndContinuesOnANewPage) {
  Run("#1 one/ptwo\n");
  EXPECT_EQ(FramesUntil(kStatePageWait), 2);
  EXPECT_EQ(player->Windows().ShownText(), "one");
  Click();
  EXPECT_EQ(FramesUntil(kStatePageWait), 1);
  EXPECT_EQ(player->Windows().ShownText(), "two");
}

TEST_F(ScenarioTest, RevealAtSpeedThreeShowsOneCharacterEveryFourFrames) {
  Run("#1 abc\n", 3);
  Frame();  // the text record
  std::vector<size_t> lengths;
  for (int i = 0; i < 12; ++i) {
    Frame();
    lengths.push_back(player->Windows().ShownText().size());
  }
  EXPECT_EQ(lengths, (std::vector<size_t>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
  Click();  // a click while revealing shows the rest at once
  Frame();
  EXPECT_EQ(player->Windows().ShownText(), "abc");
}

TEST_F(ScenarioTest, ClickShortensATimedWaitToTwoFrames) {
  Run("@wait 10\n@reg #1 = 1\n@wait 0\n");
  Frame();
  EXPECT_EQ(player->State(), kStateTimedWait);
  EXPECT_EQ(player->Countdown(), 10);
  Click();
  Frame();  // the click sets 2, the frame steps to 1
  EXPECT_EQ(player->State(), kStateTimedWait);
  EXPECT_EQ(player->Countdown(), 1);
  Frame();  // 0: reading resumes
  EXPECT_EQ(player->State(), kStateReading);
  Frame();
  EXPECT_EQ(player->Register(1), 1);
  EXPECT_EQ(player->State(), kStateWaitPlayer);  // wait 0 waits for the player
  Frames(10);
  EXPECT_EQ(player->State(), kStateWaitPlayer);
  player->KeyDown(vk::kSpace, 0);
  EXPECT_EQ(player->State(), kStateReading);
}

TEST_F(ScenarioTest, TimedWaitRunsOutWithoutInput) {
  Run("@wait 5\n@reg #1 = 1\n@wait 0\n");
  // The record's frame sets 5; five frames count it down; the next one reads on.
  EXPECT_EQ(FramesUntil(kStateWaitPlayer), 7);
  EXPECT_EQ(player->Register(1), 1);
}

TEST_F(ScenarioTest, DeadlineWaitFollowsTheClock) {
  Run("@timer.start\n@timer.wait 2000\n@reg #1 = 1\n@wait 0\n");
  const uint32_t start = clock.NowMs();
  Frame();
  EXPECT_EQ(player->State(), kStateDeadline);
  while (clock.NowMs() + 33 < start + 33 + 2000) {
    Frame();
    ASSERT_EQ(player->State(), kStateDeadline) << clock.NowMs() - start;
  }
  Frames(2);
  EXPECT_EQ(player->Register(1), 1);
}

TEST_F(ScenarioTest, DeadlineInThePastDoesNotWait) {
  Run("@timer.wait -100\n@reg #1 = 1\n@wait 0\n");
  Frame();
  EXPECT_EQ(player->Register(1), 1);
}

TEST_F(ScenarioTest, CornerWaitGoesOnWithEnter) {
  Run("@cornerwait\n@reg #1 = 1\n@wait 0\n");
  Frame();
  EXPECT_EQ(player->State(), kStateCornerWait);
  Frames(3);
  EXPECT_EQ(player->Register(1), 0);
  player->KeyDown(vk::kEnter, 0);
  Frame();
  EXPECT_EQ(player->Register(1), 1);
}

TEST_F(ScenarioTest, ExternalWaitRefusedByTheHookEndsWhenTheCompositorIsIdle) {
  std::vector<std::string> asked;
  player->hooks.ExternalWait = [&](std::string_view text) {
    asked.emplace_back(text);
    return false;
  };
  Run("@extwait \"movie\"\n@reg #1 = 1\n@wait 0\n");
  Frame();  // the wait is entered and, with nothing running outside, left in the next pass
  EXPECT_EQ(player->State(), kStateReading);
  EXPECT_EQ(player->Register(1), 0);
  Frame();
  EXPECT_EQ(player->Register(1), 1);
  EXPECT_EQ(asked, std::vector<std::string>{"movie"});
}

TEST_F(ScenarioTest, OnlyTheLastOfTwoPressesBetweenFramesCounts) {
  Run("#1 Hello\n");
  FramesUntil(kStatePageWait);
  player->MouseDown(0, 0, 10, 10);
  player->MouseDown(1, 0, 10, 10);  // the right press replaces the left one: it hides the window
  Frame();
  EXPECT_EQ(player->State(), kStatePageWait);
  EXPECT_TRUE(player->WindowHidden());
  Click();  // a left click shows the window again and does not advance
  Frame();
  EXPECT_FALSE(player->WindowHidden());
  EXPECT_EQ(player->State(), kStatePageWait);
  Click();
  Frame();
  EXPECT_EQ(player->State(), kStateEnded);
}

TEST_F(ScenarioTest, ReleaseBeforeTheFrameDropsThePressAndARestoreSwallowsOne) {
  Run("#1 Hello\n");
  FramesUntil(kStatePageWait);
  player->MouseDown(0, 0, 1, 1);
  player->MouseUp(0, 0, 1, 1);
  Frame();
  EXPECT_EQ(player->State(), kStatePageWait);
  player->SetSwallowClick();
  Click();
  Frame();
  EXPECT_EQ(player->State(), kStatePageWait);
  Click();
  Frame();
  EXPECT_EQ(player->State(), kStateEnded);
}

TEST_F(ScenarioTest, SkippingProceedsFromTheWaitForThePlayer) {
  Run("#1 a\n\n@wait 0\n@reg #1 = 1\n@wait 0\n");
  Frame();
  player->KeyDown(vk::kCtrl, 0);
  EXPECT_TRUE(player->SkipActive());
  Frames(5);
  EXPECT_EQ(player->Register(1), 1);
  player->KeyUp(vk::kCtrl, 0);
  EXPECT_FALSE(player->SkipActive());
}

TEST_F(ScenarioTest, RightClickStopsSkipping) {
  Run("#1 a\n\n#2 b\n\n#3 c\n");
  Frame();
  player->SetSkip(true);
  player->MouseDown(1, 0, 1, 1);
  Frame();
  EXPECT_FALSE(player->SkipActive());
  EXPECT_FALSE(player->WindowHidden());  // the click was used up by stopping the skip
}

// ---- calls and returns

TEST_F(ScenarioTest, CallIntoAnotherFileReturnsBehindTheCall) {
  AddSource("Sub", "@reg #2 = 9\n*entry\n@wait 3\n@reg #3 = 7\n@end\n");
  Run("@call \"@Sub:entry\"\n@wait 3\n@reg #1 = #3\n@wait 0\n");
  Frame();
  EXPECT_EQ(player->FileName(), "Sub");
  ASSERT_EQ(player->CallStack().size(), 1u);
  EXPECT_EQ(player->CallStack()[0].file, "Main");
  EXPECT_EQ(player->State(), kStateTimedWait);
  EXPECT_EQ(player->Register(2), 0);  // the label skipped it
  EXPECT_EQ(loaded_files, std::vector<std::string>{"Sub"});
  FramesUntil(kStateWaitPlayer);
  EXPECT_EQ(player->FileName(), "Main");
  EXPECT_TRUE(player->CallStack().empty());
  EXPECT_EQ(player->Register(1), 7);
  EXPECT_TRUE(player->FileSeen("Sub"));
}

TEST_F(ScenarioTest, CallInsideTheFileAndReturnRecord) {
  Run("@call \"part\"\n@reg #1 += 1\n@wait 0\n*part\n@reg #2 = 5\n@return\n");
  Frame();
  EXPECT_EQ(player->Register(2), 5);
  EXPECT_EQ(player->Register(1), 1);
  EXPECT_EQ(player->State(), kStateWaitPlayer);
}

TEST_F(ScenarioTest, ReturnOntoAStopMarkLeavesThePlayerPaused) {
  AddSource("Sub", "@wait 1\n@end\n");
  Run("@call \"@Sub\"\n@reg #1 = 1\n@wait 0\n");
  int after = 0;
  player->hooks.AfterStopMark = [&](TScnPlay&) { ++after; };
  Frame();
  player->PushStopMark();
  Frames(2);
  EXPECT_TRUE(player->Paused());
  EXPECT_EQ(player->FileName(), "Main");
  EXPECT_TRUE(player->CallStack().empty());
  EXPECT_EQ(after, 1);
  player->SetPaused(false);
  Frame();
  EXPECT_EQ(player->Register(1), 1);
}

TEST_F(ScenarioTest, ReturnOntoALoneStopMarkEndsTheScenario) {
  AddSource("Sub", "@end\n");
  Run("@wait 1\n@return\n");
  player->PushStopMark();
  Frames(3);
  EXPECT_EQ(player->State(), kStateEnded);
}

TEST_F(ScenarioTest, EndOfDataEndsTheScenario) {
  AddFile("Bare", Join({Record("reg", {{"register", 1}, {"operand", 4}})}));  // no end record at all
  Run("@jump \"@Bare\"\n");
  Frame();
  EXPECT_EQ(player->Register(1), 4);
  EXPECT_EQ(player->State(), kStateEnded);
}

// ---- if/else skipping

struct BranchCase {
  const char* name;
  const char* source;  // sets register 2 in its branches; register 3 is set after the block
  int reg2;
};

class Branches : public ScenarioTest, public testing::WithParamInterface<BranchCase> {};

TEST_P(Branches, TakeTheRightBlock) {
  Run(std::string("@flag set #4\n@reg #5 = 3\n@reg #6 = 7\n") + GetParam().source + "\n@reg #3 = 1\n@wait 0\n");
  Frame();
  EXPECT_EQ(player->Register(2), GetParam().reg2);
  EXPECT_EQ(player->Register(3), 1);
  EXPECT_EQ(player->State(), kStateWaitPlayer);
}

INSTANTIATE_TEST_SUITE_P(
    All, Branches,
    testing::Values(BranchCase{"FlagSet", "@if flag #4\n@reg #2 = 1\n@else\n@reg #2 = 2\n@endif", 1},
                    BranchCase{"FlagClear", "@if flag #9\n@reg #2 = 1\n@else\n@reg #2 = 2\n@endif", 2},
                    BranchCase{"NoFlag", "@if noflag #9\n@reg #2 = 1\n@endif", 1},
                    BranchCase{"IfNot", "@ifnot flag #4\n@reg #2 = 1\n@else\n@reg #2 = 2\n@endif", 2},
                    BranchCase{"Less", "@if #5 < #6\n@reg #2 = 1\n@endif", 1},
                    BranchCase{"LessEqual", "@if #5 <= 3\n@reg #2 = 1\n@endif", 1},
                    BranchCase{"Greater", "@if #5 > 3\n@reg #2 = 1\n@else\n@reg #2 = 2\n@endif", 2},
                    BranchCase{"GreaterEqual", "@if #6 >= 7\n@reg #2 = 1\n@endif", 1},
                    BranchCase{"Equal", "@if #5 == 3\n@reg #2 = 1\n@endif", 1},
                    BranchCase{"NotEqual", "@if #5 != 3\n@reg #2 = 1\n@else\n@reg #2 = 2\n@endif", 2},
                    BranchCase{"Signed", "@reg #7 = -1\n@if #7 < 0\n@reg #2 = 1\n@endif", 1},
                    BranchCase{"SeenFile", "@if seen \"Main\"\n@reg #2 = 1\n@endif", 1},
                    BranchCase{"IfSeen", "@ifseen \"Missing\"\n@reg #2 = 1\n@else\n@reg #2 = 2\n@endif", 2},
                    BranchCase{"IfNotSeen", "@ifnotseen \"Missing\"\n@reg #2 = 1\n@endif", 1},
                    // Else skips to the end-of-if, passing any else in between.
                    BranchCase{"ElseSkipsToEndif",
                               "@if flag #4\n@reg #2 = 1\n@else\n@reg #2 = 2\n@else\n@reg #2 = 3\n@endif", 1},
                    // No nesting: a false condition ends its skip at the first end-of-if, the inner one.
                    BranchCase{"NoNesting", "@if flag #9\n@if flag #4\n@reg #2 = 1\n@endif\n@reg #2 = 2\n@endif", 2},
                    // The record right behind a false condition is passed unexamined, even an end-of-if: the
                    // skip goes on to the next end-of-if.
                    BranchCase{"EndifRightBehind", "@if flag #9\n@endif\n@reg #2 = 1\n@endif", 0}),
    [](const testing::TestParamInfo<BranchCase>& c) { return std::string(c.param.name); });

TEST_F(ScenarioTest, SkippingOffTheEndStopsTheScenario) {
  Run("@if flag #9\n@reg #2 = 1\n");
  Frame();
  EXPECT_EQ(player->Register(2), 0);
  EXPECT_EQ(player->State(), kStateEnded);
  EXPECT_FALSE(player->Running());
  EXPECT_EQ(end_calls, 1);
}

// ---- flags and registers

TEST_F(ScenarioTest, RegistersWrapAround) {
  Run("@reg #1 = 32767\n@reg #1 += 1\n@reg #2 = -32768\n@reg #2 -= 1\n@reg #3 = 5\n@reg #3 -= #3\n@wait 0\n");
  Frame();
  EXPECT_EQ(player->Register(1), -32768);
  EXPECT_EQ(player->Register(2), 32767);
  EXPECT_EQ(player->Register(3), 0);
}

TEST_F(ScenarioTest, FlagRecordsSetAndClearAndCallTheHook) {
  std::vector<int> written;
  player->hooks.FlagWritten = [&](int slot) { written.push_back(slot); };
  // '+' and any other character but '-' set a flag.
  AddFile("Odd", Join({Record("flag", {{"op", '*'}, {"flag", 7}}), Record("end")}));
  Run("@flag set #3\n@flag set #4\n@flag clear #4\n@call \"@Odd\"\n@wait 0\n");
  Frame();
  EXPECT_EQ(player->Flag(3), 1);
  EXPECT_EQ(player->Flag(4), 0);
  EXPECT_EQ(player->Flag(7), 1);
  EXPECT_EQ(written, (std::vector<int>{3, 4, 4, 7}));
}

TEST_F(ScenarioTest, SlotsOutsideTheArraysAreReadAsZeroAndNeverWritten) {
  std::vector<int> flags_written, regs_written;
  player->hooks.FlagWritten = [&](int slot) { flags_written.push_back(slot); };
  player->hooks.RegisterWritten = [&](int slot, char) { regs_written.push_back(slot); };
  Run("@flag set #2048\n@flag set #-1\n@flag set #32767\n"
      "@reg #2048 = 5\n@reg #-3 = 4\n@reg #1 = 9\n@reg #1 = #5000\n@reg #4 = 6\n@reg #4 += #-2\n"
      "@if #9999 == 0\n@reg #2 = 1\n@endif\n"
      "@if flag #-7\n@reg #3 = 1\n@endif\n"
      "@wait 0\n");
  Frame();
  EXPECT_EQ(player->State(), kStateWaitPlayer);
  EXPECT_EQ(player->Register(1), 0);
  EXPECT_EQ(player->Register(4), 6);
  EXPECT_EQ(player->Register(2), 1);
  EXPECT_EQ(player->Register(3), 0);
  EXPECT_TRUE(flags_written.empty());
  EXPECT_EQ(regs_written, (std::vector<int>{1, 1, 4, 4, 2}));
  for (int slot = 0; slot < static_cast<int>(kFlagCount); ++slot) EXPECT_EQ(player->Flag(slot), 0) << slot;
}

TEST_F(ScenarioTest, NamedFlagsAndRegistersAreFoundThroughTheTables) {
  Run("@defreg $.AmberPoint 5\n@defflag Seen 3\n@defreg Gone none\n@reg $.AmberPoint = 12\n@flag set Seen\n@wait 0\n");
  Frame();
  ASSERT_NE(player->FindRegister("$.AmberPoint"), nullptr);
  EXPECT_EQ(*player->FindRegister("$.AmberPoint"), 12);
  EXPECT_EQ(player->RegisterSlot("$.AmberPoint"), 5);
  EXPECT_EQ(player->RegisterSlot("$.amberpoint"), -1);
  EXPECT_EQ(player->RegisterSlot("Gone"), -1);
  EXPECT_EQ(player->FindRegister("Gone"), nullptr);
  ASSERT_NE(player->FindFlag("Seen"), nullptr);
  EXPECT_EQ(*player->FindFlag("Seen"), 1);
  EXPECT_EQ(player->FindFlag("Missing"), nullptr);
}

// ---- read marks, skip and auto mode

TEST_F(ScenarioTest, ReadMarkNumbersAtAndBeyondTheEnd) {
  Run("@raw hex\"07 FF FF 01 00\"\n@raw hex\"07 00 00 02 00\"\n@raw hex\"07 FF FF FF FF\"\n@wait 0\n");
  Frame();
  EXPECT_EQ(player->Marks().read[16383], 0x80);
  EXPECT_EQ(player->CurrentMessage(), 0xFFFFFFFFu);
  EXPECT_FALSE(player->CurrentMessageRead());  // 131071 was unread; the later ones keep that
  int set = 0;
  for (uint8_t b : player->Marks().read) set += b != 0;
  EXPECT_EQ(set, 1);
}

TEST_F(ScenarioTest, SkipUnderReadOnlyStopsAtTheFirstUnreadMessage) {
  Run("#1 one\n\n#2 two\n\n#3 three\n\n#4 four\n", 3);
  player->Marks().MarkRead(1);
  player->Marks().MarkRead(2);
  player->SetSkipReadOnly(true);
  player->KeyDown(vk::kCtrl, 0);  // before any message: the current one counts as unread
  EXPECT_FALSE(player->SkipActive());
  Frame();
  EXPECT_EQ(player->CurrentMessage(), 1u);
  player->KeyDown(vk::kCtrl, 0);
  EXPECT_TRUE(player->SkipActive());
  for (int i = 0; i < 20 && player->CurrentMessage() != 3; ++i) Frame();
  EXPECT_EQ(player->CurrentMessage(), 3u);
  EXPECT_FALSE(player->SkipActive());
  // The unread text is revealed at the normal speed, not at once.
  EXPECT_EQ(player->State(), kStateRevealing);
  EXPECT_NE(player->Windows().ShownText(), "three");
  player->KeyDown(vk::kCtrl, 0);  // on an unread message Ctrl does nothing
  EXPECT_FALSE(player->SkipActive());
}

TEST_F(ScenarioTest, CtrlOnAnUnreadPageUnderReadOnlyDoesNotTurnIt) {
  Run("#1 one\n\n#2 two\n", 0);
  player->SetSkipReadOnly(true);
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  player->KeyDown(vk::kCtrl, 0);
  Frame();
  EXPECT_FALSE(player->SkipActive());
  EXPECT_EQ(player->State(), kStatePageWait);
  EXPECT_EQ(player->CurrentMessage(), 1u);
}

TEST_F(ScenarioTest, SkipWithoutReadOnlyRunsToTheEnd) {
  Run("#1 one\n\n#2 two\n\n#3 three\n", 3);
  Frame();
  player->KeyDown(vk::kCtrl, 0);
  EXPECT_GT(FramesUntil(kStateEnded, 20), 0);
  EXPECT_TRUE(player->Marks().IsRead(3));
  Frame();
  EXPECT_FALSE(player->SkipActive());  // the end stops skipping
}

TEST_F(ScenarioTest, AutoModeTurnsPagesAfterTheAutoWait) {
  Run("#1 one\n\n#2 two\n", 0);
  player->SetAutoMode(true);
  player->SetAutoTextSpeed(0);
  player->SetAutoWait(10);
  EXPECT_EQ(FramesUntil(kStatePageWait), 2);
  // Countdown 2 x 10, stepped twice a frame.
  int frames = 0;
  while (player->CurrentMessage() == 1 && frames < 50) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 11);  // ten frames of waiting, then the next message is read
  EXPECT_GT(FramesUntil(kStateEnded, 40), 10);
}

TEST_F(ScenarioTest, AutoModeGoesOnFromClickWaitsAndTheWaitForThePlayer) {
  Run("#1 a/cb\n\n@wait 0\n@reg #1 = 1\n@wait 0\n");
  player->SetAutoMode(true);
  player->SetAutoTextSpeed(0);
  player->SetAutoWait(10);
  EXPECT_EQ(FramesUntil(kStateClickWait), 2);
  EXPECT_GT(FramesUntil(kStatePageWait, 30), 5);    // the click wait holds about 8 frames
  EXPECT_GT(FramesUntil(kStateWaitPlayer, 30), 5);  // the page wait holds about 10 frames
  EXPECT_EQ(FramesUntil(kStateTimedWait, 3), 1);    // auto mode: 4 frames and on
  EXPECT_GT(FramesUntil(kStateWaitPlayer, 10), 0);
  EXPECT_EQ(player->Register(1), 1);
}

// ---- scenarios that must stay safe

TEST_F(ScenarioTest, EndlessCallChainIsBoundedPerFrameAndInDepth) {
  Run("*loop\n@call \"loop\"\n");
  for (int i = 0; i < 5; ++i) {
    Frame();  // returns: every frame has a record budget
    EXPECT_EQ(player->State(), kStateReading);
    EXPECT_LE(player->CallStack().size(), kMaxCallDepth);
  }
  EXPECT_EQ(player->CallStack().size(), kMaxCallDepth);
}

TEST_F(ScenarioTest, EndlessLoopsWithoutWaitsEndEachFrame) {
  Run("*a\n@endif\n@jump \"a\"\n");  // an "again" record in a loop
  Frames(3);
  EXPECT_EQ(player->State(), kStateReading);
  player->Stop();
  EXPECT_FALSE(player->Running());
}

TEST_F(ScenarioTest, MissingFilesAndLabelsContinueInTheResidentFile) {
  AddSource("Sub", "@reg #5 = 1\n*there\n@reg #6 = 1\n@wait 0\n");
  Run("@scene \"\"\n@jump \"@Nope\"\n@reg #1 = 1\n@jump \"nolabel\"\n@reg #2 = 1\n@jump \"@Sub:nolabel\"\n");
  Frame();
  EXPECT_EQ(player->Register(1), 1);
  EXPECT_EQ(player->Register(2), 1);
  EXPECT_EQ(player->Register(5), 1);  // a missing label in a loaded file: its first record
  EXPECT_EQ(player->Register(6), 1);
  EXPECT_EQ(player->FileName(), "Sub");
  // The failed jump showed the archive's message and changed neither the file nor the scene name.
  ASSERT_FALSE(messages.messages.empty());
  EXPECT_NE(messages.messages[0].find("Nope"), std::string::npos);
  EXPECT_EQ(player->SceneName(), "Sub");
  EXPECT_FALSE(player->StartFile("Nope"));
}

TEST_F(ScenarioTest, CallToAMissingFileReturnsBehindTheCall) {
  Run("@call \"@Nope:x\"\n@reg #1 += 1\n@end\n");
  FramesUntil(kStateEnded, 5);
  EXPECT_EQ(player->FileName(), "Main");
  EXPECT_EQ(player->Register(1), 2);  // once after the failed call, once after its return
  EXPECT_TRUE(player->CallStack().empty());
}

TEST_F(ScenarioTest, TargetWithAnEmptyLabelStartsAtTheFirstRecord) {
  AddSource("Sub", "@reg #5 += 1\n@wait 0\n");
  Run("@jump \"@Sub:\"\n");
  Frame();
  EXPECT_EQ(player->Register(5), 1);
  EXPECT_EQ(player->FileName(), "Sub");
}

// ---- seen-marks of pictures and files

TEST_F(ScenarioTest, EventPicturesInSlotZeroAreMarkedWhereTheyAreLookedUp) {
  for (const char* name : {"EV\\a", "EV\\b", "EV2\\c", "BG\\d"}) AddPicture(name, {1, 2, 3});
  Run("@picture 0 \"EV\\\\b\"\n@picture 0 \"EV2\\\\c\"\n@picture 0 \"BG\\\\d\"\n@picture 3 \"EV\\\\a\"\n@wait 0\n");
  Frame();
  EXPECT_TRUE(player->PictureSeen("EV\\b"));
  EXPECT_TRUE(player->PictureSeen("ev\\B"));  // marks use the upper-case name; lookups ignore case
  EXPECT_TRUE(player->PictureSeen("EV2\\c"));
  EXPECT_FALSE(player->PictureSeen("EV\\a"));  // only slot 0 marks
  EXPECT_FALSE(player->PictureSeen("EV\\zz"));
  EXPECT_EQ(player->Marks().pictures[1], SeenMarkValue("EV\\B", 1));
  EXPECT_EQ(player->Marks().pictures[256], SeenMarkValue("EV2\\C", 256));
  int marked = 0;
  for (uint8_t b : player->Marks().pictures) marked += b != 0;
  EXPECT_EQ(marked, 2);  // "BG\" pictures have no marks
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ScenarioTest, MissingPictureShowsItsMessageAndChangesNothing) {
  AddPicture("EV\\a", {1});
  Run("@picture 2 \"EV\\\\a\"\n@picture 2 \"EV\\\\gone\"\n@picture 9 \"EV\\\\a\"\n@wait 0\n");
  Frame();
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], Utf8ToCp932("存在しないＣＧ:EV\\gone").value());
  EXPECT_EQ(std::string(player->Pictures().Slot(2).name.data()), "EV\\a");
}

TEST_F(ScenarioTest, FilesAreMarkedSeenWhenJumpedToButNotOnReturn) {
  AddSource("Sub", "@return\n");
  AddSource("Other", "@wait 0\n");
  Run("@call \"@Sub\"\n@jump \"@Other\"\n");
  player->Marks().files.fill(0);
  Frame();
  EXPECT_TRUE(player->FileSeen("Sub"));
  EXPECT_TRUE(player->FileSeen("Other"));
  EXPECT_FALSE(player->FileSeen("Main"));  // the return loaded it again without a mark
  EXPECT_FALSE(player->FileSeen("Missing"));
  EXPECT_TRUE(messages.messages.empty());  // asking about a missing file shows nothing
}

TEST_F(ScenarioTest, FilesBeyondTheMarkArrayHaveNoMark) {
  // Entries: Main (index 0), then F0..F2049 in name order; "F997" is index 2048, "F996" 2047.
  for (int i = 0; i < 2050; ++i) AddFile("F" + std::to_string(i), Join({Record("call", {{"target", "@F996"}})}));
  Run("@jump \"@F997\"\n");
  player->Marks().files.fill(0);
  Frame();
  EXPECT_EQ(player->FileName(), "F996");
  EXPECT_FALSE(player->FileSeen("F997"));
  EXPECT_TRUE(player->FileSeen("F996"));
  EXPECT_EQ(player->Marks().files[2047], SeenMarkValue("F996", 2047));
  int marked = 0;
  for (uint8_t b : player->Marks().files) marked += b != 0;
  EXPECT_EQ(marked, 1);
}

}  // namespace
}  // namespace tessel::test
