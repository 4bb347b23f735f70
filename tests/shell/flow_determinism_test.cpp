// The same run twice gives the same pictures: the title, the name dialog, the story's pages, the
// system menu, a dialog and the title again, presented frame for frame alike.
#include <gtest/gtest.h>

#include <vector>

#include "flow_steps.h"
#include "scenario/core/scn_play.h"

namespace tessel::test {
namespace {

using Shots = std::vector<std::vector<uint8_t>>;

// One run through the flow, with the presented window kept at each stop.
Shots RunOnce() {
  Shots shots;
  ShellFixture shell;
  auto shoot = [&] { shots.push_back(PresentedBytes(shell)); };
  if (!StartAtTitle(shell)) return shots;
  shell.RunFrames(5);
  shoot();
  ClickAt(shell, at::kTitleStart);
  shoot();
  EnterName(shell, "星野", "ユイ");
  if (!RunToPageWait(shell)) return shots;
  shoot();
  for (int page = 0; page < 3; ++page) {
    ClickAt(shell, at::kScene);
    if (!RunToPageWait(shell)) return shots;
    shoot();
  }
  ClickAt(shell, at::kWinSystem);
  shoot();
  ClickAt(shell, at::kSysTitle);
  shoot();
  ClickAt(shell, at::kYes);
  shell.RunFrames(5);
  shoot();
  return shots;
}

TEST(Flow, ASecondIdenticalRunPresentsTheSamePictures) {
  const Shots first = RunOnce();
  const Shots second = RunOnce();
  ASSERT_EQ(first.size(), 9u);
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i] == second[i]) << "picture " << i;
  // The stops show different things: the run did move on.
  for (size_t i = 1; i < first.size(); ++i) EXPECT_FALSE(first[i] == first[i - 1]) << "picture " << i;
}

}  // namespace
}  // namespace tessel::test
