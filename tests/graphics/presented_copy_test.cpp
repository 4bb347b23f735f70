// The copy of what the window shows, and the compositor presenting only what changed.
#include "graphics/presented_copy.h"

#include <gtest/gtest.h>

#include "graphics/compositor.h"
#include "graphics/compositor_fixtures.h"
#include "platform/headless_presenter.h"

namespace tessel {
namespace {

using test::Gradient;
using test::MakeBox;
using test::SetPixel;

TEST(PresentedCopy, UnknownUntilTakenThenOnlyWhatChanged) {
  auto screen = Gradient(40, 30);
  PresentedCopy copy;
  const Rect all{0, 0, 40, 30};
  EXPECT_EQ(copy.Update(*screen, all), all);
  copy.Take(*screen);
  EXPECT_EQ(copy.Update(*screen, all), std::nullopt);
  SetPixel(*screen, 12, 7, 1, 2, 3);
  SetPixel(*screen, 30, 9, 1, 2, 3);
  // Outside the area asked for, a change is neither seen nor taken into the copy.
  EXPECT_EQ(copy.Update(*screen, Rect{0, 0, 20, 30}), (Rect{12, 7, 13, 8}));
  EXPECT_EQ(copy.Update(*screen, all), (Rect{30, 9, 31, 10}));
  EXPECT_EQ(copy.Update(*screen, all), std::nullopt);
  copy.Forget();
  EXPECT_EQ(copy.Update(*screen, all), all);
}

// A cross-fade changes the whole screen every frame: comparing buys nothing there, so the copy is let
// go after two such frames and taken again with the first smaller area.
TEST(PresentedCopy, LetGoWhileLargeAreasKeepChangingAndTakenAgainAfterwards) {
  auto screen = Gradient(40, 30);
  PresentedCopy copy;
  copy.Take(*screen);
  const Rect all{0, 0, 40, 30};
  auto change_all = [&] {
    for (size_t i = 0; i < static_cast<size_t>(screen->Stride) * screen->Height; ++i) screen->Pixels[i] ^= 0xFF;
  };
  change_all();
  EXPECT_EQ(copy.Update(*screen, all), all);
  EXPECT_TRUE(copy.Known());
  change_all();
  EXPECT_EQ(copy.Update(*screen, all), all);
  EXPECT_FALSE(copy.Known());
  // Large areas go out whole while the copy is let go.
  EXPECT_EQ(copy.Update(*screen, all), all);
  const Rect corner{0, 0, 10, 10};
  EXPECT_EQ(copy.Update(*screen, corner), corner);
  EXPECT_TRUE(copy.Known());
  EXPECT_EQ(copy.Update(*screen, all), std::nullopt);
  // A large area of which little changed keeps the copy.
  for (int frame = 0; frame < 3; ++frame) {
    SetPixel(*screen, 5, frame, 9, 9, 9);
    EXPECT_EQ(copy.Update(*screen, all), (Rect{5, frame, 6, frame + 1}));
  }
  EXPECT_TRUE(copy.Known());
}

TEST(PresentedCopy, AUnitOfAnotherShapeIsPresentedWhole) {
  auto screen = Gradient(40, 30);
  PresentedCopy copy;
  copy.Take(*screen);
  auto other = Gradient(41, 30);
  const Rect area{0, 0, 41, 30};
  EXPECT_EQ(copy.Update(*other, area), area);
  EXPECT_FALSE(copy.Known());
}

// After a whole presentation, the dirty rectangle is cut down to what changed; the window always ends
// up showing the screen.
TEST(PresentedCopy, TheCompositorPresentsOnlyChangedPixels) {
  auto box = MakeBox(64, 48);
  auto picture = Gradient(64, 48);
  box->Draw(nullptr, picture.get(), 0, 0);
  platform::HeadlessPresenter presenter(64, 48);
  box->PresentAll(presenter);
  box->Screen->ResetDirty();
  presenter.ClearPresented();

  // The same picture drawn again: marked dirty, but nothing to present.
  box->Draw(nullptr, picture.get(), 0, 0);
  box->PresentDirty(presenter);
  EXPECT_TRUE(presenter.Presented().empty());
  EXPECT_TRUE(box->Screen->DirtyEmpty());

  // Two pixels changed under a whole-screen redraw: only their rectangle goes out.
  auto changed = picture->Clone();
  SetPixel(*changed, 10, 20, 255, 255, 255);
  SetPixel(*changed, 14, 22, 0, 0, 0);
  box->Draw(nullptr, changed.get(), 0, 0);
  box->PresentDirty(presenter);
  ASSERT_EQ(presenter.Presented().size(), 1u);
  EXPECT_EQ(presenter.Presented()[0], (platform::HeadlessPresenter::Area{10, 20, 5, 3}));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t* shown = presenter.PixelRgb(x, y);
      const uint8_t* bgr = box->Screen->PixelAt(x, y);
      ASSERT_EQ((std::vector<uint8_t>{shown[0], shown[1], shown[2]}), (std::vector<uint8_t>{bgr[2], bgr[1], bgr[0]}))
          << x << "," << y;
    }

  // Another unit presented whole: the window no longer shows the screen, so all of the dirty
  // rectangle goes out again.
  box->PresentAll(presenter, picture.get());
  presenter.ClearPresented();
  box->Draw(nullptr, changed.get(), 0, 0);
  box->PresentDirty(presenter);
  ASSERT_EQ(presenter.Presented().size(), 1u);
  EXPECT_EQ(presenter.Presented()[0], (platform::HeadlessPresenter::Area{0, 0, 64, 48}));
}

}  // namespace
}  // namespace tessel
