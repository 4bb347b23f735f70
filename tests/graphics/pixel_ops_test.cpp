// Pixel primitives: blend table, copies, differing bytes, table and constant blends (vector path
// against the scalar reference), alpha blend and halving.
#include "graphics/pixel_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace tessel {
namespace {

// The built table sits on the heap inside Holder and is reached through table_. SetUp fills it
// with BuildBlendTable before each test body, so every PixelOps test reads a complete table.
class PixelOps : public ::testing::Test {
 protected:
  struct Holder {
    BlendTable table;
  };
  void SetUp() override { BuildBlendTable(*table_); }
  std::unique_ptr<Holder> holder_ = std::make_unique<Holder>();
  // Members initialise in declaration order, so holder_ already points at a Holder when table_
  // takes its address; declaring table_ first would read an empty holder_.
  BlendTable* table_ = &holder_->table;
};

// Each entry is a rounded product: t[100][3] = (300 + 127) / 255 = 1, and t[128][255] = 32767 /
// 255 = 128.
TEST_F(PixelOps, BlendTableEntriesAndComplementarySums) {
  const BlendTable& t = *table_;
  EXPECT_EQ(t[255][200], 200);
  EXPECT_EQ(t[0][200], 0);
  EXPECT_EQ(t[128][255], (128 * 255 + 127) / 255);
  EXPECT_EQ(t[100][3], (100 * 3 + 127) / 255);
  // Two entries with complementary weights blend a value with itself back to itself.
  for (int a = 0; a < 256; a += 17) {
    // The tolerance is one because the two entries are rounded separately, so their sum can land
    // one away from x.
    for (int x = 0; x < 256; x += 5) EXPECT_NEAR(t[a][x] + t[255 - a][x], x, 1) << a << " " << x;
  }
}

// Source pixels are four bytes with the weight in the fourth. Weight 0 leaves the destination as
// it was, 255 copies the colour, and 51 mixes as t[51][src] + t[204][dst], 204 being 255 - 51.
TEST_F(PixelOps, BlendAlphaSkipsTransparentAndCopiesOpaque) {
  // Destination 32-bit (extra step 1): its fourth byte is never touched.
  std::vector<uint8_t> dst = {1, 2, 3, 77, 4, 5, 6, 77, 7, 8, 9, 77};
  const std::vector<uint8_t> src = {100, 110, 120, 0, 100, 110, 120, 255, 200, 100, 0, 51};
  BlendAlpha(dst.data(), src.data(), 3, 1, *table_);
  const BlendTable& t = *table_;
  EXPECT_EQ(dst, (std::vector<uint8_t>{1, 2, 3, 77, 100, 110, 120, 77, static_cast<uint8_t>(t[51][200] + t[204][7]),
                                       static_cast<uint8_t>(t[51][100] + t[204][8]),
                                       static_cast<uint8_t>(t[51][0] + t[204][9]), 77}));
}

// Steps are 4 for a and 3 for dst and b, so a's fourth bytes (the 9s) are skipped, and all six
// bytes of dst, filled with 0xEE, must be overwritten by the two pixels.
TEST_F(PixelOps, BlendWithTablesUsesBothRows) {
  const BlendTable& t = *table_;
  const std::vector<uint8_t> a = {255, 0, 128, 9, 40, 50, 60, 9};
  const std::vector<uint8_t> b = {0, 255, 128, 70, 80, 90};
  std::vector<uint8_t> dst(6, 0xEE);
  BlendWithTables(t[200], t[55], a.data(), dst.data(), b.data(), 4, 3, 3, 2);
  for (int p = 0; p < 2; ++p) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(dst[p * 3 + k], static_cast<uint8_t>(t[200][a[p * 4 + k]] + t[55][b[p * 3 + k]]));
    }
  }
  // Level 0 gives the other picture, level 255 the source, exactly.
  BlendWithTables(t[0], t[255], a.data(), dst.data(), b.data(), 4, 3, 3, 2);
  EXPECT_EQ(dst, b);
}

