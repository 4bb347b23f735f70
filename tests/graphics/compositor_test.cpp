// Compositor: clipping and dirty rectangles, defaults, every drawing operation's rule, presentation.
#include "graphics/compositor.h"

#include <gtest/gtest.h>

#include <functional>

#include "graphics/compositor_fixtures.h"
#include "graphics/pixel_ops.h"
#include "platform/headless_presenter.h"

namespace tessel {
namespace {

using test::BlankUnit;
using test::Checks;
using test::Gradient;
using test::MakeBox;
using test::PixelBytes;
using test::SetPixel;

// Rounded a * x / 255, one table entry as the tests expect it; for example T(128, 10) = (1280 +
// 127) / 255 = 5.
int T(int a, int x) { return (a * x + 127) / 255; }
// Lists a pixel's bytes in stored order, blue first, matching what PixelBytes returns for a 24-bit
// unit.
std::vector<uint8_t> Bgr(int b, int g, int r) {
  return {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
}

// ---- Clipping and dirty rectangle ----

TEST(CompositorDraw, NegativePositionCopiesFromInsideTheSourceAndMarksFromTheOrigin) {
  // The default box is 800x600, and its screen starts all black.
  auto box = MakeBox();
  auto src = Gradient(40, 30);
  // Drawing at (-10, -20) starts the copy at source (10, 20), so only a 30x10 area lands at the
  // screen's corner.
  box->Draw(nullptr, src.get(), -10, -20);
  EXPECT_EQ(PixelBytes(*box->Screen, 0, 0), PixelBytes(*src, 10, 20));
  EXPECT_EQ(PixelBytes(*box->Screen, 29, 9), PixelBytes(*src, 39, 29));
  EXPECT_EQ(PixelBytes(*box->Screen, 30, 0), Bgr(0, 0, 0));
  EXPECT_EQ(box->Screen->Dirty, (Rect{0, 0, 30, 10}));
  // Draw leaves the clipped source rectangle, the destination point and the destination rectangle
  // on the units, where these checks read them.
  EXPECT_EQ(src->ClipSrc, (Rect{10, 20, 40, 30}));
  EXPECT_EQ(src->ClipPos, (Point{0, 0}));
  EXPECT_EQ(box->Screen->ClipDst, (Rect{0, 0, 30, 10}));
}

TEST(CompositorDraw, AreaBeyondTheEdgesIsCut) {
  auto box = MakeBox(100, 80);
  auto src = Gradient(30, 30);
  // A 30x30 picture at (90, 70) on a 100x80 screen keeps only its 10x10 top-left corner.
  box->Draw(nullptr, src.get(), 90, 70);
  EXPECT_EQ(PixelBytes(*box->Screen, 99, 79), PixelBytes(*src, 9, 9));
  EXPECT_EQ(box->Screen->Dirty, (Rect{90, 70, 100, 80}));
}

TEST(CompositorDraw, EntirelyOffScreenChangesAndMarksNothing) {
  auto box = MakeBox();
  auto src = Gradient(20, 20);
  // The INT32 extremes check that adding the picture's size to the position does not wrap into the
  // screen.
  for (auto [x, y] : {std::pair{800, 0}, {0, 600}, {-20, 0}, {0, -20}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 0}}) {
    box->Draw(nullptr, src.get(), x, y);
    EXPECT_TRUE(box->Screen->DirtyEmpty()) << x << "," << y;
  }
  EXPECT_EQ(test::AllPixels(*box->Screen), std::vector<uint8_t>(800 * 600 * 3, 0));
}

TEST(CompositorDraw, BothDefaultedIsTheScreenOntoItselfAndDoesNothing) {
  auto box = MakeBox(20, 20);
  box->Fill(nullptr, 1, 2, 3);
  // A null destination and a null source both mean the screen; drawing it onto itself, even at an
  // offset, changes and marks nothing.
  box->Draw(nullptr, nullptr, 0, 0);
  box->Draw(nullptr, nullptr, 5, 5);
  EXPECT_TRUE(box->Screen->DirtyEmpty());
  EXPECT_EQ(PixelBytes(*box->Screen, 5, 5), Bgr(3, 2, 1));
}

TEST(CompositorDraw, WithoutScreenDefaultsDoNothing) {
  // A default-constructed box has no screen, so every call that would default to it returns
  // without effect, and nothing is presented.
  TDIBBox box;
  auto src = Gradient(4, 4);
  box.Draw(nullptr, src.get(), 0, 0);
  box.Blend(nullptr, src.get(), src.get(), 0, 0, 10, 0);
  box.Invert(nullptr);
  platform::HeadlessPresenter presenter(8, 8);
  box.PresentDirty(presenter);
  box.PresentAll(presenter);
  EXPECT_TRUE(presenter.Presented().empty());
}

TEST(CompositorDraw, AlphaSourceBlendsPerPixelLikeTheAlphaPrimitive) {
  auto box = MakeBox(8, 2);
  // Fill takes red, green and blue and stores them reversed, while SetPixel below takes bytes in
  // stored order.
  box->Fill(nullptr, 100, 50, 200);
  auto sprite = BlankUnit(4, 1, 32);
  SetPixel(*sprite, 0, 0, 10, 20, 30, 0);
  SetPixel(*sprite, 1, 0, 10, 20, 30, 255);
  SetPixel(*sprite, 2, 0, 10, 20, 30, 128);
  // Alpha 0 keeps the screen, 255 takes the sprite, 128 mixes both; the last pixel, alpha 1, is
  // checked only against the primitive.
  SetPixel(*sprite, 3, 0, 250, 0, 7, 1);
  box->Draw(nullptr, sprite.get(), 2, 1);
  EXPECT_EQ(PixelBytes(*box->Screen, 2, 1), Bgr(200, 50, 100));
  EXPECT_EQ(PixelBytes(*box->Screen, 3, 1), Bgr(10, 20, 30));
  // For blue, T(128, 10) + T(127, 200) = 5 + 100 = 105; the sprite weight is alpha and the screen
  // weight 255 - alpha.
  EXPECT_EQ(PixelBytes(*box->Screen, 4, 1),
            Bgr(T(128, 10) + T(127, 200), T(128, 20) + T(127, 50), T(128, 30) + T(127, 100)));
  // The same through the primitive itself.
  auto expected = BlankUnit(4, 1, 24);
  for (int x = 0; x < 4; ++x) SetPixel(*expected, x, 0, 200, 50, 100);
  // Runs the alpha primitive over a copy of the four filled screen pixels with the box's own blend
  // table, and Draw must give the same bytes.
  BlendAlpha(expected->PixelAt(0, 0), sprite->PixelAt(0, 0), 4, 0, box->BlendTable);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelBytes(*box->Screen, 2 + x, 1), PixelBytes(*expected, x, 0));
}

TEST(CompositorDraw, OpaqueCopyConvertsPixelSizesAndKeepsTheDestinationAlpha) {
  auto box = MakeBox(4, 4);
  auto dst = BlankUnit(4, 4, 32);
  // The destination is 32-bit and pixel (1, 1) holds alpha 77; the opaque 24-bit copy must leave
  // that fourth byte alone.
  SetPixel(*dst, 1, 1, 0, 0, 0, 77);
  auto src = BlankUnit(2, 2, 24);
  SetPixel(*src, 0, 0, 9, 8, 7);
  box->Draw(dst.get(), src.get(), 1, 1);
  EXPECT_EQ(PixelBytes(*dst, 1, 1), (std::vector<uint8_t>{9, 8, 7, 77}));
  EXPECT_TRUE(box->Screen->DirtyEmpty());  // not the screen: nothing marked
}

TEST(CompositorDraw, MismatchedPixelSizesDoNothing) {
  auto box = MakeBox(4, 4);
  // An 8-bit unit and a 24-bit unit never convert, in either direction.
  auto mask = BlankUnit(4, 4, 8);
  auto src = Gradient(2, 2);
  box->Draw(mask.get(), src.get(), 0, 0);
  EXPECT_EQ(test::AllPixels(*mask), std::vector<uint8_t>(16, 0));
  box->Draw(nullptr, mask.get(), 0, 0);
  EXPECT_TRUE(box->Screen->DirtyEmpty());
}

// A saved picture put back: the pixels of Draw, but only what differed is marked; a picture with
// alpha or of another pixel size is drawn by Draw.
TEST(CompositorDraw, DrawChangedWritesAndMarksOnlyWhatDiffers) {
  auto box = MakeBox(100, 80);
  auto saved = Gradient(60, 40);
  // After the same picture is drawn and the marks cleared, putting it back finds no difference and
  // marks nothing, though the clip rectangles are still set.
  box->Draw(nullptr, saved.get(), -5, 30);
  box->Screen->ResetDirty();
  box->DrawChanged(nullptr, saved.get(), -5, 30);
  EXPECT_TRUE(box->Screen->DirtyEmpty());
  EXPECT_EQ(saved->ClipSrc, (Rect{5, 0, 60, 40}));
  EXPECT_EQ(box->Screen->ClipDst, (Rect{0, 30, 55, 70}));

  // Only these two pixels inside the picture's area differ from the saved picture; the third lies
  // outside it.
  SetPixel(*box->Screen, 20, 35, 1, 2, 3);
  SetPixel(*box->Screen, 7, 41, 1, 2, 3);
  SetPixel(*box->Screen, 90, 5, 1, 2, 3);  // outside the picture: stays
  auto expected = box->Screen->Clone();
  box->Draw(expected.get(), saved.get(), -5, 30);
  box->DrawChanged(nullptr, saved.get(), -5, 30);
  EXPECT_EQ(test::AllPixels(*box->Screen), test::AllPixels(*expected));
  // The mark covers just the changed pixels' own coordinates, 7 to 20 across and 35 to 41 down,
  // not one beyond as Draw marks.
  EXPECT_EQ(box->Screen->Dirty, (Rect{7, 35, 20, 41}));

  auto sprite = test::DiscSprite(10, 10);
  auto without_alpha = Gradient(10, 10, 32);
  without_alpha->HasAlpha = false;
  // A sprite with alpha and a 32-bit picture without alpha both fall back to Draw, so the whole
  // 10x10 area is marked the way Draw marks it.
  for (TDIBUnit* other : {sprite.get(), without_alpha.get()}) {
    box->Screen->ResetDirty();
    auto drawn = box->Screen->Clone();
    box->Draw(drawn.get(), other, 3, 4);
    box->DrawChanged(nullptr, other, 3, 4);
    EXPECT_EQ(test::AllPixels(*box->Screen), test::AllPixels(*drawn));
    EXPECT_EQ(box->Screen->Dirty, (Rect{3, 4, 13, 14}));
  }
}

// The operations that write the screen without marking it still count it as touched; the same
// operations on another unit leave the screen untouched.
TEST(CompositorDraw, UnmarkedWritesTouchTheScreen) {
  // TakeTouched returns the touched area and clears it; kNoneTouched means no write reached the
  // screen.
  auto box = MakeBox(40, 30);
  auto other = Gradient(40, 30);
  auto sprite = test::DiscSprite(10, 10);
  // The cell rectangle covers the whole screen, so DrawInCellRect below reaches it.
  box->CellRect = Rect{0, 0, 39, 29};
  const std::vector<std::pair<const char*, std::function<void(TDIBUnit*)>>> writes = {
      {"CopyAll", [&](TDIBUnit* u) { box->CopyAll(u, other.get()); }},
      {"Grab", [&](TDIBUnit* u) { box->Grab(u, other.get(), 3, 4); }},
      {"Mosaic", [&](TDIBUnit* u) { box->Mosaic(u, other.get(), 4); }},
      {"ShiftRow", [&](TDIBUnit* u) { box->ShiftRow(u, other.get(), 5, 7); }},
      {"Invert", [&](TDIBUnit* u) { box->Invert(u); }},
      {"Fill", [&](TDIBUnit* u) { box->Fill(u, 1, 2, 3); }},
      {"HLine", [&](TDIBUnit* u) { box->HLine(u, 2, 3, 10, 0xFFFF00); }},
  };
  // Each write goes first to another unit, which must leave the screen untouched, then to the
  // screen, which must report at least the whole screen as touched even for a single line.
  for (const auto& [name, write] : writes) {
    auto elsewhere = BlankUnit(40, 30, 24);
    // Clears anything left over from the previous case.
    box->Screen->TakeTouched();
    write(elsewhere.get());
    EXPECT_EQ(box->Screen->TakeTouched(), TDIBUnit::kNoneTouched) << name;
    write(box->Screen.get());
    const Rect touched = box->Screen->TakeTouched();
    EXPECT_TRUE(touched.left <= 0 && touched.top <= 0 && touched.right >= 39 && touched.bottom >= 29) << name;
  }
  box->Screen->TakeTouched();
  box->DrawInCellRect(sprite.get(), 5, 5);
  // DrawInCellRect marks nothing but still counts the screen as touched.
  EXPECT_NE(box->Screen->TakeTouched(), TDIBUnit::kNoneTouched);
}

// ---- Presentation ----

TEST(CompositorPresent, DirtyAreaIsPresentedOnceAndThenEmpty) {
  auto box = MakeBox();
  auto src = Gradient(10, 5);
  // Draws a 10x5 picture at (100, 200).
  box->Draw(nullptr, src.get(), 100, 200);
  platform::HeadlessPresenter presenter;
  box->PresentDirty(presenter);
  ASSERT_EQ(presenter.Presented().size(), 1u);
  // The marked edges lie one beyond the drawn area.
  EXPECT_EQ(presenter.Presented()[0], (platform::HeadlessPresenter::Area{100, 200, 11, 6}));
  EXPECT_TRUE(box->Screen->DirtyEmpty());
  // The presenter holds red, green, blue, while the unit stores blue, green, red, so the indices
  // are reversed.
  const uint8_t* p = presenter.PixelRgb(109, 204);
  const std::vector<uint8_t> expected = PixelBytes(*src, 9, 4);
  EXPECT_EQ(p[0], expected[2]);
  EXPECT_EQ(p[1], expected[1]);
  EXPECT_EQ(p[2], expected[0]);
  // With nothing marked, a second call presents nothing.
  box->PresentDirty(presenter);
  EXPECT_EQ(presenter.Presented().size(), 1u);
}

TEST(CompositorPresent, DirtyAreaAtTheEdgesIsCutToTheScreen) {
  auto box = MakeBox(100, 60);
  auto src = Gradient(30, 30);
  box->Draw(nullptr, src.get(), 80, 45);
  // Extends the mark past the top-left corner, so the presented area is cut on all four sides, to
  // the 100x60 screen.
  box->Screen->AddDirtyEdges(-5, -7, 3, 3);
  platform::HeadlessPresenter presenter(100, 60);
  box->PresentDirty(presenter);
  ASSERT_EQ(presenter.Presented().size(), 1u);
  EXPECT_EQ(presenter.Presented()[0], (platform::HeadlessPresenter::Area{0, 0, 100, 60}));
}

TEST(CompositorPresent, PresentAllCopiesTheScreenOrTheGivenUnit) {
  auto box = MakeBox(16, 8);
  box->Fill(nullptr, 255, 0, 0);
  platform::HeadlessPresenter presenter(16, 8);
  // With no unit given, the screen is presented; the red fill shows as 255 in the presenter's
  // first byte.
  box->PresentAll(presenter);
  EXPECT_EQ(presenter.PixelRgb(15, 7)[0], 255);
  auto other = Gradient(32, 32);
  // The 32x32 unit is larger than the 16x8 presenter, so the presented area is cut to 16x8.
  box->PresentAll(presenter, other.get());
  ASSERT_EQ(presenter.Presented().size(), 2u);
  EXPECT_EQ(presenter.Presented()[1], (platform::HeadlessPresenter::Area{0, 0, 16, 8}));
  EXPECT_EQ(presenter.PixelRgb(15, 7)[0], PixelBytes(*other, 15, 7)[2]);
}

// ---- Copies ----

TEST(CompositorCopy, CopyAllNeedsTheSameSizeAndBitCount) {
  auto box = MakeBox(8, 8);
  auto a = Gradient(8, 8);
  auto b = BlankUnit(8, 8, 24);
  // Same size and bit count: a straight copy.
  box->CopyAll(b.get(), a.get());
  EXPECT_EQ(test::AllPixels(*a), test::AllPixels(*b));
  auto c = BlankUnit(8, 8, 32);
  // A 32-bit destination differs in bit count, so it stays all zero.
  box->CopyAll(c.get(), a.get());
  EXPECT_EQ(test::AllPixels(*c), std::vector<uint8_t>(8 * 8 * 4, 0));
  box->CopyAll(nullptr, a.get());  // the destination has no default
  EXPECT_EQ(test::AllPixels(*box->Screen), std::vector<uint8_t>(8 * 8 * 3, 0));
  box->CopyAll(b.get(), nullptr);  // the source defaults to the screen
  EXPECT_EQ(test::AllPixels(*b), std::vector<uint8_t>(8 * 8 * 3, 0));
}

TEST(CompositorCopy, CopyRectCutsAtBothUnitsAndMarksItsArea) {
  auto box = MakeBox(20, 20);
  auto src = Gradient(10, 10);
  // Copies an 8x8 area from source (3, 4) to screen (15, 2).
  box->CopyRect(nullptr, 15, 2, src.get(), 3, 4, 8, 8);
  // Cut to 5 wide by the screen, 6 high by the source.
  EXPECT_EQ(PixelBytes(*box->Screen, 19, 7), PixelBytes(*src, 7, 9));
  EXPECT_EQ(PixelBytes(*box->Screen, 19, 8), Bgr(0, 0, 0));
  // This mark holds the last copied column and row, 19 and 7, not one beyond.
  EXPECT_EQ(box->Screen->Dirty, (Rect{15, 2, 19, 7}));
}

TEST(CompositorCopy, CopyRectWithANegativeCornerOrOutsideDoesNothing) {
  auto box = MakeBox(20, 20);
  auto src = Gradient(10, 10);
  // A negative destination or source corner, a corner at the far edge, or zero width each copy and
  // mark nothing.
  box->CopyRect(nullptr, -1, 0, src.get(), 0, 0, 5, 5);
  box->CopyRect(nullptr, 0, 0, src.get(), 0, -1, 5, 5);
  box->CopyRect(nullptr, 20, 0, src.get(), 0, 0, 5, 5);
  box->CopyRect(nullptr, 0, 0, src.get(), 10, 0, 5, 5);
  box->CopyRect(nullptr, 0, 0, src.get(), 0, 0, 0, 5);
  EXPECT_TRUE(box->Screen->DirtyEmpty());
  EXPECT_EQ(test::AllPixels(*box->Screen), std::vector<uint8_t>(20 * 20 * 3, 0));
}

TEST(CompositorCopy, GrabTakesTheAreaUnderAPositionAndLeavesTheRest) {
  auto box = MakeBox(20, 20);
  box->Draw(nullptr, Gradient(20, 20).get(), 0, 0);
  box->Screen->ResetDirty();
  auto saved = BlankUnit(6, 6, 24);
  // Grabs the 6x6 screen area at (-2, 17): only saved columns 2 to 5 and rows 0 to 2 lie on the
  // screen, and the rest of saved stays zero.
  box->Grab(saved.get(), nullptr, -2, 17);
  EXPECT_EQ(PixelBytes(*saved, 2, 0), PixelBytes(*box->Screen, 0, 17));
  EXPECT_EQ(PixelBytes(*saved, 5, 2), PixelBytes(*box->Screen, 3, 19));
  EXPECT_EQ(PixelBytes(*saved, 1, 0), Bgr(0, 0, 0));
  EXPECT_EQ(PixelBytes(*saved, 2, 3), Bgr(0, 0, 0));
  // Grabbing reads the screen and never marks it.
  EXPECT_TRUE(box->Screen->DirtyEmpty());
}

TEST(CompositorCopy, DarkenHalvesEveryChannel) {
  auto box = MakeBox(10, 10);
  auto src = BlankUnit(2, 2, 24);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) SetPixel(*src, x, y, 255, 7, 100);
  // Halving rounds down, 255 to 127 and 7 to 3; on the 10x10 screen only the source's first pixel
  // lands at (9, 9).
  box->Darken(nullptr, src.get(), 9, 9);
  EXPECT_EQ(PixelBytes(*box->Screen, 9, 9), Bgr(127, 3, 50));
  EXPECT_EQ(box->Screen->Dirty, (Rect{9, 9, 10, 10}));
}

