// Pictures made by other programs: BMP files from ImageMagick must decode to the pixels of
// ImageMagick's own PNG of the same file, and JPEG files to what libjpeg-turbo's djpeg produces.
// The fixtures are made at test time in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "formats/dib_unit.h"
#include "formats/picture_writer.h"
#include "platform/file_io.h"
#include "platform/memory_file.h"
#include "toolkit/png_io.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// Runs the command through the shell with its output and errors discarded, and reports success
// only when the exit status is zero.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The result is computed once per process by the static lambda. A `convert` command that merely
// runs is not enough: its version text must contain "ImageMagick". At most 255 bytes are read into
// a zeroed buffer, so the string always ends in a terminator.
bool HaveConvert() {
  static const bool have = [] {
    FILE* p = ::popen("convert -version 2>/dev/null", "r");
    if (!p) return false;
    char buffer[256] = {};
    const size_t got = std::fread(buffer, 1, sizeof buffer - 1, p);
    ::pclose(p);
    return got > 0 && std::string(buffer).find("ImageMagick") != std::string::npos;
  }();
  return have;
}

// Unlike HaveConvert this is not cached, so every JPEG test runs `djpeg -version` again.
bool HaveDjpeg() { return Shell("djpeg -version"); }

class PictureFixtures : public ::testing::Test {
 protected:
  // The skip comes before the folder is made, so skipped tests create nothing; dir_ then stays
  // empty and TearDown removes nothing. The folder is named by process id only, so each test makes
  // and removes the same path in turn.
  void SetUp() override {
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    dir_ = fs::temp_directory_path() / ("tessel-pic-fixtures-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // An odd width, so that 24-bit rows carry padding, and a picture with varied alpha.
    ASSERT_TRUE(Shell("convert -size 37x23 -seed 5 plasma:fractal " + Path("src.png")));
    // alpha.png copies a vertical gradient into the opacity of the plasma, so alpha varies from
    // row to row.
    ASSERT_TRUE(Shell("convert " + Path("src.png") +
                      " \\( -size 37x23 gradient: \\) -alpha off -compose copy_opacity " + "-composite " +
                      Path("alpha.png")));
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Decodes a file the way a picture entry of known size is decoded.
  std::unique_ptr<TDIBUnit> Load(const std::string& name) {
    // The whole file size is passed as the picture size, narrowed to 32 bits. A failed open is
    // only reported, and the test goes on.
    auto unit = std::make_unique<TDIBUnit>();
    const platform::FileHandle h = platform::OpenRead(Path(name));
    EXPECT_GE(h, 0) << name;
    unit->LoadPicture(h, static_cast<uint32_t>(platform::FileSize(h)), true);
    return unit;
  }

  // Compares the decoded unit with ImageMagick's PNG of the same file.
  void ExpectMatchesPng(const TDIBUnit& unit, const std::string& pngName, bool alpha) {
    // Each decoded pixel is rebuilt as blue, green, red, alpha, and then compared with the PNG
    // reader's red, green, blue, alpha bytes. When alpha is false, every PNG pixel must be fully
    // opaque.
    std::string error;
    auto png = tools::ReadPng(Path(pngName), &error);
    ASSERT_TRUE(png) << error;
    ASSERT_EQ(unit.Width, png->Width);
    ASSERT_EQ(unit.Height, png->Height);
    for (int y = 0; y < unit.Height; ++y) {
      for (int x = 0; x < unit.Width; ++x) {
        const uint8_t* p = unit.PixelAt(x, y);
        // Blue starts as the first stored byte and alpha as 255. The branches below overwrite only
        // what their pixel layout provides.
        uint8_t bgra[4] = {p[0], 0, 0, 255};
        if (unit.BytesPerPixel == 1) {
          // Palette entries hold blue in the low byte. For example, 0x00336699 gives blue 0x99,
          // green 0x66 and red 0x33.
          const uint32_t c = unit.Info.Colors[p[0]];
          bgra[0] = static_cast<uint8_t>(c);
          bgra[1] = static_cast<uint8_t>(c >> 8);
          bgra[2] = static_cast<uint8_t>(c >> 16);
        } else if (unit.BytesPerPixel == 2) {
          // The 16-bit value is little-endian, and Rgb16 returns red first, so its order is
          // reversed into bgra.
          const auto rgb = Rgb16(unit.Info, static_cast<uint16_t>(p[0] | (p[1] << 8)));
          bgra[0] = rgb[2];
          bgra[1] = rgb[1];
          bgra[2] = rgb[0];
        } else {
          bgra[1] = p[1];
          bgra[2] = p[2];
          if (alpha) bgra[3] = p[3];
        }
        const uint8_t* q = png->At(x, y);
        // ASSERT stops at the first differing pixel and reports its x,y, instead of flooding the
        // log for the whole picture.
        ASSERT_EQ(bgra[2], q[0]) << x << "," << y;
        ASSERT_EQ(bgra[1], q[1]) << x << "," << y;
        ASSERT_EQ(bgra[0], q[2]) << x << "," << y;
        ASSERT_EQ(bgra[3], q[3]) << x << "," << y;
      }
    }
  }

  // Compares a 24-bit unit with djpeg's binary PPM of the same JPEG file.
  void ExpectMatchesPpm(const TDIBUnit& unit, const std::string& ppmName) {
    // Parses a binary PPM header (magic, width, height, maxval). The single get() consumes the one
    // whitespace byte that separates maxval from the pixel bytes.
    std::ifstream in(Path(ppmName), std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(maxval, 255);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(data.size(), static_cast<size_t>(w) * h * 3);
    ASSERT_EQ(unit.Width, w);
    ASSERT_EQ(unit.Height, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = unit.PixelAt(x, y);
        // PPM rows are packed RGB with no padding. For example, x=2, y=1, w=37 starts at (37+2)*3
        // = 117.
        const auto* q = reinterpret_cast<const uint8_t*>(data.data()) + (static_cast<size_t>(y) * w + x) * 3;
        ASSERT_TRUE(p[0] == q[2] && p[1] == q[1] && p[2] == q[0]) << x << "," << y;
      }
    }
  }

  fs::path dir_;
};

// `-compress none` matters here, because without it ImageMagick writes run-length data, which the
// decoder refuses (see RunLengthBmpIsRefused). ImageMagick's own PNG of the BMP serves as the
// reference.
TEST_F(PictureFixtures, EightBitPaletteBmp) {
  ASSERT_TRUE(Shell("convert " + Path("src.png") + " -type palette -colors 200 -compress none BMP3:" + Path("p8.bmp")));
  ASSERT_TRUE(Shell("convert " + Path("p8.bmp") + " " + Path("p8.png")));
  const auto unit = Load("p8.bmp");
  ASSERT_TRUE(unit->HasImage);
  EXPECT_EQ(unit->BytesPerPixel, 1);
  ExpectMatchesPng(*unit, "p8.png", false);
}

TEST_F(PictureFixtures, TwentyFourBitBmp) {
  // Its 37-pixel width makes each 24-bit row 111 bytes, padded to 112, so this checks that row
  // padding is skipped.
  ASSERT_TRUE(Shell("convert " + Path("src.png") + " -type truecolor BMP3:" + Path("t24.bmp")));
  ASSERT_TRUE(Shell("convert " + Path("t24.bmp") + " " + Path("t24.png")));
  const auto unit = Load("t24.bmp");
  ASSERT_TRUE(unit->HasImage);
  EXPECT_EQ(unit->BytesPerPixel, 3);
  EXPECT_EQ(unit->PosX, 0);  // ImageMagick's reserved header bytes are zero
  ExpectMatchesPng(*unit, "t24.png", false);
}

TEST_F(PictureFixtures, ThirtyTwoBitBmpWithAlpha) {
  // The bmp4 format keeps the alpha channel of alpha.png, so the 32-bit comparison includes alpha.
  ASSERT_TRUE(Shell("convert " + Path("alpha.png") + " -define bmp:format=bmp4 " + Path("a32.bmp")));
  ASSERT_TRUE(Shell("convert " + Path("a32.bmp") + " " + Path("a32.png")));
  const auto unit = Load("a32.bmp");
  ASSERT_TRUE(unit->HasImage);
  EXPECT_EQ(unit->BytesPerPixel, 4);
  EXPECT_EQ(unit->FileAlpha, 1);
  ExpectMatchesPng(*unit, "a32.png", true);
}

// 16-bit pictures with bit fields decode in their own colours, and our writer keeps the masks
// (plain and compressed records decode to the same colours again).
class PictureFixtures16 : public PictureFixtures, public ::testing::WithParamInterface<const char*> {};

// After decoding, the unit is written again in both BM and BC form and decoded from memory. Both
// results must still match ImageMagick's PNG, which holds only if the writer keeps the unit's
// bit-field masks.
TEST_P(PictureFixtures16, BitFieldBmpDecodesInItsOwnColours) {
  const std::string name = GetParam();
  ASSERT_TRUE(Shell("convert " + Path("src.png") + " -define bmp:subtype=" + name + " " + Path(name + ".bmp")));
  ASSERT_TRUE(Shell("convert " + Path(name + ".bmp") + " " + Path(name + ".png")));
  const auto unit = Load(name + ".bmp");
  ASSERT_TRUE(unit->HasImage);
  EXPECT_EQ(unit->BytesPerPixel, 2);
  ExpectMatchesPng(*unit, name + ".png", false);
  for (const PictureFormat format : {PictureFormat::BM, PictureFormat::BC}) {
    const auto again = LoadPictureFromBytes(EncodePicture(*unit, format));
    ASSERT_TRUE(again && again->HasImage);
    ExpectMatchesPng(*again, name + ".png", false);
  }
}

INSTANTIATE_TEST_SUITE_P(Masks, PictureFixtures16, ::testing::Values("RGB565", "RGB555"));

TEST_F(PictureFixtures, RunLengthBmpIsRefused) {
  // ImageMagick writes palette pictures run-length encoded unless told otherwise.
  ASSERT_TRUE(Shell("convert " + Path("src.png") + " -type palette -colors 200 BMP3:" + Path("rle.bmp")));
  // Refusal shows only as HasImage being false; Load still returns a unit.
  EXPECT_FALSE(Load("rle.bmp")->HasImage);
}

// name is the file stem and the test name; options go to convert; djpegOptions are extra flags for
// djpeg.
struct JpegCase {
  const char* name;
  const char* options;
  const char* djpegOptions;
};

class PictureFixturesJpeg : public PictureFixtures, public ::testing::WithParamInterface<JpegCase> {};

// Pixels must equal djpeg's output byte for byte, so the decoder has to match libjpeg-turbo's
// output exactly, including for progressive and 4:4:4 files. Grayscale files must also come out as
// 3 bytes per pixel without alpha.
TEST_P(PictureFixturesJpeg, DecodesLikeDjpeg) {
  if (!HaveDjpeg()) GTEST_SKIP() << "djpeg is not installed";
  const JpegCase& c = GetParam();
  const std::string jpg = std::string(c.name) + ".jpg";
  const std::string ppm = std::string(c.name) + ".ppm";
  ASSERT_TRUE(Shell("convert " + Path("src.png") + " " + c.options + " " + Path(jpg)));
  ASSERT_TRUE(Shell(std::string("djpeg ") + c.djpegOptions + " -ppm -outfile " + Path(ppm) + " " + Path(jpg)));
  const auto unit = Load(jpg);
  ASSERT_TRUE(unit->HasImage);
  EXPECT_EQ(unit->BytesPerPixel, 3);
  EXPECT_FALSE(unit->HasAlpha);
  ExpectMatchesPpm(*unit, ppm);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PictureFixturesJpeg,
                         ::testing::Values(JpegCase{"Baseline420", "-quality 85", ""},
                                           JpegCase{"Sampling444", "-quality 92 -sampling-factor 1x1", ""},
                                           JpegCase{"Progressive", "-quality 80 -interlace Plane", ""},
                                           JpegCase{"Grayscale", "-colorspace gray -quality 75", "-rgb"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Damage that libjpeg only warns about: harmless kinds decode as djpeg decodes them, data that is
// corrupt or cut short refuses the picture.
struct JpegDamage {
  const char* name;
  // damage edits the file bytes in place; decodes is the expected value of HasImage.
  std::function<void(std::string&)> damage;
  bool decodes;
};

// Lets googletest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const JpegDamage& d) { return os << d.name; }

class PictureFixturesJpegDamage : public PictureFixtures, public ::testing::WithParamInterface<JpegDamage> {};

TEST_P(PictureFixturesJpegDamage, OnlyCorruptOrShortDataIsRefused) {
  if (!HaveDjpeg()) GTEST_SKIP() << "djpeg is not installed";
  ASSERT_TRUE(Shell("convert " + Path("src.png") + " -quality 85 " + Path("d.jpg")));
  std::ifstream in(Path("d.jpg"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must be long enough for every damage offset (insert at 20, cut 50 bytes, 64 bytes in
  // the middle) to land inside it.
  ASSERT_GT(bytes.size(), 200u);
  GetParam().damage(bytes);
  // The temporary stream is flushed and closed at the end of this statement, before Load opens the
  // file.
  std::ofstream(Path("damaged.jpg"), std::ios::binary) << bytes;
  const auto unit = Load("damaged.jpg");
  EXPECT_EQ(unit->HasImage, GetParam().decodes);
  if (GetParam().decodes) {
    // djpeg reports the warning with exit status 2 and writes the picture all the same.
    Shell("djpeg -ppm -outfile " + Path("damaged.ppm") + " " + Path("damaged.jpg"));
    // Because djpeg's exit status is ignored, the output file's existence is what is checked.
    ASSERT_TRUE(fs::exists(Path("damaged.ppm")));
    ExpectMatchesPpm(*unit, "damaged.ppm");
  }
}

// The JFIF segment of ImageMagick's files ends at byte 20, where the next marker begins.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PictureFixturesJpegDamage,
    ::testing::Values(JpegDamage{"BytesBeforeAMarker", [](std::string& b) { b.insert(20, "\x12\x34\x56"); }, true},
                      JpegDamage{"BytesAfterTheEnd", [](std::string& b) { b.append("trailing garbage"); }, true},
                      JpegDamage{"LastRowsCutOff", [](std::string& b) { b.resize(b.size() - 50); }, false},
                      JpegDamage{"BadCodesInTheScan",
                                 [](std::string& b) {
                                   // Overwrites 64 bytes starting halfway through the file. For a
                                   // 3000-byte file, that is bytes 1500 to 1563.
                                   for (size_t i = b.size() / 2; i < b.size() / 2 + 64; ++i) b[i] = '\xFF';
                                 },
                                 false}),
    [](const auto& param) { return std::string(param.param.name); });

// Needs only convert, so it runs even without djpeg. Halving the file on disk cuts the data short,
// and the picture must be refused.
TEST_F(PictureFixtures, TruncatedJpegIsRefused) {
  ASSERT_TRUE(Shell("convert " + Path("src.png") + " -quality 85 " + Path("t.jpg")));
  const auto size = fs::file_size(Path("t.jpg"));
  fs::resize_file(Path("t.jpg"), size / 2);
  const auto unit = Load("t.jpg");
  EXPECT_FALSE(unit->HasImage);
}

}  // namespace
}  // namespace tessel
