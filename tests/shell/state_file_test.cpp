// The program's opt-in state file and frame log, on the sample game in the shell fixture: the state
// file is rewritten only when the story, the mode or the display moves on; the frame log has a line
// a frame with its start and work.
#include "shell/state_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "shell/frame_log.h"
#include "shell/game_flow.h"
#include "shell_fixture.h"

namespace tessel::test {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(StateFile, IsRewrittenOnlyWhenTheStoryMovesOn) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(2));
  const std::filesystem::path path = shell.folder.path() / "state.json";
  StateFileWriter writer(path, "\"present\": \"test\"");
  auto frame = [&] {
    shell.Frame();
    writer.AfterFrame(*shell.form);
  };
  for (int i = 0; i < 600 && shell.form->Player().State() != kStatePageWait; ++i) frame();
  ASSERT_EQ(shell.form->Player().State(), kStatePageWait);
  const std::string page = ReadAll(path);
  EXPECT_EQ(page.rfind("{\"present\": \"test\", \"mode\": ", 0), 0u) << page;
  EXPECT_NE(page.find("\"state\": 12,"), std::string::npos) << page;
  EXPECT_NE(page.find("\"position\": " + std::to_string(shell.form->Player().Position()) + ","), std::string::npos)
      << page;

  // The page waits: frames pass (the page cursor blinks) and the file stays as it was.
  std::filesystem::remove(path);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_FALSE(std::filesystem::exists(path));

  // The backlog opens over the waiting page and closes again: the state stays 12, and the file
  // tells each, as a script waits for them.
  for (const bool open : {true, false}) {
    shell.Key(open ? platform::vk::kPageUp : platform::vk::kEscape);
    writer.AfterFrame(*shell.form);
    ASSERT_EQ(shell.form->Player().BacklogOpen(), open);
    EXPECT_NE(ReadAll(path).find(open ? "\"backlog\": true" : "\"backlog\": false"), std::string::npos);
    EXPECT_NE(ReadAll(path).find("\"state\": 12,"), std::string::npos);
  }

  // A click moves the story on: the file tells the new state.
  shell.Click(400, 300);
  writer.AfterFrame(*shell.form);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(ReadAll(path).find("\"state\": 12,"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".new"));
}

// A script that types into the name dialog waits for what it typed: the dump names the dialog and
// the edits' texts, and is written anew when a character arrives.
TEST(StateFile, TellsTheOpenNameDialogAndWhatIsTyped) {
  ShellFixture shell;
  ASSERT_TRUE(shell.Start(StartOptions{}));
  shell.form->FormShow();
  shell.RunFrames(2);
  const std::filesystem::path path = shell.folder.path() / "state.json";
  StateFileWriter writer(path, "");
  auto frame = [&] {
    shell.Frame();
    writer.AfterFrame(*shell.form);
  };
  frame();
  EXPECT_NE(ReadAll(path).find("\"dialog\": \"\","), std::string::npos) << ReadAll(path);

  shell.form->Flow().StartNewGame();
  frame();
  EXPECT_NE(ReadAll(path).find("\"dialog\": \"name\", \"names\": [\"Ost\", \"Ria\"],"), std::string::npos)
      << ReadAll(path);

  std::filesystem::remove(path);
  platform::InputEvent typed;
  typed.kind = platform::InputEventKind::kText;
  typed.text = "ゆい";
  shell.Send(typed);
  frame();
  EXPECT_NE(ReadAll(path).find("\"names\": [\"Ostゆい\", \"Ria\"],"), std::string::npos) << ReadAll(path);
}

TEST(FrameLog, WritesEachFramesStartAndWork) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(2));
  const std::filesystem::path path = shell.folder.path() / "frames.log";
  std::vector<uint32_t> starts;
  {
    FrameLog log(path);
    ASSERT_TRUE(log.Open());
    for (int i = 0; i < 3; ++i) {
      shell.Frame();
      starts.push_back(shell.form->FrameStartMs());
      shell.clock.Advance(5);  // the frame's work, on the fake clock
      log.AfterFrame(*shell.form, shell.clock.NowMs());
    }
  }
  std::ifstream in(path);
  for (uint32_t start : starts) {
    uint32_t logged = 0, work = 0;
    ASSERT_TRUE(in >> logged >> work);
    EXPECT_EQ(logged, start);
    EXPECT_EQ(work, 5u);
  }
  EXPECT_FALSE(in >> starts[0]);
}

}  // namespace
}  // namespace tessel::test
