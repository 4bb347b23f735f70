// tessel-mbf end to end: build a set from PNG files and a manifest, list it, extract it, and
// rebuild the same set from the extracted manifest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/text.h"
#include "formats/picture_set.h"
#include "support/run_command.h"
#include "toolkit/cli.h"
#include "toolkit/png_io.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

using ToolRun = test::CommandResult;

// Runs tessel-mbf from the tools folder with `args` appended as they are, and merges stderr into
// the captured output so that tests can search the tool's messages in one string.
ToolRun RunTool(const std::string& args) {
  std::string command = std::string(TESSEL_TOOLS_DIR) + "/tessel-mbf " + args + " 2>&1";
  return test::RunCommand(command);
}

// Fills a picture with a pattern fixed by `seed`, so equal arguments give equal pixels and
// different seeds give different pictures of one size. Every channel wraps through the uint8_t
// cast: at x=3 with seed 2, red is 3*9+2=29. Alpha is x*30, which wraps from x=9 on (270 becomes
// 14). Without alpha every pixel's fourth byte is 255.
tools::RgbaImage Picture(int w, int h, bool alpha, int seed) {
  tools::RgbaImage img;
  img.Width = w;
  img.Height = h;
  img.HasAlpha = alpha;
  // The product is taken in size_t, so it cannot overflow int before the resize.
  img.Pixels.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.At(x, y);
      p[0] = static_cast<uint8_t>(x * 9 + seed);
      p[1] = static_cast<uint8_t>(y * 5 + seed * 3);
      p[2] = static_cast<uint8_t>((x ^ y) + seed);
      p[3] = alpha ? static_cast<uint8_t>(x * 30) : 255;
    }
  }
  return img;
}

class TesselMbfTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named by process id, so separate test processes do not share files. Tests in
    // one process reuse the name one after another, and TearDown empties it between them.
    dir_ = fs::temp_directory_path() / ("tessel-mbf-tool-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "art");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The temporary stream is closed at the end of the statement, so the file is complete before any
  // tool reads it.
  void WriteText(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
  fs::path dir_;
};

TEST_F(TesselMbfTool, BuildListExtractRoundTrip) {
  const tools::RgbaImage base = Picture(40, 30, false, 1);
  const tools::RgbaImage normal = Picture(20, 10, true, 2);
  const tools::RgbaImage focus = Picture(20, 10, true, 3);
  const tools::RgbaImage plain = Picture(7, 5, false, 4);
  ASSERT_TRUE(tools::WritePng(Path("art/base.png"), base));
  ASSERT_TRUE(tools::WritePng(Path("art/n.png"), normal));
  ASSERT_TRUE(tools::WritePng(Path("art/f.png"), focus));
  ASSERT_TRUE(tools::WritePng(Path("art/plain.png"), plain));
  // The manifest mixes a comment, a blank line, a base entry and three parts. It has a negative
  // position, options in either order (`bm 32`, `24 bc`), a quoted name with a space and a slash,
  // and an entry with surrounding whitespace. The build must accept all of these.
  WriteText("set.mbf.txt",
            "# title buttons\n"
            "base art/base.png 380,300 bm\n"
            "\n"
            "part N_START art/n.png 590,318\n"
            "part F_はじめ art/f.png -5,7 bm 32\n"
            "  part \"P_two words/x\" art/plain.png 0,0 24 bc   \n");

  ToolRun build = RunTool("build " + Path("out.mbf") + " " + Path("set.mbf.txt"));
  ASSERT_EQ(build.status, 0) << build.output;

  ToolRun list = RunTool("list " + Path("out.mbf"));
  ASSERT_EQ(list.status, 0) << list.output;
  // The base is not counted among the parts and is listed with an empty name field and depth 24. A
  // part with no options is listed as 32 and BC. Explicit options show up as given: `-5,7 bm 32`
  // gives BM and 32, and `24 bc` gives 24 and BC.
  EXPECT_NE(list.output.find("3 parts"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("base\t\t40x30\t24"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("0\tN_START\t20x10\t32\tBC\t"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("\t590,318\n"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("1\tF_はじめ\t20x10\t32\tBM\t"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("2\tP_two words/x\t7x5\t24\tBC\t"), std::string::npos) << list.output;

  // The extracted files are named by a three-digit index and the part name. The space and the
  // slash of "P_two words/x" become underscores, and Japanese characters are kept.
  ToolRun extract = RunTool("extract " + Path("out.mbf") + " " + Path("x"));
  ASSERT_EQ(extract.status, 0) << extract.output;
  // Pixels are compared byte for byte, so the build and the extract must lose nothing, including
  // for the 24-bit opaque part.
  auto same = [](const tools::RgbaImage& a, const std::string& path) {
    auto b = tools::ReadPng(path);
    ASSERT_TRUE(b) << path;
    EXPECT_EQ(b->Width, a.Width);
    EXPECT_EQ(b->Height, a.Height);
    EXPECT_EQ(b->HasAlpha, a.HasAlpha);
    EXPECT_EQ(b->Pixels, a.Pixels) << path;
  };
  same(base, Path("x/base.png"));
  same(normal, Path("x/000_N_START.png"));
  same(focus, Path("x/001_F_はじめ.png"));
  same(plain, Path("x/002_P_two_words_x.png"));

  // The extracted manifest builds the very same set.
  ToolRun rebuild = RunTool("build " + Path("again.mbf") + " " + Path("x/set.mbf.txt"));
  ASSERT_EQ(rebuild.status, 0) << rebuild.output;
  // The manifest written by extract must rebuild the set byte for byte, not just an equivalent
  // one.
  EXPECT_EQ(tools::ReadWholeFile(Path("again.mbf")), tools::ReadWholeFile(Path("out.mbf")));
}

// The manifest names p.png, but the picture is in art/. The build fails until --pictures points at
// that folder, which then replaces the manifest's folder for every lookup.
TEST_F(TesselMbfTool, PicturesFolderReplacesTheManifestFolder) {
  ASSERT_TRUE(tools::WritePng(Path("art/p.png"), Picture(3, 3, false, 0)));
  WriteText("m.txt", "part a p.png 1,2\n");
  EXPECT_NE(RunTool("build " + Path("o.mbf") + " " + Path("m.txt")).status, 0);
  ToolRun run = RunTool("build " + Path("o.mbf") + " " + Path("m.txt") + " --pictures " + Path("art"));
  EXPECT_EQ(run.status, 0) << run.output;
}

struct BadManifest {
  const char* text;
  const char* message;
};

class TesselMbfBadManifest : public TesselMbfTool, public ::testing::WithParamInterface<BadManifest> {};

TEST_P(TesselMbfBadManifest, IsRefusedWithItsLine) {
  ASSERT_TRUE(tools::WritePng(Path("p.png"), Picture(3, 3, false, 0)));
  WriteText("m.txt", std::string("part ok p.png 0,0\n") + GetParam().text);
  ToolRun run = RunTool("build " + Path("o.mbf") + " " + Path("m.txt"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
  // A refused manifest must leave no output file behind.
  EXPECT_FALSE(fs::exists(Path("o.mbf")));
}

// Among the cases, 40000 is a position out of range, a base after a part is out of order, and a
// Hangul name cannot be encoded in CP932. For a missing picture, only the file and line prefix is
// checked.
INSTANTIATE_TEST_SUITE_P(Cases, TesselMbfBadManifest,
                         ::testing::Values(BadManifest{"part a p.png 1\n", "m.txt:2: bad position"},
                                           BadManifest{"part a p.png 40000,0\n", "m.txt:2: bad position"},
                                           BadManifest{"part a p.png 0,0 jpeg\n", "m.txt:2: unknown option 'jpeg'"},
                                           BadManifest{"base p.png\n",
                                                       "m.txt:2: the base picture must come before the parts"},
                                           BadManifest{"part \"a p.png 0,0\n", "m.txt:2: unterminated quote"},
                                           BadManifest{"pict a p.png 0,0\n", "m.txt:2: unknown entry"},
                                           BadManifest{"part a missing.png 0,0\n", "m.txt:2:"},
                                           BadManifest{"part 한 p.png 0,0\n", "cannot be written in CP932"}));

TEST_F(TesselMbfTool, ListRefusesWhatIsNotASet) {
  // The refusal tested here is the content check, which is reported as "not a picture set".
  WriteText("junk.mbf", "not a picture set at all, but long enough for a header");
  ToolRun run = RunTool("list " + Path("junk.mbf"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("not a picture set"), std::string::npos);
  // Help exits with 0 both at the top level and for a subcommand.
  EXPECT_EQ(RunTool("--help").status, 0);
  EXPECT_EQ(RunTool("build --help").status, 0);
}

}  // namespace
}  // namespace tessel
