// tessel-headless with voices waited for: in auto mode the page wait lasts until the voice ends, and
// a headless run counts the voice's length on its fake clock, so the same script gives the same
// states and screens on every run, however fast or loaded the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

TEST(TesselHeadlessVoices, AutoModeWithVoicesRepeatsExactly) {
  test::TempFolder folder;
  auto path = [&](const std::string& name) { return (folder.path() / name).string(); };
  auto run = [&](const std::string& tag) {
    // Auto mode from the start of the scene of voices; by frame 400 (13 s of game time) the voices of
    // its first lines have been waited for on the game's clock.
    const fs::path script =
        folder.Write("script" + tag + ".txt", "5 key A\n400 state " + path("state" + tag + ".json") + "\n400 shot " +
                                                  path("shot" + tag + ".png") + "\n");
    const std::string command = "'" + std::string(TESSEL_TOOLS_DIR) + "/tessel-headless' --scenario Sounds --data '" +
                                (fs::path(TESSEL_BINARY_DIR) / "game" / "data").string() + "' --saves '" +
                                path("saves" + tag) + "' --config '" + path("config") + "' '" + script.string() +
                                "' 2>&1";
    const test::CommandResult r = test::RunCommand(command);
    EXPECT_EQ(r.status, 0) << r.output;
  };
  run("1");
  run("2");
  const std::string state = test::ReadText(path("state1.json"));
  EXPECT_NE(state.find("\"auto\": true"), std::string::npos) << state;
  // The reader has gone on past the first voiced message (200) in game time, not held by the voice
  // still sounding in real time.
  EXPECT_NE(state.find("\"message\": 203"), std::string::npos) << state;
  EXPECT_EQ(state, test::ReadText(path("state2.json")));
  EXPECT_FALSE(test::ReadText(path("shot1.png")).empty());
  EXPECT_EQ(test::ReadText(path("shot1.png")), test::ReadText(path("shot2.png")));
}

}  // namespace
}  // namespace tessel
