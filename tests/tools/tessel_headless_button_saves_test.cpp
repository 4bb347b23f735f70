// tessel-headless: a game saved while the sample game's button scene waits for a choice loads into
// a run that was elsewhere; with the same pointer moves and clicks after the load, the loaded run's
// screenshots equal the saved run's, through the buttons' focused looks to the chosen branch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// The story is passed by a click every 12 frames from frame 60 on, just below the button scene's
// buttons; the pointer moves onto the spot (alternately one pixel left and right of it) six frames
// before each click, so that the first choice's upper panel is focused when it is clicked.
constexpr int kFirstClick = 60;
constexpr int kClickEvery = 12;
// The button scene's first selection is shown from about frame 1890 on.
constexpr int kSaveFrame = 1950;

struct Step {
  int after;  // frames after the save
  std::string event;
};

// The same in both runs after the save: the lamp hovered (it glows), the glass card and the seal
// focused, then the seal clicked.
const std::vector<Step> kAfterSave = {
    {10, "move 400 115"},
    {30, "move 150 115"},
    {40, "move 640 115"},
    {50, "click left 640 115"},
};
const std::vector<int> kShots = {3, 12, 20, 32, 42, 52, 70};

class HeadlessButtonSave : public testing::Test {
 protected:
  // Runs the sample game with `events` (frame-ordered lines); true on a normal end.
  bool Run(const std::string& tag, const std::string& events) {
    const test::CommandResult r = test::RunTool(
        "tessel-headless", {"--scenario", "NewGame", "--seed", "5", "--data",
                            (fs::path(TESSEL_BINARY_DIR) / "game" / "data").string(), "--saves", Path("saves" + tag),
                            "--config", Path("config"), folder_.Write("script" + tag + ".txt", events).string()});
    EXPECT_EQ(r.status, 0) << r.output;
    return r.status == 0;
  }
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  // The saving run ("a") plays up to the save; the loading run ("b") stops clicking early in the
  // story and loads at the same frame; the press after the load is dropped, as after every restore.
  std::string Script(const std::string& tag, const std::string& at_save) {
    const bool loading = tag == "b";
    std::string events;
    const int last = kSaveFrame + kShots.back();
    for (int frame = 0; frame <= last; ++frame) {
      const std::string f = std::to_string(frame) + " ";
      const bool story = frame < kSaveFrame && (!loading || frame < 100);
      if (story && frame >= kFirstClick && (frame - kFirstClick) % kClickEvery == kClickEvery / 2)
        events += f + "move " + std::to_string(frame / kClickEvery % 2 == 0 ? 399 : 401) + " 211\n";
      if (story && frame >= kFirstClick && (frame - kFirstClick) % kClickEvery == 0)
        events += f + "click left 400 210\n";
      if (frame == kSaveFrame) {
        events += f + "state " + Path(tag + "-saved.json") + "\n";
        events += f + at_save + "\n";
      }
      if (loading && frame == kSaveFrame + 1) events += f + "click left 600 500\n";
      for (const Step& step : kAfterSave)
        if (frame == kSaveFrame + step.after) events += f + step.event + "\n";
      for (int shot : kShots) {
        if (frame != kSaveFrame + shot) continue;
        events += f + "shot " + Path(tag + std::to_string(shot) + ".png") + "\n";
        events += f + "state " + Path(tag + std::to_string(shot) + ".json") + "\n";
      }
    }
    return events;
  }
  test::TempFolder folder_;
};

TEST_F(HeadlessButtonSave, ALoadedChoiceGoesOnAsTheSavedOne) {
  const std::string save = Path("buttons.sav");
  ASSERT_TRUE(Run("a", Script("a", "save " + save)));
  // The save was made in the button scene's selection.
  const std::string saved = test::ReadText(Path("a-saved.json"));
  ASSERT_NE(saved.find("\"file\": \"Buttons\""), std::string::npos) << saved;
  ASSERT_NE(saved.find("\"state\": 10,"), std::string::npos) << saved;
  ASSERT_TRUE(Run("b", Script("b", "load " + save)));
  EXPECT_EQ(test::ReadText(Path("b-saved.json")).find("\"file\": \"Buttons\""), std::string::npos)
      << "the loading run was already in the scene";
  for (int shot : kShots) {
    SCOPED_TRACE(shot);
    const std::string loaded_state = test::ReadText(Path("b" + std::to_string(shot) + ".json"));
    EXPECT_NE(loaded_state.find("\"last_load\": \"restored\""), std::string::npos) << loaded_state;
    EXPECT_TRUE(test::ReadText(Path("a" + std::to_string(shot) + ".png")) ==
                test::ReadText(Path("b" + std::to_string(shot) + ".png")))
        << "the screens differ " << shot << " frames after the save";
  }
  // Both runs took the seal's branch and show its message.
  const std::string last = test::ReadText(Path("b" + std::to_string(kShots.back()) + ".json"));
  EXPECT_NE(last.find("\"message\": 404,"), std::string::npos) << last;
}

}  // namespace
}  // namespace tessel
