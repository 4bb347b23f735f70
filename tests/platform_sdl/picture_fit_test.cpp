// Window scale factors, placement of the picture in an output and mapping of mouse positions back.
#include "platform/sdl/picture_fit.h"

#include <gtest/gtest.h>

namespace tessel::platform {
namespace {

struct ScaleCase {
  DisplaySize desktop;
  std::optional<int> setting;
  int32_t scale;
};

TEST(PictureFit, WindowScaleFromDesktopAndSetting) {
  const ScaleCase cases[] = {
      {{1920, 1080}, std::nullopt, 1},  // 1080 rows hold one picture height only
      {{1600, 1200}, std::nullopt, 2},
      {{1599, 1200}, std::nullopt, 1},
      {{3840, 2160}, std::nullopt, 2},  // the choice without a setting stops at 2
      {{1024, 768}, std::nullopt, 1},
      {{800, 600}, std::nullopt, 1},
      {{640, 480}, std::nullopt, 1},  // never below 1
      {{3840, 2160}, 3, 3},
      {{3840, 2160}, 8, 3},  // lowered until the window fits
      {{1920, 1080}, 2, 1},
      {{1600, 1200}, 1, 1},  // the setting may ask for less than the default
      {{640, 480}, 4, 1},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(WindowScale(c.desktop, c.setting), c.scale)
        << c.desktop.width << "x" << c.desktop.height << " setting " << c.setting.value_or(0);
  }
}

struct PlaceCase {
  DisplaySize output;
  PicturePlacement placement;
};

TEST(PictureFit, PlacementIsWholeFactorCentredOrSmoothWhenNoneFits) {
  const PlaceCase cases[] = {
      {{800, 600}, {{0, 0, 800, 600}, false}},
      {{1600, 1200}, {{0, 0, 1600, 1200}, false}},
      {{1920, 1080}, {{560, 240, 800, 600}, false}},
      {{2560, 1440}, {{480, 120, 1600, 1200}, false}},
      {{3840, 2160}, {{720, 180, 2400, 1800}, false}},
      {{1024, 768}, {{112, 84, 800, 600}, false}},
      {{1024, 600}, {{112, 0, 800, 600}, false}},
      // Smaller than the picture in some direction: the largest 4:3 area, scaled smoothly.
      {{640, 480}, {{0, 0, 640, 480}, true}},
      {{1280, 500}, {{307, 0, 666, 500}, true}},
      {{700, 900}, {{0, 187, 700, 525}, true}},
  };
  for (const PlaceCase& c : cases) {
    EXPECT_EQ(PlacePicture(c.output), c.placement) << c.output.width << "x" << c.output.height;
  }
}

struct MapCase {
  const char* name;
  DisplaySize window;
  DisplaySize output;
  PicturePoint at;
  PicturePoint expected;
};

TEST(PictureFit, MousePositionsMapIntoThePictureAndClampAtItsEdgesMarkedOutside) {
  const MapCase cases[] = {
      // A window at factor 2.
      {"2x origin", {1600, 1200}, {1600, 1200}, {0, 0}, {0, 0}},
      {"2x odd pixel", {1600, 1200}, {1600, 1200}, {801, 599}, {400, 299}},
      {"2x last pixel", {1600, 1200}, {1600, 1200}, {1599, 1199}, {799, 599}},
      {"2x dragged outside", {1600, 1200}, {1600, 1200}, {-30, 5000}, {0, 599, false}},
      // Full screen 1920 x 1080: factor 1 at 560, 240.
      {"letterbox left bar", {1920, 1080}, {1920, 1080}, {10, 500}, {0, 260, false}},
      {"letterbox top bar", {1920, 1080}, {1920, 1080}, {1000, 239}, {440, 0, false}},
      {"letterbox corner", {1920, 1080}, {1920, 1080}, {560, 240}, {0, 0}},
      {"letterbox inside", {1920, 1080}, {1920, 1080}, {1000, 700}, {440, 460}},
      {"letterbox right bottom bar", {1920, 1080}, {1920, 1080}, {1900, 1070}, {799, 599, false}},
      {"letterbox last pixel", {1920, 1080}, {1920, 1080}, {1359, 839}, {799, 599}},
      {"letterbox just past it", {1920, 1080}, {1920, 1080}, {1360, 839}, {799, 599, false}},
      // Full screen 2560 x 1440: factor 2 at 480, 120.
      {"letterbox 2x", {2560, 1440}, {2560, 1440}, {481, 121}, {0, 0}},
      {"letterbox 2x middle", {2560, 1440}, {2560, 1440}, {1280, 720}, {400, 300}},
      // A high-density screen: window coordinates are half the output's pixels.
      {"dense window", {800, 600}, {1600, 1200}, {400, 300}, {400, 300}},
      // Smooth scale into 640 x 480.
      {"smooth", {640, 480}, {640, 480}, {320, 240}, {400, 300}},
      {"smooth edge", {640, 480}, {640, 480}, {639, 479}, {798, 598}},
  };
  for (const MapCase& c : cases) {
    PicturePoint p = WindowToPicture(c.at.x, c.at.y, c.window, c.output, PlacePicture(c.output));
    EXPECT_EQ(p, c.expected) << c.name << ": got " << p.x << "," << p.y << (p.inside ? " inside" : " outside");
  }
}

struct RectCase {
  const char* name;
  DisplaySize window;
  DisplaySize output;
  PixelRect expected;  // where picture rectangle 100, 50, 40 x 20 shows, in window coordinates
};

TEST(PictureFit, PictureRectanglesMapToTheWindowAreaThatShowsThem) {
  const RectCase cases[] = {
      {"1x", {800, 600}, {800, 600}, {100, 50, 40, 20}},
      {"2x", {1600, 1200}, {1600, 1200}, {200, 100, 80, 40}},
      {"letterbox 1x", {1920, 1080}, {1920, 1080}, {660, 290, 40, 20}},
      {"letterbox 2x", {2560, 1440}, {2560, 1440}, {680, 220, 80, 40}},
      {"dense window", {800, 600}, {1600, 1200}, {100, 50, 40, 20}},
      {"smooth", {640, 480}, {640, 480}, {80, 40, 32, 16}},
  };
  const PixelRect picture{100, 50, 40, 20};
  for (const RectCase& c : cases) {
    const PixelRect r = PictureToWindow(picture, c.window, c.output, PlacePicture(c.output));
    EXPECT_EQ(r, c.expected) << c.name << ": got " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    // The mouse over the rectangle's corner maps back to it.
    EXPECT_EQ(WindowToPicture(r.x, r.y, c.window, c.output, PlacePicture(c.output)), (PicturePoint{100, 50})) << c.name;
  }
}

}  // namespace
}  // namespace tessel::platform
