// The "TX0" picture compression: results, each code form, damaged blocks, compressor round trips.
#include "formats/picture_compression.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/byte_writer.h"

namespace tessel {
namespace {

// Builds a block of four head bytes, then the row length and row count as little-endian 16-bit
// values, then the codes.
std::vector<uint8_t> Block(int16_t rowLength, int16_t rowCount, const std::vector<uint8_t>& codes,
                           const char* head = "TX04") {
  ByteWriter w;
  w.WriteBytes(std::string_view(head, 4));
  w.WriteI16LE(rowLength);
  w.WriteI16LE(rowCount);
  w.WriteBytes(codes);
  return std::move(w.bytes());
}

TEST(PictureCompression, SignatureAndVersionResults) {
  // The output is filled with 0xAA so that any write for a refused block would show.
  std::vector<uint8_t> out(8 + kPictureSpareBytes, 0xAA);
  for (char version : {'0', '3', '5', 'x'}) {
    std::string head = "TX0";
    head += version;
    // The same "TX0" head with another version character gives 0. A different head and a 2-byte
    // block each give -1.
    EXPECT_EQ(DecompressPicture(Block(4, 2, {1, 2, 0x07, 6}, head.c_str()), out), 0) << version;
  }
  EXPECT_EQ(DecompressPicture(Block(4, 2, {1, 2, 0x07, 6}, "TY04"), out), -1);
  EXPECT_EQ(DecompressPicture(std::vector<uint8_t>{'T', 'X'}, out), -1);
  for (uint8_t b : out) ASSERT_EQ(b, 0xAA);  // nothing written
  // The valid block decodes to 4 * 2 = 8 bytes.
  EXPECT_EQ(DecompressPicture(Block(4, 2, {1, 2, 0x07, 6}), out), 8);
}

struct CodeCase {
  std::string name;
  int16_t rowLength;
  std::vector<uint8_t> codes;  // after the two literal bytes 10, 20
  std::vector<uint8_t> expect;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class PictureCompressionCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PictureCompressionCodes, ProduceTheirBytes) {
  const CodeCase& c = GetParam();
  // The row count comes from the expected size: 8 bytes at row length 4 give 2 rows.
  const int16_t rows = static_cast<int16_t>(c.expect.size() / c.rowLength);
  // Every case starts with the literals 10 and 20, so its codes have earlier bytes to copy from.
  std::vector<uint8_t> codes = {10, 20};
  codes.insert(codes.end(), c.codes.begin(), c.codes.end());
  std::vector<uint8_t> out(c.expect.size() + kPictureSpareBytes);
  // The result is the picture size, and only those bytes are compared; any overrun into the spare
  // bytes is not checked here.
  ASSERT_EQ(DecompressPicture(Block(c.rowLength, rows, codes), out), static_cast<int64_t>(c.expect.size()));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.expect.size()), c.expect);
}

INSTANTIATE_TEST_SUITE_P(Forms, PictureCompressionCodes,
                         ::testing::Values(
                             // 0x09: distance 2, count 3 after 10, 20.
                             CodeCase{"ShortDistanceTwo", 5, {0x09}, {10, 20, 10, 20, 10}},
                             CodeCase{"RunOfLastByte", 6, {0x02}, {10, 20, 20, 20, 20, 20}},
                             CodeCase{"CountFromNextByte", 7, {0x07, 5}, {10, 20, 20, 20, 20, 20, 20}},
                             CodeCase{"Literal", 5, {0xE2, 1, 2, 3}, {10, 20, 1, 2, 3}},
                             CodeCase{"FarWithCountByte", 6, {0xC1, 99, 4}, {10, 20, 10, 20, 10, 20}},
                             // One row up: from i - (A + 8) + o; with A = 4, i = 4 and o = 8 the source is out[0].
                             CodeCase{"RowUp", 4, {0xE1, 1, 2, 0x60, 0x60}, {10, 20, 1, 2, 10, 20, 1, 2}},
                             CodeCase{"RowUpCountByte", 4, {0xE1, 1, 2, 0x63, 4}, {10, 20, 1, 2, 10, 20, 1, 2}},
                             // Two rows up: from i - (2A + 8) + o; with A = 2, i = 4 and o = 8 the source is out[0].
                             CodeCase{"TwoRowsUp", 2, {0xE1, 1, 2, 0xA2}, {10, 20, 1, 2, 10, 20, 1, 2}},
                             // A last code may run past N into the spare bytes.
                             CodeCase{"RunPastEnd", 3, {0x06}, {10, 20, 20}}),
                         [](const auto& param) { return param.param.name; });

TEST(PictureCompression, WritesIntoSpareButNeverBeyond) {
  std::vector<uint8_t> out(3 + kPictureSpareBytes, 0);
  ASSERT_EQ(DecompressPicture(Block(3, 1, {10, 20, 0x07, 255}), out), 3);
  // The last code's run reaches byte 256 of the spare area, which still holds the repeated byte
  // 20.
  EXPECT_EQ(out[256], 20);
  std::vector<uint8_t> small(3 + kPictureSpareBytes - 1);
  // With one byte less than the spare area the run would not fit, and the block is reported as
  // damaged instead.
  EXPECT_EQ(DecompressPicture(Block(3, 1, {10, 20, 0x07, 255}), small), kPictureDamaged);
}

