// Golden pictures of the compositor's transitions and effects on small generated units, drawn at the
// scalar level and at the processor's best vector level (both must give the expected picture; the
// update switch rewrites expected pictures from the scalar drawing only).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "graphics/compositor.h"
#include "graphics/compositor_fixtures.h"
#include "support/golden.h"

namespace tessel {
namespace {

constexpr int kW = 64, kH = 48;

// The pictures every case draws with.
struct Scene {
  std::unique_ptr<TDIBUnit> next = test::Gradient(kW, kH);      // the new picture
  std::unique_ptr<TDIBUnit> old = test::Checks(kW, kH, 8);      // the picture being replaced
  std::unique_ptr<TDIBUnit> mask = test::RadialMask(kW, kH);    // rule of the wipes
  std::unique_ptr<TDIBUnit> sprite = test::DiscSprite(30, 26);  // 32-bit with soft edges
};

struct GoldenCase {
  const char* name;
  std::function<void(TDIBBox&, Scene&)> draw;  // draws onto the screen, which starts as `old`
};

std::ostream& operator<<(std::ostream& os, const GoldenCase& c) { return os << c.name; }

void CrossFade(TDIBBox& box, Scene& s, int level, bool mmx, int mode) {
  box.UseMmx = mmx;
  box.Blend(nullptr, s.next.get(), s.old.get(), 0, 0, level, mode);
}

const GoldenCase kCases[] = {
    {"blend_table_0", [](TDIBBox& b, Scene& s) { CrossFade(b, s, 0, false, 0); }},
    {"blend_table_64", [](TDIBBox& b, Scene& s) { CrossFade(b, s, 64, false, 0); }},
    {"blend_table_128", [](TDIBBox& b, Scene& s) { CrossFade(b, s, 128, false, 0); }},
    {"blend_table_255", [](TDIBBox& b, Scene& s) { CrossFade(b, s, 255, false, 0); }},
    {"blend_mmx_0", [](TDIBBox& b, Scene& s) { CrossFade(b, s, 0, true, 0); }},
    {"blend_mmx_64", [](TDIBBox& b, Scene& s) { CrossFade(b, s, 64, true, 0); }},
    {"blend_mmx_128", [](TDIBBox& b, Scene& s) { CrossFade(b, s, 128, true, 0); }},
    {"blend_mmx_255", [](TDIBBox& b, Scene& s) { CrossFade(b, s, 255, true, 0); }},
    {"blend_checker_table_192", [](TDIBBox& b, Scene& s) { CrossFade(b, s, 192, false, 1); }},
    {"blend_checker_mmx_placed",
     [](TDIBBox& b, Scene& s) {
       b.UseMmx = true;
       b.Blend(nullptr, s.sprite.get(), s.old.get(), 41, -5, 160, 2);
     }},
    {"wipe_below_100",
     [](TDIBBox& b, Scene& s) { b.WipeBelow(nullptr, s.next.get(), 100, s.mask.get(), s.old.get()); }},
    {"wipe_above_100",
     [](TDIBBox& b, Scene& s) { b.WipeAbove(nullptr, s.next.get(), 100, s.mask.get(), s.old.get()); }},
    {"soft_wipe_-96", [](TDIBBox& b, Scene& s) { b.SoftWipe(nullptr, s.next.get(), -96, s.mask.get(), s.old.get()); }},
    {"mosaic_6", [](TDIBBox& b, Scene& s) { b.Mosaic(nullptr, s.next.get(), 6); }},
    {"shift_row_wave",
     [](TDIBBox& b, Scene& s) {
       static const int kWave[8] = {0, 3, 5, 3, 0, -3, -5, -3};
       for (int row = 0; row < kH; ++row) b.ShiftRow(nullptr, s.next.get(), kWave[row % 8], row);
     }},
    {"composite_sprite", [](TDIBBox& b, Scene& s) { b.Composite(nullptr, s.next.get(), 40, 30, s.sprite.get()); }},
    {"draw_sprite_clipped", [](TDIBBox& b, Scene& s) { b.Draw(nullptr, s.sprite.get(), -8, 28); }},
    {"darken_rect", [](TDIBBox& b, Scene& s) { b.DarkenRect(nullptr, s.next.get(), 8, 30, 70, 60); }},
    {"round_rect",
     [](TDIBBox& b, Scene& s) {
       b.SetPen(kPenSolid, 2, 0xFFFF00);
       b.SetHollowBrush();
       b.RoundRect(Rect{6, 4, 58, 44}, 32, 32);
     }},
};

class CompositorGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CompositorGolden, MatchesExpectedPicture) {
  for (SimdLevel level : {SimdLevel::Scalar, DetectSimdLevel()}) {
    auto box = test::MakeBox(kW, kH);
    box->Simd = level;
    Scene scene;
    box->CopyAll(box->Screen.get(), scene.old.get());
    GetParam().draw(*box, scene);
    // The scalar drawing is the reference; a vector path is compared with it even while the
    // expected pictures are being rewritten.
    const auto update = level == SimdLevel::Scalar ? test::GoldenUpdate::kAllowed : test::GoldenUpdate::kCompareOnly;
    EXPECT_TRUE(test::MatchesGolden(*box->Screen, std::string("compositor/") + GetParam().name, update))
        << "level " << static_cast<int>(level);
  }
}

// With the update switch on, a check that may update rewrites its expected picture, and a
// compare-only check (a vector path) still fails on a difference and leaves that picture alone.
TEST(GoldenUpdateSwitch, RewritesOnlyFromChecksThatMayUpdate) {
  const std::string name = "compositor/update-switch-" + std::to_string(::getpid());
  const char* before = std::getenv("TESSEL_UPDATE_GOLDEN");
  const std::string saved = before ? before : "";
  ::setenv("TESSEL_UPDATE_GOLDEN", "1", 1);
  auto reference = test::Gradient(8, 6);
  auto other = test::Checks(8, 6, 2);
  EXPECT_TRUE(test::MatchesGolden(*reference, name, test::GoldenUpdate::kAllowed));
  EXPECT_FALSE(test::MatchesGolden(*other, name, test::GoldenUpdate::kCompareOnly));
  if (before) {
    ::setenv("TESSEL_UPDATE_GOLDEN", saved.c_str(), 1);
  } else {
    ::unsetenv("TESSEL_UPDATE_GOLDEN");
  }
  EXPECT_TRUE(test::MatchesGolden(*reference, name, test::GoldenUpdate::kCompareOnly));  // still the reference
  std::error_code ec;
  std::filesystem::remove(test::GoldenPath(name), ec);
  std::filesystem::remove(test::GoldenPath(name + "-actual"), ec);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompositorGolden, ::testing::ValuesIn(kCases), [](const auto& param_info) {
  std::string name = param_info.param.name;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
}  // namespace tessel
