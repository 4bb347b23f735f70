// Bitmap unit: blank units, the "BM" / "BC" / JPEG decoder and its refusals, copies and access.
#include "formats/dib_unit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/byte_writer.h"
#include "formats/picture_compression.h"
#include "formats/picture_writer.h"
#include "picture_samples.h"
#include "platform/memory_file.h"

namespace tessel {
namespace {

using testing::MakeSample;
using testing::RowBytes;
using testing::Sample;

// A picture record with the given header fields followed by `body` (table and pixels or block).
std::vector<uint8_t> Record(const char* magic, int32_t width, int32_t height, uint16_t bits, int16_t posX, int16_t posY,
                            const std::vector<uint8_t>& body, uint32_t clrUsed = 0, uint32_t tableBytes = 0) {
  ByteWriter w;
  w.WriteBytes(std::string_view(magic, 2));
  w.WriteU32LE(static_cast<uint32_t>(54 + body.size()));
  w.WriteI16LE(posX);
  w.WriteI16LE(posY);
  w.WriteU32LE(54 + tableBytes);
  w.WriteU32LE(40);
  w.WriteI32LE(width);
  w.WriteI32LE(height);
  w.WriteU16LE(1);
  w.WriteU16LE(bits);
  w.WriteU32LE(bits == 32 ? 3 : 0);
  w.WriteU32LE(0);
  w.WriteI32LE(0);
  w.WriteI32LE(0);
  w.WriteU32LE(clrUsed);
  w.WriteU32LE(0);
  w.WriteBytes(body);
  return std::move(w.bytes());
}

std::vector<uint8_t> Block(int16_t rowLength, int16_t rowCount, std::vector<uint8_t> codes) {
  ByteWriter w;
  w.WriteBytes(std::string_view("TX04"));
  w.WriteI16LE(rowLength);
  w.WriteI16LE(rowCount);
  w.WriteBytes(codes);
  return std::move(w.bytes());
}

TEST(DibUnit, CreateBlankSizesFormatAndClearsPixels) {
  struct Case {
    int bits, bytes, stride;
  } cases[] = {{8, 1, 8}, {16, 2, 12}, {24, 3, 16}, {32, 4, 20}, {7, 3, 16}};
  for (const Case& c : cases) {
    TDIBUnit u;
    u.CreateBlank(5, 3, c.bits);
    EXPECT_EQ(u.BytesPerPixel, c.bytes) << c.bits;
    EXPECT_EQ(u.Stride, c.stride) << c.bits;
    EXPECT_EQ(u.HasAlpha, c.bytes == 4);
    EXPECT_EQ(u.FileAlpha, 0);
    EXPECT_TRUE(u.HasImage);
    EXPECT_EQ(u.Info.Header.Height, 3);
    EXPECT_GE(u.MemoryBytes(), static_cast<size_t>(4 * c.stride));
    for (size_t i = 0; i < u.MemoryBytes(); ++i) ASSERT_EQ(u.Pixels[i], 0);
  }
  TDIBUnit u;
  u.CreateBlank(5, 3, 32);
  EXPECT_EQ(u.Info.Colors[0], 0xFF0000u);
  EXPECT_EQ(u.Info.Header.ClrUsed, 12u);
  u.CreateBlank(100, 100, 24);  // already sized: no change
  EXPECT_EQ(u.Width, 5);
}

TEST(DibUnit, PlacementOffsetFrom24And32BitPicturesOnly) {
  for (int bits : {8, 24, 32}) {
    const int n = bits / 8;
    const int stride = bits == 32 ? 8 : (2 * n + 3) & ~3;
    std::vector<uint8_t> body(bits == 8 ? 1024 : bits == 32 ? 12 : 0, 0);
    body.resize(body.size() + stride * 2, 7);
    auto unit = LoadPictureFromBytes(Record("BM", 2, 2, static_cast<uint16_t>(bits), -10, 20, body, 0,
                                            bits == 8    ? 1024
                                            : bits == 32 ? 12
                                                         : 0));
    ASSERT_TRUE(unit->HasImage) << bits;
    EXPECT_EQ(unit->PosX, bits == 8 ? 0 : -10) << bits;
    EXPECT_EQ(unit->PosY, bits == 8 ? 0 : 20) << bits;
  }
}

TEST(DibUnit, ThirtyTwoBitPictureGetsStandardMasksAndFileAlpha) {
  std::vector<uint8_t> body = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};  // masks in another order
  body.insert(body.end(), {1, 2, 3, 0, 4, 5, 6, 255});
  auto unit = LoadPictureFromBytes(Record("BM", 2, 1, 32, 0, 0, body, 12, 12));
  ASSERT_TRUE(unit->HasImage);
  EXPECT_EQ(unit->Info.Colors[0], 0xFF0000u);
  EXPECT_EQ(unit->Info.Colors[1], 0xFF00u);
  EXPECT_EQ(unit->Info.Colors[2], 0xFFu);
  EXPECT_EQ(unit->FileAlpha, 1);
  EXPECT_TRUE(unit->HasAlpha);
  EXPECT_EQ(unit->Stride, 8);
  EXPECT_EQ(unit->PixelAt(1, 0)[2], 6);  // bytes are taken as blue, green, red, alpha whatever the masks
  EXPECT_FALSE(unit->IsOpaqueAt(0, 0));
  EXPECT_TRUE(unit->IsOpaqueAt(1, 0));
}

// A 16-bit pixel reads through the picture's bit-field masks; without bit fields it is 5-5-5.
TEST(DibUnit, SixteenBitPixelsFollowTheirMasks) {
  BitmapInfo rgb565;
  rgb565.Header.Compression = 3;
  rgb565.Colors[0] = 0xF800;
  rgb565.Colors[1] = 0x7E0;
  rgb565.Colors[2] = 0x1F;
  const BitmapInfo plain;  // no bit fields
  const struct {
    const BitmapInfo* info;
    uint16_t pixel;
    std::array<uint8_t, 3> rgb;
  } cases[] = {
      {&rgb565, 0xF800, {255, 0, 0}},     {&rgb565, 0x07E0, {0, 255, 0}}, {&rgb565, 0x001F, {0, 0, 255}},
      {&rgb565, 0x8410, {132, 130, 132}}, {&plain, 0x7C00, {255, 0, 0}},  {&plain, 0x03E0, {0, 255, 0}},
      {&plain, 0x4210, {132, 132, 132}},
  };
  for (const auto& c : cases) EXPECT_EQ(Rgb16(*c.info, c.pixel), c.rgb) << std::hex << c.pixel;

  // Units made here have no bit fields: the writer keeps them 5-5-5.
  TDIBUnit unit;
  unit.CreateBlank(1, 1, 16);
  unit.PixelAt(0, 0)[1] = 0x7C;
  const auto decoded = LoadPictureFromBytes(EncodePicture(unit, PictureFormat::BM));
  ASSERT_TRUE(decoded->HasImage);
  const uint8_t* p = decoded->PixelAt(0, 0);
  EXPECT_EQ(Rgb16(decoded->Info, static_cast<uint16_t>(p[0] | (p[1] << 8))), (std::array<uint8_t, 3>{255, 0, 0}));
}

TEST(DibUnit, EightBitPaletteIsRead) {
  std::vector<uint8_t> body;
  for (int i = 0; i < 3; ++i) body.insert(body.end(), {uint8_t(i), uint8_t(10 * i), uint8_t(20 * i), 0});
  body.insert(body.end(), {2, 1, 0, 0});
  auto unit = LoadPictureFromBytes(Record("BM", 3, 1, 8, 5, 5, body, 3, 12));
  ASSERT_TRUE(unit->HasImage);
  EXPECT_EQ(unit->Info.Colors[2], 0x00281402u);
  EXPECT_EQ(unit->Info.Colors[3], 0u);
  EXPECT_EQ(*unit->PixelAt(0, 0), 2);
}

TEST(DibUnit, CompressedRowUndoesHorizontalPrediction) {
  // 2 x 1, 24-bit: stored bytes 10, 20, 30, 1, 1, 1 (and two padding bytes).
  auto block = Block(8, 1, {10, 20, 0xE5, 30, 1, 1, 1, 0, 0});
  auto unit = LoadPictureFromBytes(Record("BC", 2, 1, 24, 0, 0, block));
  ASSERT_TRUE(unit->HasImage);
  EXPECT_EQ(std::vector<uint8_t>(unit->Pixels, unit->Pixels + 6), (std::vector<uint8_t>{10, 20, 30, 11, 21, 31}));
}

TEST(DibUnit, BadCompressionBlockKeepsMemoryWithoutImage) {
  for (const char* sig : {"TX05", "XX04"}) {
    auto block = Block(8, 1, {10, 20, 0xE5, 30, 1, 1, 1, 0, 0});
    std::memcpy(block.data(), sig, 4);
    auto unit = LoadPictureFromBytes(Record("BC", 2, 1, 24, 0, 0, block));
    EXPECT_FALSE(unit->HasImage) << sig;
    EXPECT_EQ(unit->Width, 2);
    EXPECT_EQ(unit->MemoryBytes(), 8u + kPictureSpareBytes);
  }
}

TEST(DibUnit, HandleIsLeftAfterEachPictureWhenKeptOpen) {
  auto a = MakeSample(7, 5, 24, Sample::kMixed);
  auto b = MakeSample(9, 4, 32, Sample::kPanel);
  auto bytes = EncodePicture(*a, PictureFormat::BC);
  auto second = EncodePicture(*b, PictureFormat::BM);
  const size_t firstSize = bytes.size();
  bytes.insert(bytes.end(), second.begin(), second.end());
  bytes.push_back(0x55);
  const platform::FileHandle h = platform::OpenMemoryFile(bytes);
  ASSERT_GE(h, 0);
  TDIBUnit ua, ub;
  ua.LoadPicture(h, 0, false);
  EXPECT_EQ(platform::Tell(h), static_cast<int64_t>(firstSize));
  ub.LoadPicture(h, 0, false);
  EXPECT_EQ(platform::Tell(h), static_cast<int64_t>(bytes.size() - 1));
  EXPECT_EQ(RowBytes(ua), RowBytes(*a));
  EXPECT_EQ(RowBytes(ub), RowBytes(*b));
  EXPECT_NE(::fcntl(h, F_GETFD), -1);
  TDIBUnit uc;
  platform::SeekTo(h, 0);
  uc.LoadPicture(h, 0, true);
  EXPECT_TRUE(uc.HasImage);
  EXPECT_EQ(::fcntl(h, F_GETFD), -1);  // closed
}

TEST(DibUnit, RefusedPictureStillClosesHandle) {
  std::vector<uint8_t> junk = {'B', 'M', 1, 2};
  const platform::FileHandle h = platform::OpenMemoryFile(junk);
  TDIBUnit u;
  u.LoadPicture(h, 4, true);
  EXPECT_FALSE(u.HasImage);
  EXPECT_EQ(::fcntl(h, F_GETFD), -1);
}

// ---- bad input ----

struct BadCase {
  std::string name;
  std::vector<uint8_t> bytes;
  bool keepsSize = false;  // a damaged block: the unit keeps its size and memory
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

std::vector<BadCase> BadCases() {
  auto good24 = EncodePicture(*MakeSample(6, 4, 24, Sample::kMixed), PictureFormat::BM);
  auto goodBc = EncodePicture(*MakeSample(6, 4, 24, Sample::kMixed), PictureFormat::BC);
  auto good8 = EncodePicture(*MakeSample(6, 4, 8, Sample::kGradient), PictureFormat::BM);
  auto patch32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
    return b;
  };
  auto patch16 = [](std::vector<uint8_t> b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
    return b;
  };
  auto cut = [](const std::vector<uint8_t>& b, size_t n) { return std::vector<uint8_t>(b.begin(), b.end() - n); };
  std::vector<BadCase> cases = {
      {"FileHeaderCut", std::vector<uint8_t>(good24.begin(), good24.begin() + 10)},
      {"InfoHeaderCut", std::vector<uint8_t>(good24.begin(), good24.begin() + 40)},
      {"UnknownMagic", patch16(good24, 0, 0x5858)},
      {"RowsCut", cut(good24, 1)},
      {"PaletteCut", std::vector<uint8_t>(good8.begin(), good8.begin() + 54 + 500)},
      {"WidthZero", patch32(good24, 18, 0)},
      {"HeightNegative", patch32(good24, 22, static_cast<uint32_t>(-4))},
      {"WidthTooLarge", patch32(good24, 18, kMaxPictureSide + 1)},
      {"HeightAbsurd", patch32(good24, 22, 0x7FFFFFFF)},
      {"HugeButTiny", patch32(patch32(good24, 18, kMaxPictureSide), 22, kMaxPictureSide)},
      {"BitCountOne", patch16(good24, 28, 1)},
      {"InfoSizeTwelve", patch32(good24, 14, 12)},
      {"InfoSizeBeyondFile", patch32(patch32(good8, 14, 0x7FFFFFF0), 46, 0)},
      {"ColoursUsedOver256", patch32(good8, 46, 257)},
      {"OffBitsBeyondFile", patch32(good24, 10, 1u << 30)},
      {"OffBitsOneTooFar", patch32(good24, 10, 55)},
      {"CompressedSizeBeyondFile", patch32(goodBc, 2, static_cast<uint32_t>(goodBc.size() + 1))},
      {"CompressedOffBitsPastRecord", patch32(goodBc, 10, static_cast<uint32_t>(goodBc.size() + 1))},
      {"CompressedCut", patch32(cut(goodBc, 3), 2, static_cast<uint32_t>(goodBc.size() - 3)), true},
      {"CompressedHugeButTiny", patch32(patch32(goodBc, 18, kMaxPictureSide), 22, kMaxPictureSide)},
      {"JpegWithoutSize", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}},
      {"JpegGarbage", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0x12, 0x34}},
  };
  // Damaged blocks in a 2 x 4, 24-bit picture (rows of 8 bytes): references before the output's
  // start, a block larger than the picture, codes ending early.
  auto bc = [](std::vector<uint8_t> block) { return Record("BC", 2, 4, 24, 0, 0, block); };
  cases.push_back({"ReferenceBeforeStart", bc(Block(8, 4, {1, 2, 0x3F, 5})), true});
  cases.push_back({"RowUpAtFirstRow", bc(Block(8, 4, {1, 2, 0x40})), true});
  cases.push_back({"TwoRowsUpAtSecondRow", bc(Block(8, 4, {1, 2, 0xE9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x80})), true});
  cases.push_back({"BlockLargerThanPicture", bc(Block(8, 200, {1, 2, 0x07, 255})), true});
  cases.push_back({"RowLengthNegative", bc(Block(-8, 4, {1, 2})), true});
  cases.push_back({"CodesEndEarly", bc(Block(8, 4, {1, 2, 0x07, 4})), true});
  cases.push_back({"CountByteMissing", bc(Block(8, 4, {1, 2, 0xC3, 0})), true});
  cases.push_back({"LiteralRunCut", bc(Block(8, 4, {1, 2, 0xEF, 1, 2})), true});
  return cases;
}

class DibUnitBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(DibUnitBadInput, IsRefusedWithoutReadingOutside) {
  const BadCase& c = GetParam();
  const platform::FileHandle h = platform::OpenMemoryFile(c.bytes);
  ASSERT_GE(h, 0);
  TDIBUnit u;
  u.LoadPicture(h, c.name == "JpegWithoutSize" ? 0 : static_cast<uint32_t>(c.bytes.size()), true);
  EXPECT_FALSE(u.HasImage);
  if (c.keepsSize) {
    EXPECT_GT(u.Width, 0);
    EXPECT_NE(u.Pixels, nullptr);
  } else {
    EXPECT_EQ(u.Width, 0);
    EXPECT_EQ(u.Pixels, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DibUnitBadInput, ::testing::ValuesIn(BadCases()),
                         [](const auto& param) { return param.param.name; });

TEST(DibUnit, RefusedPictureLeavesEarlierImage) {
  auto good = EncodePicture(*MakeSample(4, 4, 24, Sample::kGradient), PictureFormat::BM);
  const platform::FileHandle h = platform::OpenMemoryFile(good);
  TDIBUnit u;
  u.LoadPicture(h, 0, false);
  ASSERT_TRUE(u.HasImage);
  std::vector<uint8_t> tiny = {'B', 'M', 0, 0};
  const platform::FileHandle t = platform::OpenMemoryFile(tiny);
  u.LoadPicture(t, 0, true);
  EXPECT_TRUE(u.HasImage);
  EXPECT_EQ(u.Width, 4);
  platform::Close(h);
}

// ---- round trips through the writer ----

struct RoundTrip {
  int bits;
  int width;
  int height;
  Sample sample;
};

class DibUnitRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DibUnitRoundTrip, BothFormatsDecodeToTheSamePixels) {
  const RoundTrip& p = GetParam();
  auto unit = MakeSample(p.width, p.height, p.bits, p.sample, static_cast<uint32_t>(p.width * 31 + p.bits));
  unit->PosX = -3;
  unit->PosY = 41;
  for (PictureFormat format : {PictureFormat::BM, PictureFormat::BC}) {
    auto bytes = EncodePicture(*unit, format);
    ASSERT_FALSE(bytes.empty());
    auto back = LoadPictureFromBytes(bytes);
    ASSERT_TRUE(back->HasImage);
    EXPECT_EQ(back->Width, p.width);
    EXPECT_EQ(back->BytesPerPixel, unit->BytesPerPixel);
    EXPECT_EQ(RowBytes(*back), RowBytes(*unit)) << (format == PictureFormat::BC ? "BC" : "BM");
    EXPECT_EQ(back->PosX, p.bits >= 24 ? -3 : 0);
    EXPECT_EQ(back->PosY, p.bits >= 24 ? 41 : 0);
    if (p.bits == 8) {
      EXPECT_EQ(back->Info.Colors, unit->Info.Colors);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, DibUnitRoundTrip,
                         ::testing::Values(RoundTrip{8, 1, 1, Sample::kNoise}, RoundTrip{8, 33, 17, Sample::kMixed},
                                           RoundTrip{16, 13, 9, Sample::kGradient}, RoundTrip{24, 1, 3, Sample::kNoise},
                                           RoundTrip{24, 5, 2, Sample::kPanel}, RoundTrip{24, 101, 37, Sample::kMixed},
                                           RoundTrip{24, 257, 64, Sample::kPanel},
                                           RoundTrip{24, 99, 80, Sample::kGradient},
                                           RoundTrip{24, 64, 64, Sample::kNoise}, RoundTrip{32, 3, 3, Sample::kPanel},
                                           RoundTrip{32, 77, 45, Sample::kMixed},
                                           RoundTrip{32, 120, 90, Sample::kGradient}));

TEST(DibUnit, CompressedIsMuchSmallerOnFlatAreas) {
  for (int bits : {8, 24, 32}) {
    for (Sample s : {Sample::kPanel, Sample::kGradient}) {
      auto unit = MakeSample(320, 200, bits, s);
      const size_t bm = EncodePicture(*unit, PictureFormat::BM).size();
      const size_t bc = EncodePicture(*unit, PictureFormat::BC).size();
      EXPECT_LT(bc * 10, bm) << bits << " bits, sample " << static_cast<int>(s);
    }
  }
}

TEST(DibUnit, WideCompressedPictureSplitsItsRows) {
  // 24-bit rows of 12000 pixels are 36000 bytes, more than the block's 16-bit row length.
  auto unit = MakeSample(12000, 3, 24, Sample::kMixed);
  auto bytes = EncodePicture(*unit, PictureFormat::BC);
  ASSERT_FALSE(bytes.empty());
  auto back = LoadPictureFromBytes(bytes);
  ASSERT_TRUE(back->HasImage);
  EXPECT_EQ(RowBytes(*back), RowBytes(*unit));
}

// ---- copies and access ----

TEST(DibUnit, ScaledCopyTakesNearestColumnsAndRows) {
  TDIBUnit u;
  u.CreateBlank(2, 2, 24);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) u.PixelAt(x, y)[0] = static_cast<uint8_t>(10 * y + x);
  }
  u.PosX = 4;
  auto big = u.ScaledCopy(4, 4);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->PosX, 4);
  const int columns[4] = {0, 0, 1, 1};
  const int rows[4] = {0, 1, 1, 1};
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(big->PixelAt(i, j)[0], 10 * rows[j] + columns[i]) << i << "," << j;
  }
  auto small = MakeSample(37, 21, 32, Sample::kNoise)->ScaledCopy(5, 3);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->Stride, 20);
  EXPECT_EQ(u.ScaledCopy(0, 4), nullptr);
}