TEST(CompositorCopy, DarkenRectUsesInclusiveCornersInSharedCoordinates) {
  auto box = MakeBox(10, 10);
  auto background = BlankUnit(10, 10, 24);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetPixel(*background, x, y, 200, 100, 50);
  // The corners are inclusive and name the same pixels in the background and the screen: columns 2
  // to 4, rows 3 to 5, each channel halved.
  box->DarkenRect(nullptr, background.get(), 2, 3, 4, 5);
  EXPECT_EQ(PixelBytes(*box->Screen, 2, 3), Bgr(100, 50, 25));
  EXPECT_EQ(PixelBytes(*box->Screen, 4, 5), Bgr(100, 50, 25));
  EXPECT_EQ(PixelBytes(*box->Screen, 5, 5), Bgr(0, 0, 0));
  EXPECT_EQ(PixelBytes(*box->Screen, 4, 6), Bgr(0, 0, 0));
  // Unlike the corners, the mark lies one beyond the last darkened pixel.
  EXPECT_EQ(box->Screen->Dirty, (Rect{2, 3, 5, 6}));
  box->Screen->ResetDirty();
  box->DarkenRect(nullptr, background.get(), 10, 0, 20, 5);  // right of the screen
  box->DarkenRect(nullptr, background.get(), -5, -5, 0, 0);  // only the corner pixel
  // Only the corner pixel is darkened, from the fully negative rectangle cut to (0, 0); the
  // rectangle right of the screen did nothing.
  EXPECT_EQ(PixelBytes(*box->Screen, 0, 0), Bgr(100, 50, 25));
  EXPECT_EQ(box->Screen->Dirty, (Rect{0, 0, 1, 1}));
  auto small = BlankUnit(5, 5, 24);
  box->DarkenRect(nullptr, small.get(), 0, 0, 1, 1);  // units of different sizes
  // The screen pixel keeps the darkened value from before, so nothing was written.
  EXPECT_EQ(PixelBytes(*box->Screen, 0, 0), Bgr(100, 50, 25));
}

