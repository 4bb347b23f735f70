// tessel-pic: PNG to picture records and back, options, and its error messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "formats/picture_writer.h"
#include "support/run_command.h"
#include "toolkit/cli.h"
#include "toolkit/png_io.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

using ToolResult = test::CommandResult;

ToolResult RunPic(const std::string& args) {
  const std::string command = std::string("'") + TESSEL_TOOLS_DIR + "/tessel-pic' " + args + " 2>&1";
  return test::RunCommand(command);
}

class PicTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named by process id and test name, so tests and concurrent runs never share
    // files; removing it first clears anything an earlier run with the same pid left behind.
    dir_ = fs::temp_directory_path() / ("tessel_pic_tool_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  // A 13 x 7 picture of few colours; `alpha` gives it varying transparency.
  tools::RgbaImage Sample(bool alpha, bool grey = false) const {
    tools::RgbaImage img;
    img.Width = 13;
    img.Height = 7;
    img.HasAlpha = alpha;
    // Four bytes per pixel, red, green, blue, alpha, row after row.
    img.Pixels.resize(13 * 7 * 4);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 13; ++x) {
        uint8_t* p = img.At(x, y);
        // Columns come in bands of three, so v depends on the band and the row: for x = 4, y = 2
        // it is 1 * 50 + 2 = 52. The largest value is 4 * 50 + 6 = 206, which fits a byte.
        const uint8_t v = static_cast<uint8_t>((x / 3) * 50 + y);
        p[0] = v;
        p[1] = grey ? v : static_cast<uint8_t>(255 - v);
        // With blue varying by column, every pixel gets its own colour (91 in all), few enough for
        // --bits 8. The grey form has only 5 bands times 7 rows, 35 levels.
        p[2] = grey ? v : static_cast<uint8_t>(x * 19);
        // Alpha rises by 20 per column, so column 0 is fully transparent and column 12 is 240;
        // such a picture can't be made 8-bit.
        p[3] = alpha ? static_cast<uint8_t>(x * 20) : 255;
      }
    }
    return img;
  }
  void WritePng(const std::string& name, const tools::RgbaImage& img) const {
    std::string error;
    // A failed ASSERT here only returns from this helper, and the test goes on with the failure
    // recorded.
    ASSERT_TRUE(tools::WritePng(P(name), img, &error)) << error;
  }
  // Compares the alpha flag and the whole byte buffer, so a decoded picture of another size fails
  // through a buffer of another length.
  void ExpectSamePixels(const std::string& name, const tools::RgbaImage& expect) const {
    auto back = tools::ReadPng(P(name));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->HasAlpha, expect.HasAlpha);
    EXPECT_EQ(back->Pixels, expect.Pixels);
  }

  fs::path dir_;
};

// Each case encodes, checks the one-line info summary, then decodes and expects the exact pixels
// back. Without --bc the type is BM, the position defaults to 0,0, and --bits 8 stays lossless
// because the sample has under 256 colours.
TEST_F(PicTool, RoundTripsInEveryDepthAndFormat) {
  struct Case {
    const char* options;
    bool alpha, grey;
    const char* info;
  } cases[] = {
      {"", false, false, "BM 13x7 24 bits pos 0,0"},
      {"--bc --pos -5,300", false, false, "BC 13x7 24 bits pos -5,300"},
      {"--bc", true, false, "BC 13x7 32 bits pos 0,0"},  // alpha chooses 32 bits
      {"--bits 8", false, false, "BM 13x7 8 bits pos 0,0"},
      {"--bits 8 --bc", false, true, "BC 13x7 8 bits pos 0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const auto img = Sample(c.alpha, c.grey);
    // The input PNG and the picture are rewritten on each pass, so a case can't read an earlier
    // case's files.
    WritePng("in.png", img);
    ASSERT_EQ(RunPic("encode " + P("in.png") + " " + P("pic") + " " + c.options).status, 0);
    const ToolResult info = RunPic("info " + P("pic"));
    EXPECT_EQ(info.output, std::string(c.info) + "\n");
    ASSERT_EQ(RunPic("decode " + P("pic") + " " + P("out.png")).status, 0);
    ExpectSamePixels("out.png", img);
  }
}

TEST_F(PicTool, GreyPictureKeepsGreyLevelsAsIndices) {
  WritePng("in.png", Sample(false, true));
  ASSERT_EQ(RunPic("encode " + P("in.png") + " " + P("mask") + " --bits 8").status, 0);
  auto bytes = tools::ReadWholeFile(P("mask"));
  ASSERT_TRUE(bytes);
  auto unit = LoadPictureFromBytes(*bytes);
  ASSERT_TRUE(unit->HasImage);
  // The index at (4, 2) must be the grey level itself, 1 * 50 + 2 = 52.
  EXPECT_EQ(*unit->PixelAt(4, 2), (4 / 3) * 50 + 2);
}

TEST_F(PicTool, ThirtyTwoBitsDropsNothingAndTwentyFourDropsAlpha) {
  const auto img = Sample(true);
  WritePng("in.png", img);
  ASSERT_EQ(RunPic("encode " + P("in.png") + " " + P("pic") + " --bits 24").status, 0);
  ASSERT_EQ(RunPic("decode " + P("pic") + " " + P("out.png")).status, 0);
  auto back = tools::ReadPng(P("out.png"));
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->HasAlpha);
  // Only alpha is dropped: red at (5, 3), 1 * 50 + 3 = 53, survives.
  EXPECT_EQ(back->At(5, 3)[0], img.At(5, 3)[0]);
}