TEST(DibUnit, CloneCopiesPixelsFormatAndPosition) {
  auto u = MakeSample(9, 7, 32, Sample::kMixed);
  u->PosX = 12;
  u->Name = "A";
  auto c = u->Clone();
  EXPECT_EQ(RowBytes(*c), RowBytes(*u));
  EXPECT_EQ(c->PosX, 12);
  EXPECT_TRUE(c->HasAlpha);
  EXPECT_TRUE(c->Name.empty());
  EXPECT_NE(c->Pixels, u->Pixels);
}

TEST(DibUnit, RowAndPixelAccessClampAndRefuse) {
  TDIBUnit u;
  EXPECT_EQ(u.RowStart(0), nullptr);
  EXPECT_FALSE(u.IsOpaqueAt(0, 0));
  u.CreateBlank(3, 4, 24);
  EXPECT_EQ(u.RowStart(0), u.Pixels + 3 * u.Stride);  // top row is the last in memory
  EXPECT_EQ(u.RowStart(-5), u.RowStart(0));
  EXPECT_EQ(u.RowStart(99), u.Pixels);
  EXPECT_EQ(u.PixelAt(2, 3), u.Pixels + 6);
  EXPECT_EQ(u.PixelAt(3, 0), nullptr);
  EXPECT_EQ(u.PixelAt(0, -1), nullptr);
  EXPECT_EQ(u.PixelAt(0, 4), nullptr);
  for (int x = 0; x < 3; ++x) EXPECT_TRUE(u.IsOpaqueAt(x, 1));
  EXPECT_FALSE(u.IsOpaqueAt(3, 1));
  EXPECT_FALSE(u.IsOpaqueAt(-1, 1));
  EXPECT_TRUE(u.IsOpaqueAt(0, 100));  // y is clamped
  u.Pixels[0] = 9;
  u.Clear();
  EXPECT_EQ(u.Pixels[0], 0);
}