// ---- Cross-fade ----

class CompositorBlend : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (GetParam() > DetectSimdLevel()) GTEST_SKIP() << "processor lacks this level";
    // Every pixel of the 5x4 screen starts at grey 77, so any pixel an operation leaves alone is
    // easy to see.
    box_ = MakeBox(5, 4);
    box_->Simd = GetParam();
    src_ = BlankUnit(5, 4, 24);
    other_ = BlankUnit(5, 4, 24);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        SetPixel(*src_, x, y, 200, 1, 255);
        SetPixel(*other_, x, y, 10, 255, 0);
        SetPixel(*box_->Screen, x, y, 77, 77, 77);
      }
  }
  std::unique_ptr<TDIBBox> box_;
  std::unique_ptr<TDIBUnit> src_, other_;
};

TEST_P(CompositorBlend, TablePathEndsExactlyAtBothPictures) {
  box_->UseMmx = false;
  // Level 0 gives other and 255 gives src exactly on the table path.
  box_->Blend(nullptr, src_.get(), other_.get(), 0, 0, 0, 0);
  EXPECT_EQ(PixelBytes(*box_->Screen, 4, 3), Bgr(10, 255, 0));
  box_->Blend(nullptr, src_.get(), other_.get(), 0, 0, 255, 0);
  EXPECT_EQ(PixelBytes(*box_->Screen, 4, 3), Bgr(200, 1, 255));
  box_->Blend(nullptr, src_.get(), other_.get(), 0, 0, 100, 0);
  // At level 100 each channel is T(100, src) + T(155, other); blue is 78 + 6 = 84.
  EXPECT_EQ(PixelBytes(*box_->Screen, 2, 1), Bgr(T(100, 200) + T(155, 10), T(100, 1) + T(155, 255), T(100, 255)));
}

