// tessel-headless: the whole sample game run from a script without a window; the same run with the
// same seed gives the same files; saves load back into the same game and damaged ones are refused;
// the wheel opens the backlog; a second copy and a failed start-up end with their exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/instance_lock.h"
#include "scenario/saves/save_image.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

using RunResult = test::CommandResult;

RunResult RunHeadless(const std::string& args) {
  const std::string command =
      "'" + std::string(TESSEL_TOOLS_DIR) + "/tessel-headless' --scenario NewGame " + args + " 2>&1";
  return test::RunCommand(command);
}

using test::ReadText;

class TesselHeadless : public testing::Test {
 protected:
  // The sample game's data, the saves and the configuration of one run.
  std::string Args(const std::string& tag, const std::string& script) {
    const fs::path path = folder_.Write("script" + tag + ".txt", script);
    return "--data '" + (fs::path(TESSEL_BINARY_DIR) / "game" / "data").string() + "' --saves '" +
           (folder_.path() / ("saves" + tag)).string() + "' --config '" + Config().string() + "' '" + path.string() +
           "'";
  }
  fs::path Config() const { return folder_.path() / "config"; }
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }

  test::TempFolder folder_;
};

TEST_F(TesselHeadless, TheSameScriptAndSeedGiveTheSameScreenshotsAndState) {
  auto run = [&](const std::string& tag) {
    const std::string script = "60 click left 400 300\n200 shot " + Path("shot" + tag + ".png") + "\n200 state " +
                               Path("state" + tag + ".json") + "\n";
    RunResult r = RunHeadless("--seed 5 " + Args(tag, script));
    EXPECT_EQ(r.status, 0) << r.output;
  };
  run("1");
  run("2");
  const std::string state = ReadText(Path("state1.json"));
  EXPECT_NE(state.find("\"mode\": 4"), std::string::npos) << state;
  EXPECT_NE(state.find("\"file\": \"NewGame\""), std::string::npos) << state;
  EXPECT_EQ(state, ReadText(Path("state2.json")));
  EXPECT_FALSE(ReadText(Path("shot1.png")).empty());
  EXPECT_EQ(ReadText(Path("shot1.png")), ReadText(Path("shot2.png")));
  // The end of the script closes the game, which writes the system file.
  EXPECT_EQ(fs::file_size(folder_.path() / "saves1" / "TSL_X.SAV"), 20992u);
}