// A 5-6-5 bitmap from ImageMagick decodes in its own colours: the same as ImageMagick's PNG of it.
TEST_F(PicTool, DecodesSixteenBitPicturesThroughTheirMasks) {
  // Skipped rather than failed where ImageMagick's convert can't be run.
  if (test::RunCommand("convert -version 2>&1").status != 0) GTEST_SKIP() << "ImageMagick's convert is missing";
  WritePng("in.png", Sample(false));
  ASSERT_EQ(test::RunCommand("convert '" + P("in.png") + "' -define bmp:subtype=RGB565 '" + P("565.bmp") + "'").status,
            0);
  // ImageMagick's own PNG of the 5-6-5 file is the reference, because 5-6-5 drops low bits and the
  // original sample would not match.
  ASSERT_EQ(test::RunCommand("convert '" + P("565.bmp") + "' -type truecolor '" + P("magick.png") + "'").status, 0);
  // info reads the bitmap ImageMagick wrote as well as the tool's own output.
  EXPECT_EQ(RunPic("info " + P("565.bmp")).output, "BM 13x7 16 bits pos 0,0\n");
  ASSERT_EQ(RunPic("decode " + P("565.bmp") + " " + P("out.png")).status, 0);
  auto magick = tools::ReadPng(P("magick.png"));
  ASSERT_TRUE(magick);
  ExpectSamePixels("out.png", *magick);
}

TEST_F(PicTool, ReportsErrors) {
  tools::RgbaImage many;
  many.Width = 300;
  many.Height = 1;
  many.Pixels.resize(300 * 4);
  for (int x = 0; x < 300; ++x) {
    uint8_t* p = many.At(x, 0);
    // Red holds the low byte of x and green the high byte, giving 300 distinct colours, more than
    // an 8-bit palette holds.
    p[0] = static_cast<uint8_t>(x);
    p[1] = static_cast<uint8_t>(x >> 8);
    p[2] = 7;
    p[3] = 255;
  }
  WritePng("many.png", many);
  WritePng("alpha.png", Sample(true));
  // Five bytes that begin with the BM tag but hold nothing more, for the decode refusal.
  ASSERT_TRUE(tools::WriteWholeFile(P("junk"), {'B', 'M', 1, 2, 3}));
  struct Case {
    std::string args, message;
  } cases[] = {
      {"encode " + P("many.png") + " " + P("o") + " --bits 8", "300 colours"},
      {"encode " + P("alpha.png") + " " + P("o") + " --bits 8", "transparent"},
      {"encode " + P("missing.png") + " " + P("o"), "cannot read PNG"},
      {"encode " + P("many.png") + " " + P("o") + " --bits 16", "--bits must be 8, 24 or 32"},
      {"encode " + P("many.png") + " " + P("o") + " --pos 3", "--pos must be X,Y"},
      {"encode " + P("many.png") + " " + P("o") + " --pos 1,40000", "--pos must be X,Y"},
      {"encode " + P("many.png") + " " + P("o") + " --bits 8 --pos 1,2", "24- or 32-bit"},
      {"encode " + P("many.png"), "encode needs"},
      {"decode " + P("junk") + " " + P("o.png"), "not a picture"},
      {"decode " + P("nothing") + " " + P("o.png"), "cannot open"},
      {"frobnicate", "unknown command"},
  };
  for (const Case& c : cases) {
    const ToolResult r = RunPic(c.args);
    // Every refusal must exit with 1 and begin its output with the tool's name.
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
    // rfind with position 0 matches only at the very start of the output.
    EXPECT_EQ(r.output.rfind("tessel-pic: ", 0), 0u) << r.output;
  }
  // Even when input reading has already succeeded, no refused encode leaves an output file behind.
  EXPECT_FALSE(fs::exists(P("o")));
}

TEST_F(PicTool, HelpDescribesCommands) {
  const ToolResult r = RunPic("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("tessel-pic encode IN.png OUT"), std::string::npos);
  // Help after a command exits 0 as well.
  EXPECT_EQ(RunPic("encode --help").status, 0);
}

}  // namespace
}  // namespace tessel
