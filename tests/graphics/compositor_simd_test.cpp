// Vector row kernels and the operations built on them give exactly the bytes of the scalar reference,
// on random data with odd widths, unaligned rows and clipping.
#include <gtest/gtest.h>

#include <random>

#include "graphics/compositor.h"
#include "graphics/compositor_fixtures.h"
#include "graphics/compositor_kernels.h"

namespace tessel {
namespace {

// Returns n uniform random bytes; each test seeds its own generator, so a failing case repeats
// with the same data.
std::vector<uint8_t> RandomBytes(size_t n, std::mt19937& rng) {
  std::vector<uint8_t> v(n);
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : v) b = static_cast<uint8_t>(byte(rng));
  return v;
}

// Runs every kernel test once per vector level and compares it against the scalar level as the
// reference.
class SimdKernels : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    // Levels compare by their enum order, so any level above the one the processor reports is
    // skipped rather than run.
    if (GetParam() > DetectSimdLevel()) GTEST_SKIP() << "processor lacks this level";
    // The table-driven kernels take this table as input, and the scalar reference reads the same
    // one.
    BuildBlendTable(table_);
  }
  BlendTable table_;
};

// Lengths around every vector width, starting at odd addresses.
const int kLengths[] = {1, 2, 5, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 97, 129, 301};

// Every buffer is one byte longer than needed and every pointer starts at index 1, so rows begin
// at odd addresses.
TEST_P(SimdKernels, ConstantBlendsMatchTheReference) {
  std::mt19937 rng(1);
  for (int pixels : kLengths)
    for (int level : {0, 1, 64, 127, 128, 200, 254, 255})
      for (int checker = 0; checker < 2; ++checker) {
        const int bytes = pixels * 3;
        auto src = RandomBytes(bytes + 1, rng), other = RandomBytes(bytes + 1, rng), dst = RandomBytes(bytes + 1, rng);
        std::vector<uint8_t> select(bytes + 1, 0);
        // Selects every second pixel, starting with pixel 0, by setting all three of its bytes to
        // 0xFF; the pixels between keep 0, so the checkerboard path is compared too.
        for (int i = 0; i < pixels; i += 2) std::fill_n(&select[1 + i * 3], 3, 0xFF);
        // A null selection is the plain whole-row blend; checker 1 passes the pattern, offset by
        // the same one byte.
        const uint8_t* sel = checker ? select.data() + 1 : nullptr;
        for (bool mmx : {false, true}) {
          auto expected = dst, actual = dst;
          if (mmx) {
            // The length passed here is a byte count, pixels * 3, not a pixel count.
            kernels::BlendMmxRow(SimdLevel::Scalar, src.data() + 1, other.data() + 1, expected.data() + 1, bytes, level,
                                 sel);
            kernels::BlendMmxRow(GetParam(), src.data() + 1, other.data() + 1, actual.data() + 1, bytes, level, sel);
          } else {
            kernels::BlendTableRow(SimdLevel::Scalar, table_, src.data() + 1, other.data() + 1, expected.data() + 1,
                                   bytes, level, sel);
            kernels::BlendTableRow(GetParam(), table_, src.data() + 1, other.data() + 1, actual.data() + 1, bytes,
                                   level, sel);
          }
          // ASSERT stops at the first mismatch, and the message names the length, level and path
          // that failed.
          ASSERT_EQ(actual, expected) << "pixels " << pixels << " level " << level << " mmx " << mmx;
        }
      }
}

TEST_P(SimdKernels, RuleWipesMatchTheReference) {
  std::mt19937 rng(2);
  for (int pixels : kLengths)
    for (int limit : {0, 1, 100, 254, 255})
      for (bool atMost : {false, true}) {
        // The mask has one byte per pixel while the colour buffers have three.
        auto src = RandomBytes(pixels * 3 + 1, rng), other = RandomBytes(pixels * 3 + 1, rng);
        auto mask = RandomBytes(pixels + 1, rng);
        // Both outputs start as the same zeroed buffer, so bytes a kernel fails to write, and any
        // written past the row, also show up as differences.
        std::vector<uint8_t> expected(pixels * 3 + 1, 0), actual = expected;
        kernels::WipeRow(SimdLevel::Scalar, src.data() + 1, other.data() + 1, mask.data() + 1, expected.data() + 1,
                         pixels, static_cast<uint8_t>(limit), atMost);
        kernels::WipeRow(GetParam(), src.data() + 1, other.data() + 1, mask.data() + 1, actual.data() + 1, pixels,
                         static_cast<uint8_t>(limit), atMost);
        ASSERT_EQ(actual, expected) << "pixels " << pixels << " limit " << limit;
      }
}

