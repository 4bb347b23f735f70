// Scenario player core: the state machine's waits and clicks, input queueing, the reader's ends.
#include "player_fixture.h"
#include "scenario/windows/message_windows.h"

namespace tessel::test {
namespace {

class CoreTest : public PlayerTest {};

TEST_F(CoreTest, TextPageWaitClickThenEnd) {
  AddFile("Main", Join({Record("text", {{"text", "Hello"}}), Record("lineend"), Record("end")}));
  Open();
  ASSERT_TRUE(Start("Main"));
  player->SetTextSpeed(0);
  Frame();  // the text record ends the frame
  EXPECT_EQ(player->State(), kStateRevealing);
  Frame();  // instant text is revealed whole, then the line end waits
  EXPECT_EQ(player->State(), kStatePageWait);
  EXPECT_EQ(player->Windows().ShownText(), "Hello");
  Frames(3);
  EXPECT_EQ(player->State(), kStatePageWait);
  Click();
  Frame();
  EXPECT_EQ(player->State(), kStateEnded);
  EXPECT_EQ(player->Windows().ShownText(), "");
  EXPECT_EQ(end_calls, 0);
  Frame();  // the ended state reports to the owner and pauses
  EXPECT_EQ(end_calls, 1);
  EXPECT_TRUE(player->Paused());
}

}  // namespace
}  // namespace tessel::test
