// tessel-fan: PNG frames become a frame animation the reader understands, list describes it,
// extract gives the frames back; bad input is refused with a message and a non-zero status.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/frame_animation.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "toolkit/cli.h"
#include "toolkit/png_io.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

test::CommandResult RunFan(const std::string& args) {
  // The tool's path is quoted, the arguments are passed through the shell as they stand, and
  // stderr is merged into the output.
  return test::RunCommand("'" + std::string(TESSEL_TOOLS_DIR) + "/tessel-fan' " + args + " 2>&1");
}

class TesselFan : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }

  // A 3 x 2 RGBA frame: pixel i has colour (seed + i * 10, i, 200); pixel 4 is fully transparent.
  tools::RgbaImage Frame(int seed, int width = 3) const {
    tools::RgbaImage image;
    image.Width = width;
    image.Height = 2;
    image.HasAlpha = true;
    // Two rows of width pixels; pixel 4 is (1, 1) at width 3 and (0, 1) at width 4.
    for (int i = 0; i < width * 2; ++i) {
      if (i == 4) {
        image.Pixels.insert(image.Pixels.end(), {0, 0, 0, 0});
      } else {
        image.Pixels.insert(image.Pixels.end(),
                            {static_cast<uint8_t>(seed + i * 10), static_cast<uint8_t>(i), 200, 255});
      }
    }
    return image;
  }
  void Write(const std::string& name, const tools::RgbaImage& image) const {
    ASSERT_TRUE(tools::WritePng(Path(name), image));
  }

  test::TempFolder folder_;
};

TEST_F(TesselFan, BuildListAndExtractKeepEveryFrame) {
  Write("a.png", Frame(0));
  Write("b.png", Frame(100));
  // ":5" sets the first frame to 5 ticks; b has no suffix and takes the default.
  const auto built = RunFan("build " + Path("out.fan") + " " + Path("a.png") + ":5 " + Path("b.png"));
  ASSERT_EQ(built.status, 0) << built.output;

  auto bytes = tools::ReadWholeFile(Path("out.fan"));
  ASSERT_TRUE(bytes.has_value());
  std::string error;
  auto animation = ReadFrameAnimation(*bytes, &error);
  ASSERT_TRUE(animation.has_value()) << error;
  EXPECT_EQ(animation->width, 3);
  EXPECT_EQ(animation->height, 2);
  ASSERT_EQ(animation->frames.size(), 2u);
  EXPECT_EQ(animation->frames[0].duration, 5);
  EXPECT_EQ(animation->frames[1].duration, 3);  // the default
  // The separate first image must equal frame 0.
  EXPECT_EQ(animation->first.pixels, animation->frames[0].pixels);
  const tools::RgbaImage b = Frame(100);
  for (int i = 0; i < 6; ++i) {
    // Frames hold palette indices; the transparent pixel must get the reserved index, and every
    // other index must lead to the source pixel's exact red, green and blue.
    const uint8_t index = animation->frames[1].pixels[i];
    if (i == 4) {
      EXPECT_EQ(index, kFrameTransparentIndex);
      continue;
    }
    const FrameAnimationColor& c = animation->palette[index];
    EXPECT_EQ(c.red, b.Pixels[i * 4]) << i;
    EXPECT_EQ(c.green, b.Pixels[i * 4 + 1]) << i;
    EXPECT_EQ(c.blue, b.Pixels[i * 4 + 2]) << i;
  }

  const auto listed = RunFan("list " + Path("out.fan"));
  ASSERT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("3x2, 2 frames"), std::string::npos) << listed.output;
  // Frame numbers are padded to three places.
  EXPECT_NE(listed.output.find("frame   0  5 ticks"), std::string::npos) << listed.output;

  const auto extracted = RunFan("extract " + Path("out.fan") + " " + Path("frames"));
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  // extract writes first.png and one frame_NNN.png per frame, each equal to its source, including
  // the transparent pixel's zero bytes.
  for (const auto& [name, seed] : {std::pair{"first.png", 0}, {"frame_000.png", 0}, {"frame_001.png", 100}}) {
    auto png = tools::ReadPng(Path("frames/") + name);
    ASSERT_TRUE(png.has_value()) << name;
    EXPECT_EQ(png->Pixels, Frame(seed).Pixels) << name;
  }
}

TEST_F(TesselFan, BadInputIsRefusedWithAMessage) {
  Write("a.png", Frame(0));
  Write("wide.png", Frame(0, 4));
  // All 256 are opaque, yet the build is refused, so the limit is below 256.
  tools::RgbaImage many;  // 256 opaque colours
  many.Width = 256;
  many.Height = 1;
  for (int i = 0; i < 256; ++i) many.Pixels.insert(many.Pixels.end(), {static_cast<uint8_t>(i), 0, 0, 255});
  Write("many.png", many);
  // 100 bytes of 7, not a frame animation.
  ASSERT_TRUE(tools::WriteWholeFile(Path("junk.fan"), std::vector<uint8_t>(100, 7)));
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"", "usage: tessel-fan build"},
      {"frob", "unknown command frob"},
      {"build " + Path("out.fan"), "at least one FRAME.png"},
      {"build " + Path("out.fan") + " " + Path("missing.png"), "cannot read PNG"},
      {"build " + Path("out.fan") + " " + Path("a.png") + " " + Path("wide.png"), "must be the same size"},
      {"build " + Path("out.fan") + " " + Path("many.png"), "256 colours"},
      {"build " + Path("out.fan") + " " + Path("a.png") + ":-2", "whole number of ticks"},
      {"list " + Path("junk.fan"), "not a frame animation"},
      {"list " + Path("missing.fan"), "cannot read"},
      {"list", "list needs FILE"},
      {"extract " + Path("junk.fan") + " " + Path("x"), "not a frame animation"},
  };
  for (const Case& c : cases) {
    const auto result = RunFan(c.args);
    // Only a non-zero status is required, not a particular code.
    EXPECT_NE(result.status, 0) << c.args;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.args << ": " << result.output;
  }
  // No refused build leaves out.fan behind.
  EXPECT_FALSE(fs::exists(Path("out.fan")));
}

TEST_F(TesselFan, HelpOnEachCommand) {
  for (const char* command : {"build", "list", "extract"}) {
    const auto result = RunFan(std::string(command) + " --help");
    EXPECT_EQ(result.status, 0) << command;
    // Each command's help exits 0 and shows that command's usage.
    EXPECT_NE(result.output.find(std::string("usage: tessel-fan ") + command), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace tessel
