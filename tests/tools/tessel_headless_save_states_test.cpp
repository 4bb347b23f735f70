// tessel-headless: saves of the sample game's picture tour made mid-transition, mid window effect,
// mid-scroll, after a scroll and during a frame animation load into a run that was elsewhere; with
// the same clicks after the load, the loaded run's screenshots equal the saved run's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// The tour is passed by a click every 12 frames from frame 60 on.
constexpr int kFirstClick = 60;
constexpr int kClickEvery = 12;
constexpr int kLastFrame = 1800;

struct TourCase {
  const char* name;
  int save_frame;  // in the state named (found by running the tour with the same clicks)
  std::vector<int> shots;
  bool same_screens;  // false: a frame animation, which a load cannot resume
};

void PrintTo(const TourCase& c, std::ostream* os) { *os << c.name; }

class HeadlessSaveStates : public testing::TestWithParam<TourCase> {
 protected:
  // Runs the sample game with `events` (frame-ordered lines); true on a normal end.
  bool Run(const std::string& tag, const std::string& events) {
    const fs::path script = folder_.Write("script" + tag + ".txt", events);
    const std::string command = "'" + std::string(TESSEL_TOOLS_DIR) +
                                "/tessel-headless' --scenario NewGame --seed 5 --data '" +
                                (fs::path(TESSEL_BINARY_DIR) / "game" / "data").string() + "' --saves '" +
                                (folder_.path() / ("saves" + tag)).string() + "' --config '" +
                                (folder_.path() / "config").string() + "' '" + script.string() + "' 2>&1";
    const test::CommandResult r = test::RunCommand(command);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.status == 0;
  }
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  // The clicks, the save or load at `at`, and shots and states at the case's frames, in frame order.
  std::string Script(const TourCase& c, const std::string& tag, const std::string& at_save) {
    std::string events;
    for (int frame = 0; frame <= kLastFrame; ++frame) {
      const bool click = frame >= kFirstClick && (frame - kFirstClick) % kClickEvery == 0;
      // The loading run is elsewhere (early in the story) until its load; the press after the
      // load is dropped, as after every restore.
      const bool loading = tag == "b";
      if (click && (!loading || frame < 100 || frame > c.save_frame))
        events += std::to_string(frame) + " click left 400 300\n";
      if (frame == c.save_frame) events += std::to_string(frame) + " " + at_save + "\n";
      if (loading && frame == c.save_frame + 1) events += std::to_string(frame) + " click left 400 300\n";
      for (int shot : c.shots) {
        if (shot != frame) continue;
        events += std::to_string(frame) + " shot " + Path(tag + std::to_string(frame) + ".png") + "\n";
        events += std::to_string(frame) + " state " + Path(tag + std::to_string(frame) + ".json") + "\n";
      }
    }
    return events;
  }
  test::TempFolder folder_;
};

TEST_P(HeadlessSaveStates, LoadedRunGoesOnAsTheSavedRun) {
  const TourCase& c = GetParam();
  ASSERT_NE((c.save_frame + 1 - kFirstClick) % kClickEvery, 0) << "the dropped press must not be a tour click";
  const std::string save = Path("tour.sav");
  ASSERT_TRUE(Run("a", Script(c, "a", "save " + save)));
  ASSERT_TRUE(Run("b", Script(c, "b", "load " + save)));
  for (int shot : c.shots) {
    const std::string loaded_state = test::ReadText(Path("b" + std::to_string(shot) + ".json"));
    EXPECT_NE(loaded_state.find("\"last_load\": \"restored\""), std::string::npos) << loaded_state;
    if (c.same_screens) {
      EXPECT_EQ(test::ReadText(Path("a" + std::to_string(shot) + ".png")),
                test::ReadText(Path("b" + std::to_string(shot) + ".png")))
          << "frame " << shot;
    }
  }
  if (!c.same_screens) {
    // The loaded run has read on past the animation and waits on the same later page.
    const std::string last = std::to_string(c.shots.back());
    const std::string saved_state = test::ReadText(Path("a" + last + ".json"));
    const std::string loaded_state = test::ReadText(Path("b" + last + ".json"));
    const auto message = [](const std::string& s) { return s.substr(s.find("\"message\""), 16); };
    EXPECT_EQ(message(saved_state), message(loaded_state));
  }
}

INSTANTIATE_TEST_SUITE_P(Tour, HeadlessSaveStates,
                         testing::Values(TourCase{"MidTransition", 200, {201, 205, 230, 260, 300}, true},
                                         TourCase{"MidWindowEffect", 1196, {1197, 1200, 1230, 1260}, true},
                                         TourCase{"MidScroll", 1600, {1601, 1610, 1680, 1700, 1720}, true},
                                         TourCase{"AfterTheScroll", 1690, {1700, 1720, 1760}, true},
                                         TourCase{"InAFrameAnimation", 1510, {1511, 1580}, false}),
                         [](const testing::TestParamInfo<TourCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace tessel