TEST_P(SimdKernels, SoftWipeMatchesTheReference) {
  std::mt19937 rng(3);
  for (int pixels : kLengths)
    for (int offset : {-255, -200, -1, 0, 1, 77, 255}) {
      auto src = RandomBytes(pixels * 3 + 1, rng), other = RandomBytes(pixels * 3 + 1, rng);
      auto mask = RandomBytes(pixels + 1, rng);
      std::vector<uint8_t> expected(pixels * 3 + 1, 0), actual = expected;
      kernels::SoftWipeRow(SimdLevel::Scalar, table_, src.data() + 1, other.data() + 1, mask.data() + 1,
                           expected.data() + 1, pixels, offset);
      kernels::SoftWipeRow(GetParam(), table_, src.data() + 1, other.data() + 1, mask.data() + 1, actual.data() + 1,
                           pixels, offset);
      ASSERT_EQ(actual, expected) << "pixels " << pixels << " offset " << offset;
    }
}

TEST_P(SimdKernels, SoftWipeCoversEveryWeightAndValue) {
  // Every weight c against a whole run of source values, against random `other` values.
  std::mt19937 rng(4);
  // 256 * 256 / 3 + 1 is 21846 pixels, or 65538 colour bytes, so src, set to each byte index taken
  // mod 256, runs through every value more than 256 times.
  const int pixels = 256 * 256 / 3 + 1;
  std::vector<uint8_t> mask(pixels), src(pixels * 3), other = RandomBytes(pixels * 3, rng);
  for (int i = 0; i < pixels * 3; ++i) src[i] = static_cast<uint8_t>(i);
  // mask = i * 3 / 256 climbs from 0 to 255 (pixel 21845 gives 65535 / 256 = 255); the pixels
  // sharing one weight span about 256 bytes, so each weight meets every source value.
  for (int i = 0; i < pixels; ++i) mask[i] = static_cast<uint8_t>(i * 3 / 256);
  std::vector<uint8_t> actual(pixels * 3);
  kernels::SoftWipeRow(GetParam(), table_, src.data(), other.data(), mask.data(), actual.data(), pixels, 0);
  for (int i = 0; i < pixels * 3; ++i) {
    const int c = mask[i / 3];
    // With offset 0 the weight is the mask byte itself, c for the source and 255 - c for other,
    // summed from the table and truncated to a byte.
    ASSERT_EQ(actual[i], static_cast<uint8_t>(table_[c][src[i]] + table_[255 - c][other[i]])) << i;
  }
}

TEST_P(SimdKernels, SpriteOverMatchesTheReference) {
  std::mt19937 rng(5);
  for (int pixels : kLengths) {
    auto sprite = RandomBytes(pixels * 4 + 1, rng), under = RandomBytes(pixels * 3 + 1, rng);
    // Every third pixel gets alpha exactly 0 (i even) or 255 (i odd), alternating, so both exact
    // ends are hit among the random alphas.
    for (int i = 0; i < pixels; i += 3) sprite[1 + i * 4 + 3] = (i % 2) ? 255 : 0;
    std::vector<uint8_t> expected(pixels * 3 + 1, 0), actual = expected;
    kernels::SpriteOverRow(SimdLevel::Scalar, table_, sprite.data() + 1, under.data() + 1, expected.data() + 1, pixels);
    kernels::SpriteOverRow(GetParam(), table_, sprite.data() + 1, under.data() + 1, actual.data() + 1, pixels);
    ASSERT_EQ(actual, expected) << "pixels " << pixels;
    // In place (out = under), as Draw uses it.
    auto inPlace = under;
    // Compared from index 1, since inPlace keeps under's leading byte while expected's is zero.
    kernels::SpriteOverRow(GetParam(), table_, sprite.data() + 1, inPlace.data() + 1, inPlace.data() + 1, pixels);
    ASSERT_TRUE(std::equal(expected.begin() + 1, expected.end(), inPlace.begin() + 1)) << "pixels " << pixels;
  }
}