TEST_P(CompositorBlend, MultimediaPathIsOneLessAtTheEnds) {
  box_->UseMmx = true;
  box_->Blend(nullptr, src_.get(), other_.get(), 0, 0, 0, 0);
  // The multimedia path lands one below the picture's value at both ends, though 0 stays 0.
  EXPECT_EQ(PixelBytes(*box_->Screen, 4, 3), Bgr(9, 254, 0));
  box_->Blend(nullptr, src_.get(), other_.get(), 0, 0, 255, 0);
  EXPECT_EQ(PixelBytes(*box_->Screen, 4, 3), Bgr(199, 0, 254));
  // At 128, blue comes out as 100 + 4 from 200 and 10.
  box_->Blend(nullptr, src_.get(), other_.get(), 0, 0, 128, 0);
  EXPECT_EQ(PixelBytes(*box_->Screen, 0, 0), Bgr(100 + 4, 0 + 126, 127));
}

TEST_P(CompositorBlend, CheckerboardBlendsEverySecondPixelShiftedOnOddRows) {
  for (int mode : {1, 2}) {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) SetPixel(*box_->Screen, x, y, 77, 77, 77);
    box_->Blend(nullptr, src_.get(), other_.get(), 0, 0, 255, mode);
    // Width 5 halves to 2 pixels a row: columns 0, 2 on even rows, 1, 3 on odd rows.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        // Column 4 is never blended, since only two pixels a row take part.
        const bool blended = (y % 2 == 0) ? (x == 0 || x == 2) : (x == 1 || x == 3);
        EXPECT_EQ(PixelBytes(*box_->Screen, x, y), blended ? Bgr(200, 1, 255) : Bgr(77, 77, 77))
            << "mode " << mode << " at " << x << "," << y;
      }
  }
}

TEST_P(CompositorBlend, CheckerboardParityFollowsTheSourceRow) {
  box_->Blend(nullptr, src_.get(), other_.get(), 0, -1, 255, 1);
  // Screen row 0 shows source row 1 (odd): it starts one pixel to the right.
  EXPECT_EQ(PixelBytes(*box_->Screen, 0, 0), Bgr(77, 77, 77));
  EXPECT_EQ(PixelBytes(*box_->Screen, 1, 0), Bgr(200, 1, 255));
}

