// The sample game's picture scene (scenario Pictures.tss): everything it names is in the built
// archives (pictures, animation overlays, picture-set parts, the frame animation), it uses every
// screen and window effect, and the game, clicked through, plays it and comes back to the story
// without a message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "formats/animation.h"
#include "formats/archive.h"
#include "formats/dib_unit.h"
#include "formats/frame_animation.h"
#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

const std::string kDataDir = std::string(TESSEL_BINARY_DIR) + "/game/data/";
const fs::path kScene = fs::path(TESSEL_SOURCE_DIR) / "game" / "scenario" / "Pictures.tss";

std::string Cp932(const std::string& utf8) { return *Utf8ToCp932(utf8); }

// The arguments of the scene's commands "@WORD ARGS", one a line (comments left out).
std::vector<std::string> Commands(const std::string& source, const std::string& word) {
  std::vector<std::string> out;
  const std::regex command("^@" + word + " +([^;\\n]*?) *(;.*)?$", std::regex::multiline);
  for (auto it = std::sregex_iterator(source.begin(), source.end(), command); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1].str());
  }
  return out;
}

// The quoted strings and bare words of a command's arguments.
std::vector<std::string> Arguments(const std::string& args) {
  std::vector<std::string> out;
  const std::regex token("\"([^\"]*)\"|([^ \"]+)");
  for (auto it = std::sregex_iterator(args.begin(), args.end(), token); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  }
  return out;
}

class PictureScene : public testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(kScene);
    std::stringstream text;
    text << in.rdbuf();
    source_ = text.str();
    ASSERT_FALSE(source_.empty());
    ASSERT_TRUE(resources_.OpenArchive(kDataDir + "tessel.arc"));
    ASSERT_TRUE(pictures_.OpenArchive(kDataDir + "tessel.BMX"));
  }

  std::set<int> Numbers(const std::string& word) {
    std::set<int> out;
    for (const std::string& args : Commands(source_, word)) out.insert(std::stoi(args));
    return out;
  }

  std::string source_;
  TArcLoad resources_;
  TArcLoad pictures_;
};

TEST_F(PictureScene, UsesEveryScreenEffectAndEveryWindowEffect) {
  const std::set<int> shown = Numbers("show");
  for (int effect :
       {5, 7, 11, 13, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 29, 38, 40, 41, 42, 43, 60, 61, 62, 63}) {
    EXPECT_TRUE(shown.count(effect)) << effect;
  }
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int e) { return e > 63; })) << "an effect outside the table";
  const std::set<int> window = Numbers("wineffect");
  for (int effect = 0; effect <= 6; ++effect) EXPECT_TRUE(window.count(effect)) << effect;
}

TEST_F(PictureScene, PicturesDecodeAndTheScrolledOneIsWiderThanTheScreen) {
  bool wider = false;
  for (const std::string& line : Commands(source_, "picture")) {
    const std::vector<std::string> args = Arguments(line);
    ASSERT_GE(args.size(), 2u) << line;
    if (args[1].empty()) continue;
    ASSERT_TRUE(pictures_.OpenEntry(Cp932(args[1]), false)) << args[1];
    TDIBUnit unit;
    unit.LoadPicture(pictures_.Handle, pictures_.EntrySize, false);
    pictures_.CloseEntry();
    ASSERT_TRUE(unit.HasImage) << args[1];
    if (args[0] == "0") wider |= unit.Width > 800;
    // Event pictures leave the background around them visible.
    if (args[0] != "0" && args[0] != "10") {
      EXPECT_LT(unit.Width * unit.Height, 800 * 600) << args[1];
    }
  }
  EXPECT_TRUE(wider);
  ASSERT_FALSE(Commands(source_, "scroll").empty());
}