TEST_P(SimdKernels, HalveMatchesTheReference) {
  std::mt19937 rng(6);
  for (int pixels : kLengths) {
    auto src = RandomBytes(pixels * 3 + 1, rng);
    std::vector<uint8_t> expected(pixels * 3 + 1, 0), actual = expected;
    // HalveRow also takes a byte count.
    kernels::HalveRow(SimdLevel::Scalar, src.data() + 1, expected.data() + 1, pixels * 3);
    kernels::HalveRow(GetParam(), src.data() + 1, actual.data() + 1, pixels * 3);
    ASSERT_EQ(actual, expected) << "pixels " << pixels;
  }
}

TEST_P(SimdKernels, UniformBlocksTakeTheShortcutsWithTheSameResult) {
  // Whole vector blocks of transparent or opaque sprite pixels and of saturated soft-wipe weights.
  std::mt19937 rng(7);
  const int pixels = 200;
  auto sprite = RandomBytes(pixels * 4, rng), under = RandomBytes(pixels * 3, rng), src = RandomBytes(pixels * 3, rng);
  std::vector<uint8_t> mask(pixels);
  for (int i = 0; i < pixels; ++i) {
    // Pixels 0 to 63 are fully transparent and 64 to 127 fully opaque, giving whole vector blocks
    // of each; the rest keep random alpha.
    sprite[i * 4 + 3] = i < 64 ? 0 : (i < 128 ? 255 : sprite[i * 4 + 3]);
    // The mask follows the same layout with weights 0 and 255, then i itself for pixels 128 to
    // 199.
    mask[i] = i < 64 ? 0 : (i < 128 ? 255 : static_cast<uint8_t>(i));
  }
  for (bool inPlace : {false, true}) {
    std::vector<uint8_t> expected = under, actual = under;
    // Both separate outputs start as 9, so when the kernel writes in place they must stay
    // untouched, and when it writes out they must match.
    std::vector<uint8_t> outE(pixels * 3, 9), outA(pixels * 3, 9);
    kernels::SpriteOverRow(SimdLevel::Scalar, table_, sprite.data(), expected.data(),
                           inPlace ? expected.data() : outE.data(), pixels);
    kernels::SpriteOverRow(GetParam(), table_, sprite.data(), actual.data(), inPlace ? actual.data() : outA.data(),
                           pixels);
    // In place the result lands in expected and actual; otherwise under must be unchanged in both.
    ASSERT_EQ(actual, expected);
    ASSERT_EQ(outA, outE);
  }
  for (int offset : {-255, -20, 0, 30, 255}) {
    std::vector<uint8_t> expected(pixels * 3), actual(pixels * 3);
    kernels::SoftWipeRow(SimdLevel::Scalar, table_, src.data(), under.data(), mask.data(), expected.data(), pixels,
                         offset);
    kernels::SoftWipeRow(GetParam(), table_, src.data(), under.data(), mask.data(), actual.data(), pixels, offset);
    ASSERT_EQ(actual, expected) << offset;
  }
}

// Scalar is left out here because it is the reference every case compares against.
INSTANTIATE_TEST_SUITE_P(Levels, SimdKernels, ::testing::Values(SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2));

// ---- Whole operations: vector level against scalar, random units and placements ----

class SimdOperations : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (GetParam() > DetectSimdLevel()) GTEST_SKIP() << "processor lacks this level";
  }

  // Runs `op` on two identical screens, one at the scalar level and one at the tested level.
  template <class Op>
  void Compare(int screenW, int screenH, std::mt19937& rng, const Op& op, const std::string& what) {
    // Both boxes get the same random starting screen, so differences come only from the level; the
    // starting unit also advances rng.
    auto scalar = test::MakeBox(screenW, screenH);
    auto vector = test::MakeBox(screenW, screenH);
    auto start = test::RandomUnit(screenW, screenH, 24, rng);
    scalar->CopyAll(scalar->Screen.get(), start.get());
    vector->CopyAll(vector->Screen.get(), start.get());
    scalar->Simd = SimdLevel::Scalar;
    vector->Simd = GetParam();
    op(*scalar);
    op(*vector);
    ASSERT_EQ(test::AllPixels(*vector->Screen), test::AllPixels(*scalar->Screen)) << what;
    // The dirty rectangle must match as well as the pixels, so a vector path may not mark more or
    // less than the scalar one.
    ASSERT_EQ(vector->Screen->Dirty, scalar->Screen->Dirty) << what;
  }
};