TEST_P(CompositorBlend, MatchesThePrimitivesOnMixedPixelSizes) {
  // A 32-bit `other` takes the primitives' path; the result must equal their own output.
  std::mt19937 rng(5);
  // A 32-bit other goes through the primitives, stepping 3, 3 and 4 bytes a pixel over the 5
  // pixels of each row.
  auto other = test::RandomUnit(5, 4, 32, rng);
  auto src = test::RandomUnit(5, 4, 24, rng);
  for (bool mmx : {false, true}) {
    box_->UseMmx = mmx;
    box_->Blend(nullptr, src.get(), other.get(), 0, 0, 90, 0);
    auto expected = BlankUnit(5, 4, 24);
    for (int y = 0; y < 4; ++y) {
      if (mmx)
        BlendConstantMmx(src->PixelAt(0, y), expected->PixelAt(0, y), other->PixelAt(0, y), 3, 3, 4, 90, 5);
      else
        BlendWithTables(box_->BlendTable[90], box_->BlendTable[165], src->PixelAt(0, y), expected->PixelAt(0, y),
                        other->PixelAt(0, y), 3, 3, 4, 5);
    }
    EXPECT_EQ(test::AllPixels(*box_->Screen), test::AllPixels(*expected)) << "mmx " << mmx;
  }
}

TEST_P(CompositorBlend, PackedRowsMatchThePrimitives) {
  std::mt19937 rng(6);
  // All three units are 24-bit, so the packed row path runs, and each row must match the
  // primitives stepping 3 bytes.
  auto box = MakeBox(37, 9);
  box->Simd = GetParam();
  auto other = test::RandomUnit(37, 9, 24, rng);
  auto src = test::RandomUnit(37, 9, 24, rng);
  for (bool mmx : {false, true})
    for (int level : {0, 1, 127, 128, 254, 255}) {
      box->UseMmx = mmx;
      box->Blend(nullptr, src.get(), other.get(), 0, 0, level, 0);
      auto expected = BlankUnit(37, 9, 24);
      for (int y = 0; y < 9; ++y) {
        if (mmx)
          BlendConstantMmx(src->PixelAt(0, y), expected->PixelAt(0, y), other->PixelAt(0, y), 3, 3, 3, level, 37);
        else
          BlendWithTables(box->BlendTable[level], box->BlendTable[255 - level], src->PixelAt(0, y),
                          expected->PixelAt(0, y), other->PixelAt(0, y), 3, 3, 3, 37);
      }
      EXPECT_EQ(test::AllPixels(*box->Screen), test::AllPixels(*expected)) << "mmx " << mmx << " level " << level;
    }
}

TEST_P(CompositorBlend, FileAlphaOnlyDecidesWhichPixelsTakePart) {
  auto sprite = BlankUnit(3, 1, 32);
  // With file alpha set, alpha only decides whether a pixel takes part; the colours are still
  // mixed at the constant level 100.
  sprite->FileAlpha = 1;
  SetPixel(*sprite, 0, 0, 200, 1, 255, 0);
  SetPixel(*sprite, 1, 0, 200, 1, 255, 1);  // table[100][1] = 0: not taking part
  SetPixel(*sprite, 2, 0, 200, 1, 255, 3);  // table[100][3] = 1
  box_->Blend(nullptr, sprite.get(), other_.get(), 1, 0, 100, 0);
  // The two pixels that do not take part come out as other's colour, not the grey screen.
  EXPECT_EQ(PixelBytes(*box_->Screen, 1, 0), Bgr(10, 255, 0));
  EXPECT_EQ(PixelBytes(*box_->Screen, 2, 0), Bgr(10, 255, 0));
  EXPECT_EQ(PixelBytes(*box_->Screen, 3, 0), Bgr(T(100, 200) + T(155, 10), T(100, 1) + T(155, 255), T(100, 255)));
  // The sprite drawn at x 1 never reaches column 0.
  EXPECT_EQ(PixelBytes(*box_->Screen, 0, 0), Bgr(77, 77, 77));
}

TEST_P(CompositorBlend, OtherSmallerThanTheAreaDoesNothing) {
  auto small = BlankUnit(4, 4, 24);
  // A 4x4 other is smaller than the 5x4 area, so nothing is blended or marked.
  box_->Blend(nullptr, src_.get(), small.get(), 0, 0, 255, 0);
  EXPECT_EQ(PixelBytes(*box_->Screen, 0, 0), Bgr(77, 77, 77));
  EXPECT_TRUE(box_->Screen->DirtyEmpty());
  box_->Blend(nullptr, src_.get(), small.get(), -1, 0, 255, 0);  // the cut area fits
  EXPECT_EQ(PixelBytes(*box_->Screen, 0, 0), Bgr(200, 1, 255));
  EXPECT_EQ(PixelBytes(*box_->Screen, 4, 0), Bgr(77, 77, 77));
}

INSTANTIATE_TEST_SUITE_P(Levels, CompositorBlend,
                         ::testing::Values(SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2));

// ---- Rule transitions ----

struct WipeFixture {
  // Mask column x holds x * 51, so each row carries 0, 51, 102, 153, 204 and 255.
  WipeFixture() : box(MakeBox(6, 3)), src(BlankUnit(6, 3, 24)), other(BlankUnit(6, 3, 24)), mask(BlankUnit(6, 3, 8)) {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x) {
        SetPixel(*src, x, y, 1, 2, 3);
        SetPixel(*other, x, y, 9, 8, 7);
        mask->PixelAt(x, y)[0] = static_cast<uint8_t>(x * 51);  // 0, 51, ..., 255
      }
  }
  // Counts the screen pixels that came from src; all others should hold other's colour.
  int CountFromSrc() const {
    int n = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x) n += PixelBytes(*box->Screen, x, y) == Bgr(1, 2, 3);
    return n;
  }
  std::unique_ptr<TDIBBox> box;
  std::unique_ptr<TDIBUnit> src, other, mask;
};

TEST(CompositorWipe, ThresholdsSelectBySignAndUnsignedComparison) {
  struct Case {
    bool below;
    int32_t threshold;
    int fromSrcPerRow;
  };
  // Below takes src where the mask is under the threshold, above where it is over it, with the
  // threshold compared unsigned: -1 then acts as the largest value, taking all 6 below and none
  // above.
  for (const Case& c : {Case{true, 0, 0}, Case{true, 1, 1}, Case{true, 52, 2}, Case{true, 255, 5}, Case{true, 256, 6},
                        Case{true, -1, 6}, Case{false, 0, 5}, Case{false, 254, 1}, Case{false, 255, 0},
                        Case{false, 256, 0}, Case{false, -1, 0}}) {
    // Each case runs on the scalar level and on the best level the processor reports.
    for (SimdLevel level : {SimdLevel::Scalar, DetectSimdLevel()}) {
      WipeFixture f;
      f.box->Simd = level;
      if (c.below)
        f.box->WipeBelow(nullptr, f.src.get(), c.threshold, f.mask.get(), f.other.get());
      else
        f.box->WipeAbove(nullptr, f.src.get(), c.threshold, f.mask.get(), f.other.get());
      EXPECT_EQ(f.CountFromSrc(), c.fromSrcPerRow * 3) << (c.below ? "below " : "above ") << c.threshold;
      // The whole area is marked, whichever side each pixel came from.
      EXPECT_EQ(f.box->Screen->Dirty, (Rect{0, 0, 6, 3}));
    }
  }
}