// Level 128 over two all-255 pixels: floor(255 * 128 / 256) = 127 comes from the source and
// floor(255 * 127 / 256) = 126 from the other picture, 253 in all.
TEST_F(PixelOps, BlendConstantMmxExample) {
  const uint8_t a[3] = {255, 255, 255};
  const uint8_t b[3] = {255, 255, 255};
  uint8_t dst[3] = {};
  BlendConstantMmx(a, dst, b, 3, 3, 3, 128, 1);
  EXPECT_EQ(dst[0], 127 + 126);
  EXPECT_EQ(dst[2], 253);
  // Level 255 gives floor(src * 255 / 256): one less for any value above 0.
  const uint8_t c[3] = {0, 1, 200};
  BlendConstantMmx(c, dst, b, 3, 3, 3, 255, 1);
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dst[1], 0);
  EXPECT_EQ(dst[2], 199);
}

// Bytes per pixel of the source (a), the destination (d) and the other picture (b).
struct Steps {
  int a, d, b;
};

class BlendConstantIdentity : public ::testing::TestWithParam<Steps> {};

TEST_P(BlendConstantIdentity, VectorPathMatchesScalarReference) {
  const Steps s = GetParam();
  // The seed comes from the steps, so each instantiation replays the same rounds and a failing
  // count and alpha can be rerun.
  std::mt19937 rng(s.a * 100 + s.d * 10 + s.b);
  for (int round = 0; round < 200; ++round) {
    // Counts from 1 to 70 and every alpha from 0 to 255 can come up, so both short runs and
    // extreme levels are exercised.
    const int count = 1 + static_cast<int>(rng() % 70);
    const int alpha = static_cast<int>(rng() % 256);
    // Each buffer is exactly the run: (count - 1) * step + 3 bytes, so a read past the last
    // pixel's third byte is caught by the address sanitizer.
    auto run = [&](int step) {
      auto v = std::make_unique<uint8_t[]>(static_cast<size_t>((count - 1) * step + 3));
      for (int i = 0; i < (count - 1) * step + 3; ++i) v[i] = static_cast<uint8_t>(rng());
      return v;
    };
    auto a = run(s.a);
    auto b = run(s.b);
    auto d1 = run(s.d);
    // d2 starts as a byte-for-byte copy of d1, so both paths blend over the same destination, and
    // the comparison also covers the bytes between pixels at steps 4, 6 and 8.
    const size_t dBytes = static_cast<size_t>((count - 1) * s.d + 3);
    auto d2 = std::make_unique<uint8_t[]>(dBytes);
    std::copy(d1.get(), d1.get() + dBytes, d2.get());
    BlendConstantMmx(a.get(), d1.get(), b.get(), s.a, s.d, s.b, alpha, count);
    BlendConstantScalar(a.get(), d2.get(), b.get(), s.a, s.d, s.b, alpha, count);
    // ASSERT stops at the first round that differs, reporting its count and alpha.
    ASSERT_TRUE(std::equal(d1.get(), d1.get() + dBytes, d2.get())) << "count " << count << " alpha " << alpha;
  }
}

INSTANTIATE_TEST_SUITE_P(StepsOf, BlendConstantIdentity,
                         ::testing::Values(Steps{3, 3, 3}, Steps{4, 4, 4}, Steps{4, 3, 3}, Steps{3, 3, 4},
                                           Steps{6, 6, 6}, Steps{8, 8, 8}, Steps{8, 6, 6}, Steps{3, 4, 3}));

// Here the destination and the other picture are one buffer. The reference writes into a separate
// copy, expect, so only the vector path sees the aliasing.
TEST_F(PixelOps, BlendConstantInPlaceMatchesReference) {
  std::mt19937 rng(9);
  std::vector<uint8_t> src(3 * 333), other(3 * 333);
  for (auto& v : src) v = static_cast<uint8_t>(rng());
  for (auto& v : other) v = static_cast<uint8_t>(rng());
  auto expect = other;
  BlendConstantScalar(src.data(), expect.data(), other.data(), 3, 3, 3, 77, 333);
  BlendConstantMmx(src.data(), other.data(), other.data(), 3, 3, 3, 77, 333);  // dst is the other picture
  EXPECT_EQ(other, expect);
}