TEST_P(SimdOperations, DrawCompositeAndCellBlendsOfSprites) {
  std::mt19937 rng(10);
  std::uniform_int_distribution<int> size(1, 90), pos(-40, 120);
  for (int round = 0; round < 40; ++round) {
    // OR-ing with 1 keeps the width odd, so rows always end with a partial vector; heights run
    // from 1 to 9.
    const int w = size(rng) | 1, h = size(rng) % 9 + 1;
    auto sprite = test::RandomSprite(w, h, rng);
    auto under = test::RandomUnit(101, 37, 24, rng);
    // Positions run well past the 101x37 screen on both sides; the % 40 keeps y between -39 and
    // 39, since % keeps the sign.
    const int x = pos(rng), y = pos(rng) % 40;
    const std::string what =
        "sprite " + std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(x) + "," + std::to_string(y);
    Compare(
        101, 37, rng, [&](TDIBBox& box) { box.Draw(nullptr, sprite.get(), x, y); }, "Draw " + what);
    Compare(
        101, 37, rng, [&](TDIBBox& box) { box.Composite(nullptr, under.get(), x, y, sprite.get()); },
        "Composite " + what);
    Compare(
        101, 37, rng,
        [&](TDIBBox& box) {
          // The cell rectangle starts one column right of the sprite and ends short of it; for
          // narrow sprites its right edge lies left of its left edge.
          box.CellRect = Rect{x + 1, y, x + w - 3, y + h};
          box.DrawInCellRect(sprite.get(), x, y);
        },
        "DrawInCellRect " + what);
  }
}

TEST_P(SimdOperations, CrossFadesOnBothPathsAndCheckerboards) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> size(1, 120), pos(-60, 100), level(0, 255);
  for (int round = 0; round < 40; ++round) {
    const int w = size(rng), h = size(rng) % 11 + 1;
    auto src = test::RandomUnit(w, h, 24, rng);
    auto other = test::RandomUnit(103, 29, 24, rng);
    // Each round uses one of modes 0, 1 and 2, the whole-area blend and the two checkerboards, and
    // a random level from 0 to 255.
    const int x = pos(rng), y = pos(rng) % 30, l = level(rng), mode = round % 3;
    for (bool mmx : {false, true})
      Compare(
          103, 29, rng,
          [&](TDIBBox& box) {
            // The same case runs on both the table path and the multimedia path.
            box.UseMmx = mmx;
            box.Blend(nullptr, src.get(), other.get(), x, y, l, mode);
          },
          "Blend " + std::to_string(w) + "x" + std::to_string(h) + " mode " + std::to_string(mode));
  }
}

TEST_P(SimdOperations, RuleAndSoftWipes) {
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> size(1, 140), threshold(-20, 280);
  for (int round = 0; round < 30; ++round) {
    const int w = size(rng), h = size(rng) % 13 + 1;
    auto src = test::RandomUnit(w, h, 24, rng);
    auto other = test::RandomUnit(107, 23, 24, rng);
    // The 8-bit mask is at least as wide as both the source and the screen.
    auto mask = test::RandomUnit(std::max(w, 107), 23, 8, rng);
    // Thresholds run below 0 and past 255, so the sign and out-of-byte-range cases are compared
    // too.
    const int t = threshold(rng);
    Compare(
        107, 23, rng, [&](TDIBBox& box) { box.WipeBelow(nullptr, src.get(), t, mask.get(), other.get()); },
        "WipeBelow " + std::to_string(t));
    Compare(
        107, 23, rng, [&](TDIBBox& box) { box.WipeAbove(nullptr, src.get(), t, mask.get(), other.get()); },
        "WipeAbove " + std::to_string(t));
    // t * 2 - 280 spans -320 to 280, past both ends of the soft-wipe offset.
    Compare(
        107, 23, rng, [&](TDIBBox& box) { box.SoftWipe(nullptr, src.get(), t * 2 - 280, mask.get(), other.get()); },
        "SoftWipe " + std::to_string(t * 2 - 280));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, SimdOperations, ::testing::Values(SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2));

}  // namespace
}  // namespace tessel