TEST(CompositorWipe, SoftWipeEndsShowOneSideEverywhere) {
  WipeFixture f;
  // Offset -255 shows other everywhere, 255 shows src everywhere, and INT32_MIN acts like -255.
  f.box->SoftWipe(nullptr, f.src.get(), -255, f.mask.get(), f.other.get());
  EXPECT_EQ(f.CountFromSrc(), 0);
  EXPECT_EQ(PixelBytes(*f.box->Screen, 5, 2), Bgr(9, 8, 7));
  f.box->SoftWipe(nullptr, f.src.get(), 255, f.mask.get(), f.other.get());
  EXPECT_EQ(f.CountFromSrc(), 18);
  f.box->SoftWipe(nullptr, f.src.get(), INT32_MIN, f.mask.get(), f.other.get());
  EXPECT_EQ(f.CountFromSrc(), 0);
  f.box->SoftWipe(nullptr, f.src.get(), -10, f.mask.get(), f.other.get());
  // Mask 51 - 10 = 41.
  EXPECT_EQ(PixelBytes(*f.box->Screen, 1, 0), Bgr(T(41, 1) + T(214, 9), T(41, 2) + T(214, 8), T(41, 3) + T(214, 7)));
}

TEST(CompositorWipe, MaskOrOtherTooSmallDoesNothing) {
  WipeFixture f;
  auto narrow = BlankUnit(5, 3, 8);
  // A mask narrower than the source, or one that is not 8-bit, stops the wipe before anything is
  // written or marked.
  f.box->WipeBelow(nullptr, f.src.get(), 256, narrow.get(), f.other.get());
  f.box->SoftWipe(nullptr, f.src.get(), 255, narrow.get(), f.other.get());
  auto wrongMask = BlankUnit(6, 3, 24);
  f.box->WipeBelow(nullptr, f.src.get(), 256, wrongMask.get(), f.other.get());
  EXPECT_EQ(f.CountFromSrc(), 0);
  EXPECT_TRUE(f.box->Screen->DirtyEmpty());
}

// ---- Composite, MaskedCopy, ShapeCopy ----

TEST(CompositorComposite, WritesTheBlendIntoOutAndLeavesUnderAlone) {
  auto box = MakeBox(6, 6);
  auto under = BlankUnit(6, 6, 24);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) SetPixel(*under, x, y, 100, 110, 120);
  const auto underBefore = test::AllPixels(*under);
  auto sprite = BlankUnit(3, 3, 32);
  SetPixel(*sprite, 0, 0, 50, 60, 70, 0);
  SetPixel(*sprite, 1, 1, 50, 60, 70, 255);
  SetPixel(*sprite, 2, 2, 50, 60, 70, 64);
  // The sprite at (4, -1) keeps its columns 0 and 1 and rows 1 and 2; the blend goes into the
  // screen while under stays unchanged.
  box->Composite(nullptr, under.get(), 4, -1, sprite.get());
  EXPECT_EQ(test::AllPixels(*under), underBefore);
  EXPECT_EQ(PixelBytes(*box->Screen, 5, 0), Bgr(50, 60, 70));     // sprite (1, 1)
  EXPECT_EQ(PixelBytes(*box->Screen, 4, 0), Bgr(100, 110, 120));  // alpha 0 takes under
  // Pixels outside the sprite are not copied from under.
  EXPECT_EQ(PixelBytes(*box->Screen, 3, 0), Bgr(0, 0, 0));        // outside the sprite
  // The mark lies one beyond the two written columns and rows.
  EXPECT_EQ(box->Screen->Dirty, (Rect{4, 0, 6, 2}));
  EXPECT_EQ(sprite->ClipSrc, (Rect{0, 1, 2, 3}));
}

TEST(CompositorComposite, MarksOnlyWhenOutIsTheScreenAndRefusesBadUnits) {
  auto box = MakeBox(6, 6);
  auto out = BlankUnit(6, 6, 24);
  auto sprite = BlankUnit(3, 3, 32);
  SetPixel(*sprite, 0, 0, 50, 60, 70, 255);
  // With under defaulting to the screen and out being another unit, nothing is marked.
  box->Composite(out.get(), nullptr, 0, 0, sprite.get());  // under = screen
  EXPECT_TRUE(box->Screen->DirtyEmpty());
  EXPECT_EQ(PixelBytes(*out, 0, 0), Bgr(50, 60, 70));
  auto opaque = Gradient(3, 3);
  box->Composite(nullptr, out.get(), 0, 0, opaque.get());  // sprite must have 4 bytes a pixel
  auto narrowOut = BlankUnit(2, 6, 24);
  box->Composite(narrowOut.get(), out.get(), 0, 0, sprite.get());  // out too narrow
  EXPECT_TRUE(box->Screen->DirtyEmpty());
  EXPECT_EQ(PixelBytes(*narrowOut, 0, 0), Bgr(0, 0, 0));
}

TEST(CompositorMaskedCopy, FileAlphaMaskCopiesWhereAlphaIsSet) {
  auto box = MakeBox(6, 6);
  auto src = Gradient(6, 6);
  auto mask = BlankUnit(2, 2, 32);
  // Pixels with any nonzero alpha copy from src, pixels with alpha 0 stay; pixel (1, 1) keeps the
  // zero alpha it was made with.
  mask->FileAlpha = 1;
  SetPixel(*mask, 0, 0, 0, 0, 0, 0);
  SetPixel(*mask, 1, 0, 0, 0, 0, 9);
  SetPixel(*mask, 0, 1, 0, 0, 0, 255);
  box->MaskedCopy(nullptr, src.get(), 4, 4, mask.get());
  EXPECT_EQ(PixelBytes(*box->Screen, 4, 4), Bgr(0, 0, 0));
  EXPECT_EQ(PixelBytes(*box->Screen, 5, 4), PixelBytes(*src, 5, 4));
  EXPECT_EQ(PixelBytes(*box->Screen, 4, 5), PixelBytes(*src, 4, 5));
  EXPECT_EQ(PixelBytes(*box->Screen, 5, 5), Bgr(0, 0, 0));
  // The whole 2x2 area is marked, not just the copied pixels.
  EXPECT_EQ(box->Screen->Dirty, (Rect{4, 4, 6, 6}));
  auto plain = BlankUnit(3, 3, 24);  // no file alpha: the whole area
  // The 3x3 mask at (-1, -1) is cut to a 2x2 area, so (2, 2) stays black.
  box->MaskedCopy(nullptr, src.get(), -1, -1, plain.get());
  EXPECT_EQ(PixelBytes(*box->Screen, 1, 1), PixelBytes(*src, 1, 1));
  EXPECT_EQ(PixelBytes(*box->Screen, 2, 2), Bgr(0, 0, 0));
}

