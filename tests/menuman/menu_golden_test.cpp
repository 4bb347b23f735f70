// Golden frames of menus: a disabled and a hidden item beside a focused one, a slider being
// dragged, and a menu laid over a clean background picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menu_fixture.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

// One golden frame. `name` names the test and the golden file under "menus/". `with_base` decides
// whether the picture set carries a base picture. `steer` drives the loaded menu, with both slider
// ranges already set, before the screen is compared.
struct GoldenMenuCase {
  std::string name;
  bool with_base;
  std::function<void(TMenuMan&, TDIBBox&)> steer;
};

class MenuGolden : public MenuTest, public ::testing::WithParamInterface<GoldenMenuCase> {};

// Each case starts from a black screen. Pixels that the menu never draws then compare as black in
// the golden frame.
TEST_P(MenuGolden, FrameMatches) {
  const GoldenMenuCase& c = GetParam();
  auto menu = LoadStandard(c.with_base);
  SetRanges(*menu);
  box_.Fill(nullptr, 0, 0, 0);
  c.steer(*menu, box_);
  EXPECT_TRUE(MatchesGolden(*box_.Screen, "menus/" + c.name));
}

// A background picture for the menus drawn without a base picture; lives for the whole run.
TDIBUnit* Backdrop() {
  // Built once on first call from the striped base pattern, with green replaced by (x * y) % 97 +
  // 100, a range of 100 to 196. The base pattern's green is only ever 30 or 70.
  static const std::unique_ptr<TDIBUnit> backdrop = [] {
    auto unit = BasePicture(kScreenW, kScreenH);
    for (int y = 0; y < kScreenH; ++y) {
      for (int x = 0; x < kScreenW; ++x) unit->PixelAt(x, y)[1] = static_cast<uint8_t>((x * y) % 97 + 100);
    }
    return unit;
  }();
  // The static owns the unit until the program ends, so a menu may keep this pointer through any
  // test.
  return backdrop.get();
}

// The generator below turns each case's name into the test name, so names must keep to the
// letters, digits and underscores that gtest accepts.
INSTANTIATE_TEST_SUITE_P(Menus, MenuGolden,
                         ::testing::Values(GoldenMenuCase{"disabled_and_hidden_items", true,
                                                          [](TMenuMan& menu, TDIBBox&) {
                                                            // LOAD disabled, BAR hidden, and VOLUME at 4 of 10
                                                            // on its 100-pixel track: the knob sits 40 pixels
                                                            // along, at x 60.
                                                            menu.SetEnabled(kLoad, false);
                                                            menu.SetItemShown(kBar, false);
                                                            menu.SetValue(kVolume, 4);
                                                            // (20, 15) lies past START's transparent columns 10
                                                            // to 17.
                                                            menu.MouseMove(20, 15);  // START focused; the move redraws
                                                          }},
                                           GoldenMenuCase{"slider_dragged", true,
                                                          [](TMenuMan& menu, TDIBBox&) {
                                                            // BAR at 2 of 6 on its 60-pixel track puts the knob
                                                            // 20 pixels down, at y 60.
                                                            menu.SetValue(kBar, 2);
                                                            // The drag tests all start after a Draw, which
                                                            // records each knob's drawn place.
                                                            menu.Draw();
                                                            // (24, 66) is 4 pixels into the VOLUME knob at x 20
                                                            // to 27, y 60 to 71, so this focuses VOLUME.
                                                            menu.OnMouseMove(0, 24, 66);
                                                            menu.MouseDown(0, 0, 24, 66);
                                                            // x 81 minus the 4-pixel grab is 77, which is 57
                                                            // pixels along the track. That is 5.7 steps, and
                                                            // truncate(5.7 + 0.5) gives 6.
                                                            menu.OnMouseMove(0, 24 + 57,
                                                                             66);  // value 6: the knob 60 pixels along
                                                            // No MouseUp follows, so the frame shows the slider
                                                            // still held mid-drag.
                                                            menu.Draw();
                                                          }},
                                           GoldenMenuCase{"over_background", false,
                                                          [](TMenuMan& menu, TDIBBox&) {
                                                            // The menu only points at the backdrop. The static
                                                            // in Backdrop keeps it alive.
                                                            menu.background = Backdrop();
                                                            menu.SetChecked(kStart, true);
                                                            // 7 of 10 puts the knob 70 pixels along, at x 90.
                                                            menu.SetValue(kVolume, 7);
                                                            menu.Draw();
                                                          }}),
                         [](const ::testing::TestParamInfo<GoldenMenuCase>& param_info) {
                           return param_info.param.name;
                         });

}  // namespace
}  // namespace tessel::test