// Touched follows every mark and Touch and is emptied only by its reader; new pixels count as
// touched all over.
TEST(DibUnit, TouchedRectangleCollectsMarksUntilTaken) {
  TDIBUnit u;
  u.CreateBlank(40, 30, 24);
  EXPECT_EQ(u.TakeTouched(), TDIBUnit::kAllTouched);
  EXPECT_EQ(u.TakeTouched(), TDIBUnit::kNoneTouched);
  u.AddDirtyRect(10, 20, 5, 3);
  u.ResetDirty();
  u.Touch(2, 21, 4, 22);
  EXPECT_TRUE(u.DirtyEmpty());
  EXPECT_EQ(u.TakeTouched(), (Rect{2, 20, 12, 24}));
  u.Clear();
  EXPECT_EQ(u.TakeTouched(), TDIBUnit::kAllTouched);
}

TEST(DibUnit, DirtyRectangleWidensAndResets) {
  TDIBUnit u;
  EXPECT_TRUE(u.DirtyEmpty());
  u.AddDirtyRect(10, 20, 5, 30);  // height 5, width 30
  EXPECT_EQ(u.Dirty, (Rect{10, 20, 39, 24}));
  u.AddDirtyEdges(0, 22, 15, 100);
  EXPECT_EQ(u.Dirty, (Rect{0, 20, 39, 100}));
  u.ResetDirty();
  EXPECT_EQ(u.Dirty, (Rect{2000, 2000, 0, 0}));
}

TEST(DibUnit, GdiSurfaceFlagOnlyBeforeSizing) {
  TDIBUnit u;
  u.SetGdiSurface(true);
  EXPECT_TRUE(u.GdiSurface);
  u.CreateBlank(2, 2, 24);
  u.SetGdiSurface(false);
  EXPECT_TRUE(u.GdiSurface);
}

}  // namespace
}  // namespace tessel