TEST(CompositorShapeCopy, CopiesTheShapesAreaFromTheSamePosition) {
  auto box = MakeBox(6, 6);
  auto src = Gradient(6, 6);
  auto shape = BlankUnit(2, 3, 8);
  // The shape's size sets the area: though every byte of the shape is zero, its whole 2x3 area at
  // (3, 2) is copied from the same position in src.
  box->ShapeCopy(nullptr, src.get(), 3, 2, shape.get());
  EXPECT_EQ(PixelBytes(*box->Screen, 3, 2), PixelBytes(*src, 3, 2));
  EXPECT_EQ(PixelBytes(*box->Screen, 4, 4), PixelBytes(*src, 4, 4));
  EXPECT_EQ(PixelBytes(*box->Screen, 5, 4), Bgr(0, 0, 0));
  auto otherSize = Gradient(5, 6);
  // A source of another size than the screen copies nothing.
  box->ShapeCopy(nullptr, otherSize.get(), 0, 0, shape.get());
  EXPECT_EQ(PixelBytes(*box->Screen, 0, 0), Bgr(0, 0, 0));
}

// ---- Effects ----

TEST(CompositorMosaic, BlocksStartHalfWideAndBandsSampleTheirTopRow) {
  auto box = MakeBox(8, 7);
  auto src = Gradient(8, 7);
  box->Mosaic(nullptr, src.get(), 4);
  // First block 3 wide (columns 0-2), then 4 (3-6), then the cut block (7); bands of rows 0-3, 4-6.
  const int blockLeft[8] = {0, 0, 0, 3, 3, 3, 3, 7};
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(PixelBytes(*box->Screen, x, y), PixelBytes(*src, blockLeft[x], y < 4 ? 0 : 4)) << x << "," << y;
}

TEST(CompositorMosaic, NarrowUnitAdvancesTheSampleByTheFirstBlock) {
  auto box = MakeBox(3, 12);
  auto src = Gradient(3, 12);
  box->Mosaic(nullptr, src.get(), 5);  // 3 < 5 / 2 + 2: only the first block, 3 wide
  // Bands stay 5 rows high but the sampled row advances by the first block's width, 3: rows 5 to 9
  // read row 3 and rows 10 and 11 read row 6.
  const int sample[12] = {0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 6, 6};
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelBytes(*box->Screen, x, y), PixelBytes(*src, 0, sample[y])) << y;
}

TEST(CompositorMosaic, BlockSizeOneOrMismatchDoesNothing) {
  auto box = MakeBox(8, 8);
  auto src = Gradient(8, 8);
  // Block size 1, a source of another height, or a 32-bit source each leave the screen black.
  box->Mosaic(nullptr, src.get(), 1);
  box->Mosaic(nullptr, Gradient(8, 7).get(), 4);
  box->Mosaic(nullptr, Gradient(8, 8, 32).get(), 4);
  EXPECT_EQ(test::AllPixels(*box->Screen), std::vector<uint8_t>(8 * 8 * 3, 0));
}

TEST(CompositorShiftRow, RotatesLeftByTheOffsetWrappingBothWays) {
  auto box = MakeBox(5, 3);
  auto src = Gradient(5, 3);
  // Screen column x takes source column (x + offset) mod width; with -1, column 0 takes source
  // column 4.
  box->ShiftRow(nullptr, src.get(), -1, 1);
  EXPECT_EQ(PixelBytes(*box->Screen, 0, 1), PixelBytes(*src, 4, 1));
  EXPECT_EQ(PixelBytes(*box->Screen, 1, 1), PixelBytes(*src, 0, 1));
  EXPECT_EQ(PixelBytes(*box->Screen, 4, 1), PixelBytes(*src, 3, 1));
  box->ShiftRow(nullptr, src.get(), 12, 2);  // 12 mod 5 = 2
  EXPECT_EQ(PixelBytes(*box->Screen, 0, 2), PixelBytes(*src, 2, 2));
  EXPECT_EQ(PixelBytes(*box->Screen, 3, 2), PixelBytes(*src, 0, 2));
  box->ShiftRow(nullptr, src.get(), INT32_MIN, 0);
  // INT32_MIN % 5 is -3 in C++, so the shift is 2.
  const int shift = ((INT32_MIN % 5) + 5) % 5;
  EXPECT_EQ(PixelBytes(*box->Screen, 0, 0), PixelBytes(*src, shift, 0));
  const auto before = test::AllPixels(*box->Screen);
  // Rows 3 and -1 lie outside the 5x3 unit, so nothing changes.
  box->ShiftRow(nullptr, src.get(), 1, 3);
  box->ShiftRow(nullptr, src.get(), 1, -1);
  EXPECT_EQ(test::AllPixels(*box->Screen), before);
}

TEST(CompositorEffects, InvertAndFillTouchColourBytesOnly) {
  auto box = MakeBox(2, 2);
  auto unit = BlankUnit(2, 1, 32);
  SetPixel(*unit, 0, 0, 0, 100, 255, 42);
  box->Invert(unit.get());
  // Invert flips the three colour bytes and keeps the alpha byte 42.
  EXPECT_EQ(PixelBytes(*unit, 0, 0), (std::vector<uint8_t>{255, 155, 0, 42}));
  box->Fill(unit.get(), 1, 2, 3);
  EXPECT_EQ(PixelBytes(*unit, 1, 0), (std::vector<uint8_t>{3, 2, 1, 0}));
  box->Fill(nullptr, 10, 20, 30);
  box->Invert(nullptr);
  // Filling with 10, 20, 30 stores bytes 30, 20, 10, which invert to 225, 235, 245; neither call
  // marks the screen.
  EXPECT_EQ(PixelBytes(*box->Screen, 1, 1), Bgr(225, 235, 245));
  EXPECT_TRUE(box->Screen->DirtyEmpty());
}

