// The conditions of script waits against state dumps, and a whole headless script whose waits hold
// its frames until the game gets there.
#include "shell/script_wait.h"

#include <gtest/gtest.h>

#include <ostream>

#include "scenario/core/scn_play.h"
#include "shell/frame_loop.h"
#include "shell/main_form.h"
#include "shell_fixture.h"

namespace tessel::test {
namespace {

struct MatchCase {
  const char* conditions;
  bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.conditions; }

class StateConditions : public testing::TestWithParam<MatchCase> {};

TEST_P(StateConditions, MatchTheFirstMemberOfTheDump) {
  constexpr const char* kDump =
      R"({"mode": 4, "dialog": "name", "names": ["はる", "ゆい"], "state": 12, "file": "NewGame", )"
      R"("calls": [{"file": "Common", "position": 9}], "window": {"current": 0, "visible": true}, "text": "a,b"})";
  EXPECT_EQ(StateMatches(kDump, GetParam().conditions), GetParam().matches) << GetParam().conditions;
}

INSTANTIATE_TEST_SUITE_P(
    All, StateConditions,
    testing::Values(MatchCase{"mode=4", true}, MatchCase{"mode=2", false}, MatchCase{"state=11|12|18", true},
                    MatchCase{"state=10|11", false}, MatchCase{"mode=4 state=12", true},
                    MatchCase{"mode=4 state=10", false}, MatchCase{"file=\"NewGame\"", true},
                    MatchCase{"file!=\"Common\"", true}, MatchCase{"file!=\"NewGame\"|\"end01\"", false},
                    MatchCase{"names=[\"はる\",\"ゆい\"]", true}, MatchCase{"dialog=\"name\"", true},
                    MatchCase{"window={\"current\":0,\"visible\":true}", true}, MatchCase{"text=\"a,b\"", true},
                    MatchCase{"missing=1", false}, MatchCase{"missing!=1", true}));

// The sample game from the title: each wait holds the script until its state comes, however many
// frames that takes, and the shot after a wait comes when the wait has ended.
TEST(ScriptWaits, HoldTheScriptUntilTheStoryGetsThere) {
  ShellFixture shell;
  ASSERT_TRUE(shell.Start(StartOptions{}));
  shell.form->FormShow();
  const std::filesystem::path shot = shell.SaveFolder() / "choice.png";
  std::string error;
  auto script = platform::ParseInputScript(
      "0 waitfor 600 mode=2\n"
      "1 key Down\n"
      "3 key Enter\n"
      "5 waitfor 600 dialog=\"name\"\n"
      "6 key Enter\n"
      "8 skim 20000 keys mode=4 state=10\n"
      "8 shot " +
          shot.string() + "\n",
      &error);
  ASSERT_TRUE(script) << error;
  platform::ScriptedInput input(*script, shell.clock);
  std::vector<std::string> shots;
  const std::string run_error =
      RunScript(*shell.form, input, script->LastFrame(), [&](const platform::InputEvent& event, uint32_t) {
        shots.push_back(event.text);
        return std::string();
      });
  EXPECT_EQ(run_error, "");
  EXPECT_EQ(shots, std::vector<std::string>{shot.string()});
  EXPECT_EQ(shell.form->Mode(), kModeGame);
  EXPECT_EQ(shell.form->Player().State(), kStateButtonSelection);
}

// The kiln's looping animation in the second chapter: `pages` ends it as a reader of each hand
// would (a right click, Escape, B) and reads on to the teacher's next line.
class PagesThroughALoop : public testing::TestWithParam<const char*> {};

TEST_P(PagesThroughALoop, EndTheAnimationAndReadOn) {
  ShellFixture shell;
  StartOptions options;
  options.first_scenario = "Harbor";
  ASSERT_TRUE(shell.Start(options));
  shell.form->FormShow();
  const std::string hand = GetParam();
  auto script = platform::ParseInputScript(
      "0 waitfor 600 mode=4\n"
      "1 pages 20000 " +
          hand +
          " state=10\n"
          "2 key Up\n"
          "4 key Enter\n"
          "6 pages 20000 " +
          hand +
          " looping_animation=true\n"
          "7 pages 20000 " +
          hand + " message=537\n",
      nullptr);
  ASSERT_TRUE(script);
  platform::ScriptedInput input(*script, shell.clock);
  const std::string error = RunScript(*shell.form, input, script->LastFrame(),
                                      [](const platform::InputEvent&, uint32_t) { return std::string(); });
  EXPECT_EQ(error, "");
  EXPECT_EQ(shell.form->Player().CurrentMessage(), 537u) << shell.form->Player().FileName();
  EXPECT_NE(shell.form->Player().State(), kStateFrameAnimation);
  EXPECT_EQ(shell.form->Mode(), kModeGame);  // no system menu opened over the animation
}

INSTANTIATE_TEST_SUITE_P(Hands, PagesThroughALoop, testing::Values("mouse", "keys", "pad"));

TEST(ScriptWaits, AWaitBeyondItsLimitEndsTheRunWithTheState) {
  ShellFixture shell;
  ASSERT_TRUE(shell.Start(StartOptions{}));
  shell.form->FormShow();
  auto script = platform::ParseInputScript("0 waitfor 30 mode=11\n", nullptr);
  ASSERT_TRUE(script);
  platform::ScriptedInput input(*script, shell.clock);
  const std::string error = RunScript(*shell.form, input, script->LastFrame(),
                                      [](const platform::InputEvent&, uint32_t) { return std::string(); });
  EXPECT_EQ(error.rfind("line 1: \"mode=11\" not met within 30 frames; the state: {\"mode\": 2", 0), 0u) << error;
}

}  // namespace
}  // namespace tessel::test