TEST_F(PictureScene, OverlaysNameWhatTheirFilesHold) {
  TDIBBox box;
  box.CreateScreen(800, 600);
  TDIBUnit background;
  background.CreateBlank(800, 600, 24);
  box.AnimBackground = &background;
  std::set<std::string> modes;
  for (const std::string word : {"overlay", "overlay\\.remove"}) {
    for (const std::string& line : Commands(source_, word)) {
      const std::vector<std::string> args = Arguments(line);
      ASSERT_GE(args.size(), 2u) << line;
      const std::string& kind = args[0];
      const std::string file = args[1].substr(0, args[1].find('.'));
      const std::string name = Cp932(args[1].substr(args[1].find('.') + 1));
      if (word == "overlay") modes.insert(kind + " " + (args.size() > 2 ? args[2] : "normal"));
      if (kind == "part") {
        // The scene loads the set first; overlays name it by its file name without the folder.
        std::string entry;
        for (const std::string& loaded : Commands(source_, "set\\.load")) {
          const std::string path = Arguments(loaded)[0];
          if (path.substr(path.rfind('\\') + 1) == file + ".mbf") entry = path;
        }
        ASSERT_FALSE(entry.empty()) << file;
        ASSERT_TRUE(resources_.OpenEntry(Cp932(entry), false)) << entry;
        TMBF set;
        ASSERT_TRUE(set.Load(resources_.ArchivePath, resources_.Handle, resources_.EntrySize));
        resources_.ReleaseEntry();  // the set closed the handle
        EXPECT_NE(set.FindPart(name), nullptr) << args[1];
        continue;
      }
      TBal* bal = box.FindBalloon(file);
      if (!bal) {
        ASSERT_TRUE(resources_.OpenEntry("PAnm\\" + file + ".bal", false)) << file;
        bal = box.LoadBalloon(resources_.Handle, resources_.EntrySize, file);
        resources_.ReleaseEntry();  // LoadBalloon closed the handle
      }
      ASSERT_NE(bal, nullptr) << file;
      if (kind == "still") {
        EXPECT_GE(bal->FindPattern(name), 0) << args[1];
        continue;
      }
      const int sequence = bal->FindSequence(name);
      ASSERT_GE(sequence, 0) << args[1];
      if (args.size() > 2 && args[2] == "wait") {
        // The scene waits for this one: it must come to its end.
        SOANM anim;
        anim.SetBal(bal);
        anim.Sequence = sequence;
        box.ResetAnimation(&anim);
        int frames = 0;
        while (box.StepAnimation(&anim) && frames < 300) ++frames;
        EXPECT_LT(frames, 300) << args[1];
        box.EraseAnimation(&anim);
        anim.SetBal(nullptr);
      }
    }
  }
  EXPECT_EQ(modes, (std::set<std::string>{"anim normal", "anim stopped", "anim wait", "still normal", "part normal",
                                          "part reveal"}));
}

TEST_F(PictureScene, FrameAnimationPlaysOnceThroughSeveralFrames) {
  const auto commands = Commands(source_, "frameanim");
  ASSERT_EQ(commands.size(), 1u);
  const std::vector<std::string> args = Arguments(commands[0]);
  ASSERT_EQ(args.size(), 1u) << "played once, without the loop flag";
  ASSERT_TRUE(resources_.OpenEntry(Cp932(args[0]), false)) << args[0];
  std::vector<uint8_t> bytes(resources_.EntrySize);
  ASSERT_EQ(resources_.Read(bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
  resources_.CloseEntry();
  std::string error;
  auto animation = ReadFrameAnimation(bytes, &error);
  ASSERT_TRUE(animation) << error;
  EXPECT_GT(animation->frames.size(), 1u);
}

// Clicks through the story from its start and dumps the state every second; the scene is entered
// by a call from the first story and left for the scene after it (the morning in "Common").
TEST(PictureSceneRun, ClickedThroughItReturnsToTheStoryWithoutAMessage) {
  test::TempFolder folder;
  constexpr int kLastFrame = 7200;
  std::string script;
  for (int frame = 15; frame <= kLastFrame; frame += 15) {
    script += std::to_string(frame) + " click left 400 300\n";
    if (frame % 30 == 0) {
      script += std::to_string(frame) + " state " + (folder.path() / ("s" + std::to_string(frame))).string() + "\n";
    }
  }
  const fs::path script_path = folder.Write("script.txt", script);
  const test::CommandResult r =
      test::RunCommand("'" + std::string(TESSEL_TOOLS_DIR) + "/tessel-headless' --scenario NewGame --data '" +
                       kDataDir + "' --saves '" + (folder.path() / "saves").string() + "' --config '" +
                       (folder.path() / "config").string() + "' '" + script_path.string() + "' 2>&1");
  ASSERT_EQ(r.status, 0) << r.output;
  // No message box: no missing picture ("存在しないＣＧ:"), animation or archive entry.
  EXPECT_EQ(r.output, "");

  std::vector<std::string> files;  // the running scenario file of each dump
  for (int frame = 30; frame <= kLastFrame; frame += 30) {
    const std::string state = test::ReadText(folder.path() / ("s" + std::to_string(frame)));
    const std::string key = "\"file\": \"";
    const size_t at = state.find(key);
    ASSERT_NE(at, std::string::npos) << state;
    files.push_back(state.substr(at + key.size(), state.find('"', at + key.size()) - at - key.size()));
  }
  const auto entered = std::find(files.begin(), files.end(), "Pictures");
  ASSERT_NE(entered, files.end());
  const auto left = std::find_if(entered, files.end(), [](const std::string& f) { return f != "Pictures"; });
  ASSERT_NE(left, files.end()) << "still in the picture scene after " << kLastFrame << " frames";
  EXPECT_EQ(*left, "Common");
}

}  // namespace
}  // namespace tessel