TEST(PictureCompression, DamagedBlocksStop) {
  std::vector<uint8_t> out(64 + kPictureSpareBytes);
  EXPECT_EQ(DecompressPicture(Block(8, 8, {1, 2, 0x3F, 3}), out), kPictureDamaged);    // before the start
  EXPECT_EQ(DecompressPicture(Block(8, 8, {1, 2, 0x40}), out), kPictureDamaged);       // row up at row 0
  EXPECT_EQ(DecompressPicture(Block(8, 8, {1, 2, 0x07}), out), kPictureDamaged);       // count missing
  EXPECT_EQ(DecompressPicture(Block(8, 8, {1, 2, 0x07, 9}), out), kPictureDamaged);    // ends early
  EXPECT_EQ(DecompressPicture(Block(8, 8, {1}), out), kPictureDamaged);                // literal missing
  EXPECT_EQ(DecompressPicture(Block(-8, 8, {1, 2}), out), kPictureDamaged);            // negative size
  EXPECT_EQ(DecompressPicture(Block(8, 9, {1, 2, 0x07, 255}), out), kPictureDamaged);  // too large
  EXPECT_EQ(DecompressPicture(std::vector<uint8_t>{'T', 'X', '0', '4', 8, 0}, out), kPictureDamaged);
  // A code of count 0 makes no progress but still uses up input, so decoding ends.
  std::vector<uint8_t> zeros = {1, 2};
  // Each of the 1000 repetitions consumes three input bytes without advancing the output.
  for (int k = 0; k < 1000; ++k) zeros.insert(zeros.end(), {0xC0, 0, 0});
  EXPECT_EQ(DecompressPicture(Block(8, 8, zeros), out), kPictureDamaged);
}

struct Shape {
  int rowLength, rowCount;
  int kind;  // 0 noise, 1 runs, 2 rows repeating with shifts, 3 all one value
};

class PictureCompressionRoundTrip : public ::testing::TestWithParam<Shape> {};

TEST_P(PictureCompressionRoundTrip, DecodesToTheInput) {
  const Shape s = GetParam();
  // The seed depends only on the shape, so each shape gets the same input on every run.
  std::mt19937 rng(static_cast<uint32_t>(s.rowLength * 7 + s.kind));
  const size_t n = static_cast<size_t>(s.rowLength) * s.rowCount;
  std::vector<uint8_t> data(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t x = i % s.rowLength;
    const size_t y = i / s.rowLength;
    switch (s.kind) {
      case 0:
        data[i] = static_cast<uint8_t>(rng());
        break;
      case 1:
        // Kind 1 keeps the previous byte six times in seven on average, which produces runs.
        data[i] = static_cast<uint8_t>((rng() % 7 == 0) ? rng() : (i > 0 ? data[i - 1] : 0));
        break;
      case 2:
        // Kind 2 shifts each row by y % 3, so rows three apart are identical.
        data[i] = static_cast<uint8_t>((x + (y % 3)) * 37 ^ (x / 5));
        break;
      default:
        data[i] = 0x5A;
        break;
    }
  }
  const auto block = CompressPicture(data, s.rowLength, s.rowCount);
  ASSERT_FALSE(block.empty());
  std::vector<uint8_t> out(n + kPictureSpareBytes);
  ASSERT_EQ(DecompressPicture(block, out), static_cast<int64_t>(n));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
  if (s.kind == 3 && n > 1000) {
    // A constant picture of over 1000 bytes must compress to under about a fiftieth: for 2400 * 20
    // = 48000 bytes, the block may be at most 961 bytes.
    EXPECT_LT(block.size() * 50, n + 50);
  }
}

// The shapes range from a single byte to row length 32767, the largest value the 16-bit row field
// holds.
INSTANTIATE_TEST_SUITE_P(Shapes, PictureCompressionRoundTrip,
                         ::testing::Values(Shape{1, 1, 0}, Shape{2, 1, 3}, Shape{3, 7, 0}, Shape{4, 50, 1},
                                           Shape{5, 40, 2}, Shape{12, 30, 2}, Shape{300, 40, 0}, Shape{300, 40, 1},
                                           Shape{2400, 20, 2}, Shape{2400, 20, 3}, Shape{32767, 2, 1}));

TEST(PictureCompression, PredictionRoundTripsAndLeavesPadding) {
  std::vector<uint8_t> rows = {10, 20, 30, 11, 21, 31, 7, 9, 250, 0, 5, 1, 2, 3, 8, 8};
  const auto original = rows;
  ApplyHorizontalPrediction(rows.data(), 2, 2, 8, 3);
  // Each pixel after the first in a row becomes its difference, mod 256, from the byte three
  // places before: 11 - 10 = 1, and 1 - 250 wraps to 7. The last two bytes of each 8-byte row keep
  // their values.
  EXPECT_EQ(rows, (std::vector<uint8_t>{10, 20, 30, 1, 1, 1, 7, 9, 250, 0, 5, 7, 2, 254, 8, 8}));
  UndoHorizontalPrediction(rows.data(), 2, 2, 8, 3);
  EXPECT_EQ(rows, original);
}

}  // namespace
}  // namespace tessel
