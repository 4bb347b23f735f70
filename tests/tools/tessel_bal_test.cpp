// tessel-bal: manifests with palette PNGs (made by ImageMagick) and RGBA PNGs become animation files
// the reader understands; bad manifests are refused with the line at fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text.h"
#include "formats/animation.h"
#include "support/run_command.h"
#include "toolkit/cli.h"
#include "toolkit/png_io.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

using RunResult = test::CommandResult;

RunResult RunTool(const std::string& args) {
  // stderr is merged into the output, so refusals can be searched for their message.
  const std::string command = std::string(TESSEL_TOOLS_DIR) + "/tessel-bal " + args + " 2>&1";
  return test::RunCommand(command);
}

class TesselBal : public testing::Test {
 protected:
  void SetUp() override {
    // Named by process id alone; TearDown removes it after every test, so each test starts with an
    // empty folder.
    dir_ = fs::temp_directory_path() / ("tessel_bal_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The stream is a temporary, so the file is flushed and closed before the tool runs.
  void WriteText(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
  // A 4 x 3 RGBA PNG with distinct pixels and alpha.
  void WriteRgbaPng(const std::string& name) const {
    tools::RgbaImage image;
    image.Width = 4;
    image.Height = 3;
    image.HasAlpha = true;
    for (int i = 0; i < 12; ++i) {
      // Pixel i is (20i, 3i, 200 - i, 21i); the last, i = 11, is (220, 33, 189, 231).
      image.Pixels.insert(image.Pixels.end(), {static_cast<uint8_t>(i * 20), static_cast<uint8_t>(i * 3),
                                               static_cast<uint8_t>(200 - i), static_cast<uint8_t>(i * 21)});
    }
    ASSERT_TRUE(tools::WritePng(Path(name), image));
  }
  // A palette PNG made by ImageMagick: a red 5 x 2 picture with one blue and one green pixel.
  bool WritePalettePng(const std::string& name) const {
    const std::string command =
        "convert -size 5x2 xc:red -fill blue -draw 'point 1,0' -fill lime -draw 'point 4,1' "
        "PNG8:'" +
        Path(name) + "' 2>/dev/null";
    // False when convert fails or is missing, which the test turns into a skip.
    return std::system(command.c_str()) == 0;
  }
  // Failures are recorded with EXPECT, so a bal comes back even when reading or loading fails, and
  // later checks report what is wrong.
  std::unique_ptr<TBal, BalDeleter> Load(const std::string& name) const {
    std::unique_ptr<TBal, BalDeleter> bal(new TBal);
    auto bytes = tools::ReadWholeFile(Path(name));
    EXPECT_TRUE(bytes);
    if (bytes) {
      EXPECT_TRUE(bal->LoadFromBytes(*bytes));
    }
    return bal;
  }
  fs::path dir_;
};

TEST_F(TesselBal, BuildsCellsPatternsAndSequences) {
  if (!WritePalettePng("mark.png")) GTEST_SKIP() << "ImageMagick's convert is not available";
  WriteRgbaPng("glow.png");
  // The version line gives the animation version 3 and the cell version 0; "empty gap 1 1" adds a
  // third cell with no image; the pattern and the sequence refer to cells and patterns by name.
  WriteText("m.txt",
            "# a click mark\n"
            "version 3 0\n"
            "cell mark mark.png -2 7\n"
            "cell glow glow.png\n"
            "empty gap 1 1\n"
            "pattern both\n"
            "  item glow 3 -4\n"
            "  item mark\n"
            "sequence \"クリック\"  # the click cursor\n"
            "  show-pattern both 5\n"
            "  show-cell 1\n"
            "  random-wait 3\n"
            "  erase 2\n"
            "  raw 9 1 2 3\n"
            "  jump 0 4\n"
            "  hold\n"
            "  end\n");
  const RunResult built = RunTool("build " + Path("out.bal") + " " + Path("m.txt"));
  ASSERT_EQ(built.status, 0) << built.output;
  auto bal = Load("out.bal");
  EXPECT_EQ(bal->Anim.Version, 3);
  EXPECT_EQ(bal->Cells.Version, 0);

  // The palette cell: ImageMagick chose the indices; the colours behind them are the picture's.
  const AnimCellImage* mark = bal->Cells.Image(0);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->BitsPerPixel, 8);
  EXPECT_EQ(bal->Cells.Record(0)->X, -2);
  EXPECT_EQ(bal->Cells.Record(0)->Y, 7);
  auto colour = [&](int x, int y) {
    // Rows are stored bottom-up, so row y sits at Height - 1 - y; in this two-row cell row 0 is
    // the second stored row.
    const uint8_t index = bal->Cells.Data[mark->PixelOffset + static_cast<size_t>(mark->Height - 1 - y) * mark->Stride +
                                          static_cast<size_t>(x)];
    // Palette entries take four bytes each, blue, green, red, then a fourth.
    const uint8_t* e = &bal->Cells.Data[mark->PaletteOffset + index * 4u];
    // Rebuilt as 0xRRGGBB so the checks read like ordinary colour values.
    return uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
  };
  EXPECT_EQ(colour(0, 0), 0xFF0000u);
  EXPECT_EQ(colour(1, 0), 0x0000FFu);
  // lime is pure green, 00FF00.
  EXPECT_EQ(colour(4, 1), 0x00FF00u);

  // The RGBA cell keeps every channel, stored blue, green, red, alpha.
  const AnimCellImage* glow = bal->Cells.Image(1);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->BitsPerPixel, 32);
  // The 4 x 3 cell's bottom row, y = 2, comes first, so pixel (3, 2) is source pixel 11 at byte
  // 12.
  const uint8_t* last = &bal->Cells.Data[glow->PixelOffset + 3 * 4];  // bottom row first: pixel (3, 2)
  EXPECT_EQ(last[0], 200 - 11);
  EXPECT_EQ(last[2], 11 * 20);
  EXPECT_EQ(last[3], 11 * 21);
  // The empty cell has a record but no image.
  EXPECT_EQ(bal->Cells.Image(2), nullptr);

  ASSERT_EQ(bal->PatternCount, 1);
  // Items are cell index and offset: glow, cell 1, at 3,-4; mark, cell 0, with no offset given, at
  // 0,0.
  EXPECT_EQ(bal->Anim.Patterns[0].Items, (std::vector<AnimPatternItem>{{1, 3, -4}, {0, 0, 0}}));
  ASSERT_EQ(bal->SequenceCount, 1);
  // Sequence names are stored in CP932, not UTF-8.
  EXPECT_EQ(bal->SequenceNames[0], *Utf8ToCp932("クリック"));
  const auto& c = bal->Anim.Sequences[0].Commands;
  ASSERT_EQ(c.size(), 8u);
  // The pattern name becomes its index, 0, and 5 goes in the third word.
  EXPECT_EQ(c[0].W, (std::array<uint16_t, 8>{kAnimShowPattern, 0, 5}));
  EXPECT_EQ(c[1].W, (std::array<uint16_t, 8>{kAnimShowCell, 1, 0}));
  EXPECT_EQ(c[2].W, (std::array<uint16_t, 8>{kAnimRandomWait, 3, 0}));
  // erase takes its argument in the third word, with 0 before it.
  EXPECT_EQ(c[3].W, (std::array<uint16_t, 8>{kAnimErase, 0, 2}));
  // raw writes its numbers as the command's words unchanged.
  EXPECT_EQ(c[4].W, (std::array<uint16_t, 8>{9, 1, 2, 3}));
  EXPECT_EQ(c[5].W, (std::array<uint16_t, 8>{kAnimJump, 0, 4}));
  EXPECT_EQ(c[6].W[0], kAnimHold);
  // hold and end each take a command slot, making 8.
  EXPECT_EQ(c[7].W[0], kAnimEnd);

  const RunResult listed = RunTool("list " + Path("out.bal"));
  EXPECT_EQ(listed.status, 0);
  // list turns the name back into UTF-8 and shows patterns by index.
  EXPECT_NE(listed.output.find("\"クリック\": 8 commands"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("show-pattern 0 5"), std::string::npos) << listed.output;
}

struct BadManifest {
  const char* name;
  const char* text;
  const char* message;  // part of the expected error
};

// Inherits the fixture, so every parameter gets the same folder and helpers.
class TesselBalRefuses : public TesselBal, public testing::WithParamInterface<BadManifest> {};

TEST_P(TesselBalRefuses, BadManifests) {
  // glow.png always exists, so only the manifest can be at fault.
  WriteRgbaPng("glow.png");
  WriteText("m.txt", GetParam().text);
  const RunResult r = RunTool("build " + Path("out.bal") + " " + Path("m.txt"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
  // A refused manifest leaves no output file.
  EXPECT_FALSE(fs::exists(Path("out.bal")));
}

// Messages begin with the line at fault and a colon. Cell indices start at 0, so show-cell 1 is
// past a single cell; 70000 doesn't fit a 16-bit command word; glow.png is RGBA, so 'opaque'
// doesn't apply; under cell version 1 the 12-byte name is too long; the last name has no CP932
// form.
INSTANTIATE_TEST_SUITE_P(
    Cases, TesselBalRefuses,
    testing::Values(BadManifest{"UndefinedCell", "cell a glow.png\npattern p\n  item b\n",
                                "3: cell 'b' is not defined"},
                    BadManifest{"CellIndexBeyondCount", "cell a glow.png\nsequence s\n  show-cell 1\n",
                                "3: cell index 1 is beyond the 1 defined"},
                    BadManifest{"ItemOutsidePattern", "item 0\n", "1: 'item' belongs inside a pattern"},
                    BadManifest{"CommandOutsideSequence", "show-cell 0\n", "1: unknown statement"},
                    BadManifest{"BadWait", "sequence s\n  erase 70000\n", "2: WAIT must be a number"},
                    BadManifest{"MissingPng", "cell a missing.png\n", "1: "},
                    BadManifest{"OpaqueRgba", "cell a glow.png opaque\n", "'opaque' is for 8-bit cells"},
                    BadManifest{"DuplicateCell", "cell a glow.png\ncell a glow.png\n", "2: cell 'a' is defined twice"},
                    BadManifest{"UnterminatedQuote", "pattern \"open\n", "1: unterminated quote"},
                    BadManifest{"NameTooLongForVersion", "version 3 1\npattern twelve_bytes\n", "longer than 11 bytes"},
                    BadManifest{"NoCp932Form", "pattern \xF0\x9F\x98\x80\n", "cannot be written in CP932"}),
    [](const testing::TestParamInfo<BadManifest>& param) { return std::string(param.param.name); });

TEST_F(TesselBal, ListRefusesOtherFiles) {
  WriteText("not.bal", "hello, this is not an animation file at all");
  const RunResult r = RunTool("list " + Path("not.bal"));
  EXPECT_EQ(r.status, 1);
  // A text file is refused as a whole with status 1.
  EXPECT_NE(r.output.find("not an animation file"), std::string::npos);
}

}  // namespace
}  // namespace tessel