TEST_F(TesselHeadless, ALoadedSaveGoesOnAsTheSavedGameAndADamagedOneIsRefused) {
  // Run 1 saves after the game has started and takes two clicks; run 2 is elsewhere in the game
  // when it loads that save, then gets the same clicks (its first press after the load is dropped).
  const std::string save = Path("game.sav");
  RunResult r = RunHeadless("--seed 5 " + Args("1", "60 click left 400 300\n200 save " + save +
                                                        "\n210 click left 400 300\n260 click left 400 300\n320 shot " +
                                                        Path("saved.png") + "\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  // The call records, then the list of the picture sets the scenario loaded.
  const std::string text = test::ReadText(save);
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  std::string error;
  const std::optional<SaveImage> image = ParseSaveImage(bytes, &error);
  ASSERT_TRUE(image) << error;
  ASSERT_FALSE(image->picture_sets.empty());  // the sample's name plates
  ASSERT_EQ(bytes.size(), SaveImageSize(image->calls.size()) + PictureSetListSize(image->picture_sets.size()));
  r = RunHeadless("--seed 5 " + Args("2", "60 click left 400 300\n150 load " + save +
                                              "\n155 click left 400 300\n160 click left 400 300\n210 click left 400 "
                                              "300\n270 shot " +
                                              Path("restored.png") + "\n270 state " + Path("restored.json") + "\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(ReadText(Path("restored.json")).find("\"last_load\": \"restored\""), std::string::npos);
  EXPECT_EQ(ReadText(Path("saved.png")), ReadText(Path("restored.png")));

  // A damaged save is refused; the game's screen and state are those of a run without the load.
  folder_.Write("bad.sav", "TSL0 cut short");
  auto script = [&](const std::string& load, const std::string& tag) {
    return "60 click left 400 300\n" + load + "200 click left 400 300\n260 shot " + Path(tag + ".png") +
           "\n260 state " + Path(tag + ".json") + "\n";
  };
  r = RunHeadless("--seed 5 " + Args("3", script("", "plain")));
  ASSERT_EQ(r.status, 0) << r.output;
  r = RunHeadless("--seed 5 " + Args("4", script("150 load " + Path("bad.sav") + "\n", "refused")));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("refused"), std::string::npos) << r.output;
  const std::string refused = ReadText(Path("refused.json"));
  EXPECT_NE(refused.find("\"last_load\": \"refused: the file is cut short\""), std::string::npos) << refused;
  EXPECT_EQ(ReadText(Path("plain.png")), ReadText(Path("refused.png")));
}

TEST_F(TesselHeadless, TheWheelOpensTheBacklogAndARightClickClosesIt) {
  const std::string script = "60 click left 400 300\n100 shot " + Path("before.png") + "\n110 wheel up\n120 shot " +
                             Path("open.png") + "\n120 state " + Path("open.json") +
                             "\n130 click right 400 300\n140 state " + Path("closed.json") + "\n";
  RunResult r = RunHeadless(Args("", script));
  ASSERT_EQ(r.status, 0) << r.output;
  // The view pauses the story while it is open.
  const std::string open = ReadText(Path("open.json"));
  EXPECT_NE(open.find("\"paused\": true, \"backlog\": true"), std::string::npos) << open;
  const std::string closed = ReadText(Path("closed.json"));
  EXPECT_NE(closed.find("\"paused\": false, \"backlog\": false"), std::string::npos) << closed;
  EXPECT_NE(ReadText(Path("before.png")), ReadText(Path("open.png")));
}

TEST_F(TesselHeadless, ASecondCopyEndsAtOnceWithCodeOne) {
  platform::InstanceLock first(Config(), "tessel.lock");
  ASSERT_EQ(first.Acquire(), platform::LockResult::kAcquired);
  RunResult r = RunHeadless(Args("1", "10 shot " + Path("never.png") + "\n"));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(r.output, "");
  EXPECT_FALSE(fs::exists(Path("never.png")));
}

TEST_F(TesselHeadless, WithoutSavesARunKeepsOffThePlayersSaveFolderAndLeavesNothingBehind) {
  // The player's settings name their own save folder; the run is told no --saves.
  const fs::path player_saves = folder_.path() / "player saves";
  folder_.Write("config/brindle/Install.ini", "[tessel.exe]\nSAVE_FOLDER=" + player_saves.string() + "\n");
  const fs::path temp = folder_.path() / "tmp";
  fs::create_directories(temp);
  const fs::path script = folder_.Write("s.txt", "30 quit\n");
  RunResult r =
      test::RunCommand("TMPDIR='" + temp.string() + "' '" + std::string(TESSEL_TOOLS_DIR) +
                       "/tessel-headless' --data '" + (fs::path(TESSEL_BINARY_DIR) / "game" / "data").string() +
                       "' --config '" + Config().string() + "' '" + script.string() + "' 2>&1");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(fs::exists(player_saves / "TSL_X.SAV"));
  EXPECT_TRUE(fs::is_empty(temp));  // its own save folder is gone
  EXPECT_NE(RunHeadless("--help").output.find("temporary folder"), std::string::npos);
}

TEST_F(TesselHeadless, StartUpFailuresShowTheirMessageAndEndWithCodeThree) {
  const fs::path script = folder_.Write("s.txt", "1 quit\n");
  RunResult no_data =
      RunHeadless("--data '" + Path("nowhere") + "' --config '" + Config().string() + "' '" + script.string() + "'");
  EXPECT_EQ(no_data.status, 3) << no_data.output;
  EXPECT_NE(no_data.output.find("ゲームの実行に必要なファイルが不足しています。"), std::string::npos) << no_data.output;
  RunResult small = RunHeadless("--desktop 640x480 " + Args("2", "1 quit\n"));
  EXPECT_EQ(small.status, 3) << small.output;
  EXPECT_NE(small.output.find("画面モードが800x600ドット以上でないと起動できません"), std::string::npos)
      << small.output;
  RunResult bad = RunHeadless(Args("3", "1 hover 3 4\n"));
  EXPECT_EQ(bad.status, 4);
  EXPECT_NE(bad.output.find("line 1: unknown event \"hover\""), std::string::npos) << bad.output;
  RunResult help = RunHeadless("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: tessel-headless"), std::string::npos);
}

}  // namespace
}  // namespace tessel