TEST(CompositorEffects, HLineByteOrderCutAndMarking) {
  auto box = MakeBox(10, 4);
  // Length 10 from column 7 on a 10-wide screen is cut to the 3 pixels 7 to 9.
  box->HLine(nullptr, 7, 2, 10, 0xFFFF00);
  // The colour's lowest byte goes to the first stored byte, its highest to the second and its
  // middle to the third; 0x123456 below gives 56, 12, 34.
  EXPECT_EQ(PixelBytes(*box->Screen, 7, 2), Bgr(0x00, 0xFF, 0xFF));
  EXPECT_EQ(PixelBytes(*box->Screen, 9, 2), Bgr(0x00, 0xFF, 0xFF));
  EXPECT_EQ(PixelBytes(*box->Screen, 6, 2), Bgr(0, 0, 0));
  // The mark holds the line's own first and last pixel and its row, not one beyond.
  EXPECT_EQ(box->Screen->Dirty, (Rect{7, 2, 9, 2}));
  box->Screen->ResetDirty();
  box->HLine(box->Screen.get(), 0, 0, 1, 0x123456);  // given explicitly: not marked
  EXPECT_EQ(PixelBytes(*box->Screen, 0, 0), Bgr(0x56, 0x12, 0x34));
  EXPECT_TRUE(box->Screen->DirtyEmpty());
  // A start left of the screen or a row below it draws and marks nothing.
  box->HLine(nullptr, -1, 0, 5, 0xFFFFFF);
  box->HLine(nullptr, 0, 4, 5, 0xFFFFFF);
  EXPECT_TRUE(box->Screen->DirtyEmpty());
}

TEST(CompositorEffects, DrawInCellRectBlendsOnlyInsideTheRectangle) {
  auto box = MakeBox(10, 10);
  auto cell = BlankUnit(4, 4, 32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(*cell, x, y, 50, 60, 70, 255);
  // The cell rectangle's corners are inclusive: columns 3 to 4, rows 3 to 5.
  box->CellRect = Rect{3, 3, 4, 5};
  box->DrawInCellRect(cell.get(), 2, 2);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 3 && x <= 4 && y >= 3 && y <= 5;
      EXPECT_EQ(PixelBytes(*box->Screen, x, y), inside ? Bgr(50, 60, 70) : Bgr(0, 0, 0)) << x << "," << y;
    }
  // Drawing inside the cell rectangle never marks the screen.
  EXPECT_TRUE(box->Screen->DirtyEmpty());
  box->CellRect = Rect{7, 7, 9, 9};
  box->DrawInCellRect(cell.get(), 2, 2);  // entirely outside
  EXPECT_EQ(PixelBytes(*box->Screen, 7, 7), Bgr(0, 0, 0));
}

// ---- Pen and RoundRect ----

TEST(CompositorRoundRect, NeedsPenAndBrush) {
  auto box = MakeBox(100, 100);
  // Without a pen nothing is drawn, and a pen alone without a brush draws nothing either.
  box->RoundRect(Rect{10, 10, 90, 50}, 32, 32);
  EXPECT_TRUE(box->Screen->DirtyEmpty());
  box->SetPen(kPenSolid, 2, 0xFF0000);
  box->RoundRect(Rect{10, 10, 90, 50}, 32, 32);
  EXPECT_TRUE(box->Screen->DirtyEmpty());
  EXPECT_EQ(test::AllPixels(*box->Screen), std::vector<uint8_t>(100 * 100 * 3, 0));
}

TEST(CompositorRoundRect, DrawsATwoPixelFrameWithRoundedCorners) {
  auto box = MakeBox(100, 100);
  box->SetPen(kPenSolid, 2, 0xFF0000);  // 0x00BBGGRR: blue
  box->SetHollowBrush();
  box->RoundRect(Rect{10, 20, 90, 60}, 32, 32);
  // The mark reaches one pixel past the two-pixel frame on the top-left side and one past the
  // outline on the bottom-right.
  EXPECT_EQ(box->Screen->Dirty, (Rect{8, 18, 91, 61}));
  const auto blue = Bgr(255, 0, 0), black = Bgr(0, 0, 0);
  // Straight edges: two pixels across, centred on the outline (left 9-10, top 19-20, right 89-90).
  EXPECT_EQ(PixelBytes(*box->Screen, 9, 40), blue);
  EXPECT_EQ(PixelBytes(*box->Screen, 10, 40), blue);
  EXPECT_EQ(PixelBytes(*box->Screen, 8, 40), black);
  EXPECT_EQ(PixelBytes(*box->Screen, 11, 40), black);
  EXPECT_EQ(PixelBytes(*box->Screen, 50, 19), blue);
  EXPECT_EQ(PixelBytes(*box->Screen, 50, 20), blue);
  EXPECT_EQ(PixelBytes(*box->Screen, 50, 21), black);
  EXPECT_EQ(PixelBytes(*box->Screen, 89, 40), blue);
  EXPECT_EQ(PixelBytes(*box->Screen, 90, 40), blue);
  EXPECT_EQ(PixelBytes(*box->Screen, 91, 40), black);
  EXPECT_EQ(PixelBytes(*box->Screen, 50, 59), blue);
  EXPECT_EQ(PixelBytes(*box->Screen, 50, 60), blue);
  // Rounded corners: the rectangle's corner pixels stay empty, and so does the hollow inside.
  EXPECT_EQ(PixelBytes(*box->Screen, 10, 20), black);
  EXPECT_EQ(PixelBytes(*box->Screen, 89, 59), black);
  EXPECT_EQ(PixelBytes(*box->Screen, 50, 40), black);
  // The frame is closed: every row between the corners has exactly two pixels on each side.
  for (int y = 36; y <= 44; ++y) {
    int count = 0;
    for (int x = 0; x < 100; ++x) count += PixelBytes(*box->Screen, x, y) == blue;
    // Each row holds two pixels of the left edge and two of the right.
    EXPECT_EQ(count, 4) << y;
  }
}

TEST(CompositorRoundRect, FrameAtTheScreenEdgeIsCut) {
  auto box = MakeBox(50, 50);
  box->SetPen(kPenSolid, 2, 0x00FFFF);
  box->SetHollowBrush();
  // The rectangle runs past the left, top and right edges; only its bottom edge, around row 39,
  // lies inside.
  box->RoundRect(Rect{-10, -10, 60, 40}, 32, 32);
  EXPECT_EQ(PixelBytes(*box->Screen, 25, 39), Bgr(0, 255, 255));
  platform::HeadlessPresenter presenter(50, 50);
  box->PresentDirty(presenter);
  ASSERT_EQ(presenter.Presented().size(), 1u);
  // The mark is cut to the screen, so the whole 50x50 screen is presented.
  EXPECT_EQ(presenter.Presented()[0], (platform::HeadlessPresenter::Area{0, 0, 50, 50}));
}

}  // namespace
}  // namespace tessel