// ConvertCopy(dst, src, count, dst step, src step) moves the first three bytes of each pixel. Four
// to three drops the fourth byte, three to four keeps the destination's 99 and 98, and equal steps
// copy the pixels unchanged.
TEST_F(PixelOps, ConvertCopyBetweenPixelSizes) {
  const std::vector<uint8_t> src4 = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> dst3(6);
  ConvertCopy(dst3.data(), src4.data(), 2, 3, 4);
  EXPECT_EQ(dst3, (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));
  std::vector<uint8_t> dst4 = {0, 0, 0, 99, 0, 0, 0, 98};
  ConvertCopy(dst4.data(), dst3.data(), 2, 4, 3);
  EXPECT_EQ(dst4, (std::vector<uint8_t>{1, 2, 3, 99, 5, 6, 7, 98}));
  std::vector<uint8_t> same(8);
  ConvertCopy(same.data(), src4.data(), 2, 4, 4);
  EXPECT_EQ(same, src4);
  std::vector<uint8_t> bytes(7);
  // CopyBytes takes a plain byte count, so seven bytes stop in the middle of the second pixel.
  CopyBytes(bytes.data(), src4.data(), 7);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
}

// Each byte is shifted right by one: 255 gives 127, 1 gives 0 and 11 gives 5. The source step of 4
// skips the 77s.
TEST_F(PixelOps, HalveCopyRoundsDownAndSteps) {
  const std::vector<uint8_t> src = {255, 1, 2, 77, 9, 10, 11, 77};
  std::vector<uint8_t> dst(6, 0xEE);
  HalveCopy(dst.data(), src.data(), 2, 3, 4);
  EXPECT_EQ(dst, (std::vector<uint8_t>{127, 0, 1, 4, 5, 5}));
}

TEST(PixelOpsCpu, VectorUnitIsReported) {
#if defined(__x86_64__)
  EXPECT_TRUE(HasMmx());  // every x86-64 processor has SSE2
#else
  GTEST_SKIP() << "not an x86-64 build";
#endif
}

// count is the run length; changed lists the indices flipped in the second buffer.
struct SpanCase {
  size_t count;
  std::vector<size_t> changed;  // bytes that differ
};

class DifferingBytesTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(DifferingBytesTest, FindsTheFirstAndLastChangedByte) {
  const SpanCase& c = GetParam();
  std::vector<uint8_t> a(c.count), b(c.count);
  // Values i * 7 make neighbouring bytes distinct, and an XOR with 0x10 changes every byte it
  // touches.
  for (size_t i = 0; i < c.count; ++i) a[i] = b[i] = static_cast<uint8_t>(i * 7);
  for (size_t i : c.changed) b[i] ^= 0x10;
  // DifferingBytes yields nothing for identical or empty runs. Otherwise it gives the first and
  // last differing index, both inclusive, matching the min and max of changed.
  const std::optional<ByteSpan> span = DifferingBytes(a.data(), b.data(), c.count);
  if (c.changed.empty()) {
    EXPECT_FALSE(span);
    return;
  }
  ASSERT_TRUE(span);
  EXPECT_EQ(span->first, *std::min_element(c.changed.begin(), c.changed.end()));
  EXPECT_EQ(span->last, *std::max_element(c.changed.begin(), c.changed.end()));
}

// Runs shorter and longer than the 32-byte blocks it compares first, differences at the block edges.
INSTANTIATE_TEST_SUITE_P(Cases, DifferingBytesTest,
                         ::testing::Values(SpanCase{0, {}}, SpanCase{5, {}}, SpanCase{2400, {}}, SpanCase{1, {0}},
                                           SpanCase{5, {4}}, SpanCase{31, {0, 30}}, SpanCase{32, {31}},
                                           SpanCase{33, {32}}, SpanCase{100, {31, 32}}, SpanCase{100, {63, 64, 99}},
                                           SpanCase{2400, {1200}}, SpanCase{2400, {0, 2399}}));

}  // namespace
}  // namespace tessel
