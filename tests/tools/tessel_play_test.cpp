// tessel-play: a scenario run headless from a script of input, with state dumps and screenshots;
// the same run twice gives the same files; errors name the script line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "formats/archive.h"
#include "formats/dib_unit.h"
#include "formats/picture_writer.h"
#include "support/run_command.h"
#include "toolkit/cli.h"
#include "toolkit/png_io.h"
#include "toolkit/scenario_compiler.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

using RunResult = test::CommandResult;

// Quotes the tool path, appends `args` as they are, and merges stderr into the output.
RunResult RunPlay(const std::string& args) {
  const std::string command = "'" + std::string(TESSEL_TOOLS_DIR) + "/tessel-play' " + args + " 2>&1";
  return test::RunCommand(command);
}

using test::ReadText;

class TesselPlay : public testing::Test {
 protected:
  // The folder name joins the process id and the current test's name, so each test gets its own
  // data, scripts and outputs. The destructor removes the folder.
  TesselPlay() {
    dir_ = fs::temp_directory_path() / ("tessel_play_tool_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  ~TesselPlay() override { fs::remove_all(dir_); }

  // Compiles the sources into DIR/tessel.scb; DIR/tessel.arc holds the dialogue window's frame
  // picture, so that its text waits for the reader at each page end.
  void MakeData(const std::vector<scc::SourceFile>& sources) {
    // Compiles with no options. A failed ASSERT here only returns from this helper, and the test
    // goes on with whatever files exist.
    scc::CompileOutput out = scc::Compile(sources, {});
    ASSERT_TRUE(out.ok);
    ASSERT_TRUE(tools::WriteWholeFile((dir_ / "tessel.scb").string(), scc::BuildArchive(out)));
    TDIBUnit frame;
    // The frame is a blank 800x175 24-bit picture, stored under DATA\MainWin.bmp in BM encoding.
    frame.CreateBlank(800, 175, 24);
    const std::vector<uint8_t> arc = WriteArchive({{"DATA\\MainWin.bmp", EncodePicture(frame, PictureFormat::BM)}});
    ASSERT_TRUE(tools::WriteWholeFile((dir_ / "tessel.arc").string(), arc));
  }
  // Writes the script and returns its path. The stream closes at the end of the statement, before
  // the tool is run.
  std::string Script(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << text;
    return path.string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Main sets flag 3 and register 5 to 7, shows page 1, and calls Sub at *here. Sub's `@reg #6 = 1`
// sits before that label, so it never runs. Register 5 goes from 7 to 8 there, and Sub's return
// leads to Main's second page.
const scc::SourceFile kMain = {"Main.tss",
                               "@flag set #3\n@reg #5 = 7\n#1 最初のページ\n\n@call \"@Sub:here\"\n#2 戻った\n", ""};
const scc::SourceFile kSub = {"Sub.tss", "@reg #6 = 1\n*here\n@reg #5 += 1\n#3 サブ\n@return\n", ""};

// At four frames a character, the six characters of the first page take 24 frames. By frame 40 it
// waits in Main. The click at 41 leads into Sub, which dump b sees at 80 with Main on the call
// stack. Enter at 81 returns to Main's page by 130.
TEST_F(TesselPlay, StateDumpsFollowTheScriptedClicks) {
  MakeData({kMain, kSub});
  // Text speed 3: a character every four frames.
  const std::string script =
      Script("s.txt", "40 state " + Path("a.json") + "\n41 click left 400 300\n" + "80 state " + Path("b.json") +
                          "\n81 key Enter\n" + "130 state " + Path("c.json") + "\n");
  RunResult r = RunPlay("'" + dir_.string() + "' Main '" + script + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string a = ReadText(Path("a.json"));
  EXPECT_NE(a.find("\"state\": 12"), std::string::npos) << a;
  EXPECT_NE(a.find("\"file\": \"Main\""), std::string::npos) << a;
  // The exact substring fixes both the order of these four fields and that all of them are false.
  EXPECT_NE(a.find("\"paused\": false, \"backlog\": false, \"skip\": false, \"auto\": false"), std::string::npos) << a;
  EXPECT_NE(a.find("\"flags\": {\"3\": 1}"), std::string::npos) << a;
  // The object must hold only register 5. Register 6 is absent because the call skipped its line.
  EXPECT_NE(a.find("\"registers\": {\"5\": 7}"), std::string::npos) << a;
  EXPECT_NE(a.find("\"text\": \"最初のページ\""), std::string::npos) << a;
  const std::string b = ReadText(Path("b.json"));
  EXPECT_NE(b.find("\"file\": \"Sub\""), std::string::npos) << b;
  EXPECT_NE(b.find("\"calls\": [{\"file\": \"Main\""), std::string::npos) << b;
  EXPECT_NE(b.find("\"registers\": {\"5\": 8}"), std::string::npos) << b;
  const std::string c = ReadText(Path("c.json"));
  EXPECT_NE(c.find("\"file\": \"Main\""), std::string::npos) << c;
  EXPECT_NE(c.find("\"text\": \"戻った\""), std::string::npos) << c;
}

TEST_F(TesselPlay, SameRunTwiceGivesTheSameFiles) {
  MakeData({kMain, kSub});
  // Each run gets its own script file and outputs, so the second run cannot read the first one's
  // files.
  auto run = [&](const std::string& tag) {
    const std::string script =
        Script("s" + tag + ".txt", "5 keydown Ctrl\n20 keyup Ctrl\n30 shot " + Path("shot" + tag + ".png") +
                                       "\n30 state " + Path("state" + tag + ".json") + "\n");
    RunResult r = RunPlay("'" + dir_.string() + "' Main '" + script + "'");
    EXPECT_EQ(r.status, 0) << r.output;
  };
  run("1");
  run("2");
  EXPECT_EQ(ReadText(Path("state1.json")), ReadText(Path("state2.json")));
  EXPECT_EQ(ReadText(Path("shot1.png")), ReadText(Path("shot2.png")));
  auto image = tools::ReadPng(Path("shot1.png"));
  ASSERT_TRUE(image);
  // The screenshot keeps the game's full 800x600 screen.
  EXPECT_EQ(image->Width, 800);
  EXPECT_EQ(image->Height, 600);
}

TEST_F(TesselPlay, QuitEndsTheRun) {
  MakeData({kMain, kSub});
  // Quit at frame 3 ends the run with status 0 before frame 50, so late.json is never written.
  const std::string script = Script("s.txt", "3 quit\n50 state " + Path("late.json") + "\n");
  RunResult r = RunPlay("'" + dir_.string() + "' Main '" + script + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(fs::exists(Path("late.json")));
}

TEST_F(TesselPlay, ErrorsNameTheScriptLineOrTheMissingFile) {
  MakeData({kMain, kSub});
  RunResult bad =
      RunPlay("'" + dir_.string() + "' Main '" + Script("bad.txt", "1 click left 1 1\n2 hover 3 4\n") + "'");
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.output.find("line 2: unknown event \"hover\""), std::string::npos) << bad.output;
  // An unknown scenario, a missing data folder and --help are each checked for their exit code and
  // their message.
  RunResult missing = RunPlay("'" + dir_.string() + "' Nope '" + Script("ok.txt", "1 quit\n") + "'");
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.output.find("Nope"), std::string::npos) << missing.output;
  RunResult no_data = RunPlay("'" + Path("nowhere") + "' Main '" + Script("ok2.txt", "1 quit\n") + "'");
  EXPECT_NE(no_data.status, 0);
  EXPECT_NE(no_data.output.find("tessel.scb"), std::string::npos) << no_data.output;
  RunResult help = RunPlay("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: tessel-play DATA_DIR SCENARIO SCRIPT"), std::string::npos);
}

}  // namespace
}  // namespace tessel
