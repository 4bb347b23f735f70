// Drawing animation cells and patterns into units, restoring from a background, hit tests, and a
// sequence stepped over a background compared with a golden image.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "anim_fixture.h"
#include "graphics/anim_draw.h"
#include "graphics/pixel_ops.h"
#include "support/golden.h"

namespace tessel {
namespace {

using test::BalPtr;
using test::Cell32;
using test::Cell8;
using test::Cmd;

// Blue, green, red of a pixel.
struct Bgr {
  int b, g, r;
  bool operator==(const Bgr&) const = default;
};
// gtest finds this overload by argument-dependent lookup and uses it to print a Bgr in failure
// messages.
void PrintTo(const Bgr& c, std::ostream* os) { *os << "(" << c.b << "," << c.g << "," << c.r << ")"; }

// Rows are stored bottom-up, so row y starts at (Height - 1 - y) * Stride; in a 20 x 10 unit, y =
// 0 is the last stored row. Only the first three bytes are read, so a 32-bit unit's alpha is
// ignored.
Bgr At(const TDIBUnit& u, int x, int y) {
  const uint8_t* p =
      u.Pixels + static_cast<size_t>(u.Height - 1 - y) * u.Stride + static_cast<size_t>(x) * u.BytesPerPixel;
  return {p[0], p[1], p[2]};
}

// Uses the same bottom-up addressing as At and writes only blue, green and red, so a 32-bit unit
// keeps its alpha bytes.
void FillUnit(TDIBUnit& u, Bgr c) {
  for (int y = 0; y < u.Height; ++y) {
    for (int x = 0; x < u.Width; ++x) {
      uint8_t* p =
          u.Pixels + static_cast<size_t>(u.Height - 1 - y) * u.Stride + static_cast<size_t>(x) * u.BytesPerPixel;
      p[0] = static_cast<uint8_t>(c.b);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.r);
    }
  }
}

// A screen and a background of the same size, with a canvas over them.
class AnimationDraw : public testing::Test {
 protected:
  // The screen (1,2,3) and background (50,60,70) get different colours, so a test can tell an
  // untouched pixel from a restored one. ResetDirty comes after the fills, so the fills themselves
  // are not counted as drawn area.
  void SetUp() override {
    BuildBlendTable(table_);
    screen_.SetGdiSurface(true);
    screen_.CreateBlank(20, 10, 24);
    background_.CreateBlank(20, 10, 24);
    FillUnit(screen_, {1, 2, 3});
    FillUnit(background_, {50, 60, 70});
    screen_.ResetDirty();
    canvas_.Screen = &screen_;
    canvas_.Background = &background_;
    canvas_.Table = &table_;
    canvas_.CellRect = &cellRect_;
  }
  BlendTable table_;
  TDIBUnit screen_, background_;
  // All -1, so a test can tell whether drawing wrote the cell's rectangle.
  Rect cellRect_{-1, -1, -1, -1};
  anim::AnimCanvas canvas_;
};

TEST_F(AnimationDraw, TransparentCellsKeepIndexZeroAndOpaqueCellsPaintIt) {
  for (bool opaque : {false, true}) {
    AnimCellSource cell = Cell8(2, 1, 9, 0, 0, opaque);
    cell.Pixels[0] = 0;  // left pixel index 0, right pixel index 9
    cell.Palette[0] = 0x0A0B0C;
    AnimFileContent content;
    content.Cells.push_back(cell);
    BalPtr bal = test::Build(content);
    FillUnit(screen_, {1, 2, 3});
    anim::DrawCell(canvas_, nullptr, bal.get(), 4, 5, 0);
    // Palette words keep blue in the low byte, so 0x0A0B0C paints blue 0x0C, green 0x0B, red 0x0A.
    // Index 9 maps to (9, 18, 27) through Cell8's palette (i, 2i, 3i).
    EXPECT_EQ(At(screen_, 4, 5), (opaque ? Bgr{0x0C, 0x0B, 0x0A} : Bgr{1, 2, 3})) << "opaque " << opaque;
    EXPECT_EQ(At(screen_, 5, 5), (Bgr{9, 18, 27}));
  }
  // The opaque pass painted both pixels, so the dirty rectangle covers x 4 to 5 with both corners
  // inclusive.
  EXPECT_EQ(screen_.Dirty, (Rect{4, 5, 5, 5}));
}

TEST_F(AnimationDraw, AlphaCellsCopyBlendOrLeave) {
  AnimFileContent content;
  AnimCellSource cell = Cell32(3, 1, 0, 0, 0, 0);
  cell.Pixels = {200, 100, 50, 255, 200, 100, 50, 0, 200, 100, 50, 128};
  content.Cells.push_back(cell);
  BalPtr bal = test::Build(content);
  anim::DrawCell(canvas_, nullptr, bal.get(), 0, 0, 0);
  EXPECT_EQ(At(screen_, 0, 0), (Bgr{200, 100, 50}));
  EXPECT_EQ(At(screen_, 1, 0), (Bgr{1, 2, 3}));
  // Alpha 128 weights the cell by table_[128] and the screen by table_[127]; the two weights add
  // up to 255.
  EXPECT_EQ(At(screen_, 2, 0), (Bgr{table_[128][200] + table_[127][1], table_[128][100] + table_[127][2],
                                    table_[128][50] + table_[127][3]}));
  // This rectangle is inclusive too: the three pixels give right = 2.
  EXPECT_EQ(cellRect_, (Rect{0, 0, 2, 0}));
}

TEST_F(AnimationDraw, CellsAreCutAtTheRightAndBottomEdges) {
  AnimFileContent content;
  content.Cells.push_back(Cell32(8, 4, 9, 9, 9, 255, 2, 1));
  BalPtr bal = test::Build(content);
  anim::DrawCell(canvas_, nullptr, bal.get(), 14, 6, 0);  // top-left (16, 7); 4 columns and 3 rows fit
  EXPECT_EQ(At(screen_, 19, 9), (Bgr{9, 9, 9}));
  // Column 15 lies left of the cell's first column (16), so it keeps the screen colour.
  EXPECT_EQ(At(screen_, 15, 9), (Bgr{1, 2, 3}));
  // Dirty is cut to the unit: x 16 to 19 and y 7 to 9 of the 20 x 10 screen. cellRect_, by
  // contrast, keeps the full 8 x 4 extent.
  EXPECT_EQ(screen_.Dirty, (Rect{16, 7, 19, 9}));
  EXPECT_EQ(cellRect_, (Rect{16, 7, 23, 10}));  // the whole cell
}

TEST_F(AnimationDraw, CellsStartingOutsideTheUnitDrawNothing) {
  AnimFileContent content;
  content.Cells.push_back(Cell32(8, 4, 9, 9, 9, 255, -3, 0));
  content.Cells.push_back(Cell8(2, 2, 1));
  BalPtr bal = test::Build(content);
  anim::DrawCell(canvas_, nullptr, bal.get(), 2, 0, 0);   // top-left at x -1
  anim::DrawCell(canvas_, nullptr, bal.get(), 0, 10, 1);  // below the last row
  anim::DrawCell(canvas_, nullptr, bal.get(), 0, 0, 2);   // no such cell
  anim::DrawCell(canvas_, nullptr, bal.get(), 0, 0, -1);
  // A cell that starts left of or below the unit is skipped whole rather than cut. A missing or
  // negative cell index marks nothing either.
  EXPECT_TRUE(screen_.DirtyEmpty());
  EXPECT_EQ(At(screen_, 0, 0), (Bgr{1, 2, 3}));
}

TEST_F(AnimationDraw, PatternsDrawTheFirstItemOnTop) {
  AnimFileContent content;
  content.Cells = {Cell8(3, 3, 5), Cell8(3, 3, 6)};
  // Each item is {cell, x, y}. Cell 0 covers (5..7, 2..4) and cell 1 covers (6..8, 3..5), so only
  // their overlap shows which item wins.
  content.Patterns = {{"p", {{0, 0, 0}, {1, 1, 1}}}};
  BalPtr bal = test::Build(content);
  anim::DrawPattern(canvas_, nullptr, bal.get(), 5, 2, 0);
  EXPECT_EQ(At(screen_, 6, 3), (Bgr{5, 10, 15}));           // cell 0 over cell 1
  EXPECT_EQ(At(screen_, 8, 4), (Bgr{6, 12, 18}));           // only cell 1
  anim::DrawPattern(canvas_, nullptr, bal.get(), 0, 0, 1);  // beyond the pattern count
  EXPECT_EQ(screen_.Dirty, (Rect{5, 2, 8, 5}));
}

TEST_F(AnimationDraw, DrawingIntoAlphaUnitsKeepsTheirAlpha) {
  TDIBUnit sprite;
  sprite.CreateBlank(4, 4, 32);
  AnimFileContent content;
  content.Cells = {Cell8(2, 2, 5)};
  BalPtr bal = test::Build(content);
  anim::DrawCell(canvas_, &sprite, bal.get(), 1, 1, 0);
  // Pixel (1, 1) of the 4 x 4, 32-bit sprite is stored in row 4 - 1 - 1, at byte x * 4 = 4. Blue
  // takes index 5, while alpha keeps CreateBlank's 0.
  const uint8_t* p = sprite.Pixels + static_cast<size_t>(sprite.Height - 1 - 1) * sprite.Stride + 4;
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(p[3], 0);
  EXPECT_TRUE(screen_.DirtyEmpty());  // not the screen: nothing marked
}

TEST_F(AnimationDraw, ByNameOnlyIntoTheScreen) {
  TDIBUnit plain;
  plain.CreateBlank(20, 10, 24);
  AnimFileContent content;
  content.Cells = {Cell8(2, 2, 5)};
  content.Patterns = {{"Mark", {{0, 0, 0}}}};
  BalPtr bal = test::Build(content);
  anim::DrawPatternByName(canvas_, &plain, bal.get(), 0, 0, "mark");
  // Drawing by name into a unit other than the screen paints nothing. The lookups "mark" and
  // "MARK" both find "Mark", so names match without regard to case.
  EXPECT_EQ(At(plain, 0, 0), (Bgr{0, 0, 0}));
  anim::DrawPatternByName(canvas_, nullptr, bal.get(), 0, 0, "mark");
  EXPECT_EQ(At(screen_, 0, 0), (Bgr{5, 10, 15}));
  anim::ErasePatternByName(canvas_, nullptr, &background_, 0, 0, "MARK", bal.get());
  EXPECT_EQ(At(screen_, 0, 0), (Bgr{50, 60, 70}));
}

TEST_F(AnimationDraw, RestoringFollowsWhatTheCellPainted) {
  AnimCellSource transparent = Cell8(2, 1, 7);
  transparent.Pixels[0] = 0;
  AnimCellSource opaque = transparent;
  opaque.Opaque = true;
  AnimFileContent content;
  content.Cells = {transparent, opaque, Cell32(2, 1, 0, 0, 0, 0)};
  BalPtr bal = test::Build(content);
  struct Case {
    int cell;
    Bgr left;  // the pixel under index 0 (or alpha 0) after restoring
  };
  // The transparent cell restores only the pixel it painted. The opaque cell and the 32-bit cell
  // restore both pixels, even though the 32-bit cell has alpha 0 everywhere.
  for (const Case& c : {Case{0, {1, 2, 3}}, Case{1, {50, 60, 70}}, Case{2, {50, 60, 70}}}) {
    FillUnit(screen_, {1, 2, 3});
    anim::RestoreCell(canvas_, nullptr, &background_, 3, 3, c.cell, bal.get());
    EXPECT_EQ(At(screen_, 3, 3), c.left) << "cell " << c.cell;
    EXPECT_EQ(At(screen_, 4, 3), (Bgr{50, 60, 70})) << "cell " << c.cell;
  }
  // A background smaller than the cell's area is read only where it has pixels.
  TDIBUnit small;
  small.CreateBlank(4, 4, 24);
  FillUnit(small, {9, 9, 9});
  FillUnit(screen_, {1, 2, 3});
  // Cell 1 covers x 3 to 4 at (3, 3), but the 4 x 4 background ends at x 3, so x 4 keeps the
  // screen colour.
  anim::RestoreCell(canvas_, nullptr, &small, 3, 3, 1, bal.get());
  EXPECT_EQ(At(screen_, 3, 3), (Bgr{9, 9, 9}));
  EXPECT_EQ(At(screen_, 4, 3), (Bgr{1, 2, 3}));
}

TEST(AnimationHit, CellRectanglesIncludeTheirOffsets) {
  AnimFileContent content;
  content.Cells = {Cell8(4, 2, 1, 10, 20), Cell8(2, 2, 1), AnimCellSource{}};
  content.Patterns = {{"p", {{2, 0, 0}, {1, 5, 5}, {0, 0, 0}}}};
  BalPtr bal = test::Build(content);
  // The arguments are cell, point and origin. Cell 0 at origin (100, 200) with offset (10, 20)
  // spans x 110 to 113 and y 220 to 221.
  EXPECT_TRUE(anim::HitCell(bal.get(), 0, 110, 220, 100, 200));
  EXPECT_TRUE(anim::HitCell(bal.get(), 0, 113, 221, 100, 200));
  EXPECT_FALSE(anim::HitCell(bal.get(), 0, 114, 221, 100, 200));  // right edge is exclusive
  EXPECT_FALSE(anim::HitCell(bal.get(), 0, 110, 222, 100, 200));
  EXPECT_FALSE(anim::HitCell(bal.get(), 2, 0, 0, 0, 0));  // no bitmap
  EXPECT_FALSE(anim::HitCell(bal.get(), 3, 0, 0, 0, 0));
  // FindItemAt returns the item index, not the cell index. (6, 6) lies in item 1 (cell 1 at 5..6),
  // and (11, 21) lies in item 2 (cell 0). Item 0 is cell 2, which has no bitmap, so it never hits.
  EXPECT_EQ(anim::FindItemAt(bal.get(), 0, 6, 6), 1);
  EXPECT_EQ(anim::FindItemAt(bal.get(), 0, 11, 21), 2);
  EXPECT_EQ(anim::FindItemAt(bal.get(), 0, 0, 0), -1);
  EXPECT_EQ(anim::FindItemAt(bal.get(), 1, 6, 6), -1);
  // Measured from origin (100, 50), the point (106, 56) is (6, 6), inside item 1.
  EXPECT_TRUE(anim::HitPattern(bal.get(), 0, 106, 56, 100, 50));
  EXPECT_FALSE(anim::HitPattern(bal.get(), 0, 6, 6, 100, 50));
}

// Everything a sequence's show commands can paint: cells with their offsets, pattern items with
// theirs; cells without a bitmap, and cells no command shows, add nothing.
TEST(AnimationBounds, SequenceBoundsCoverEveryShownCell) {
  AnimFileContent content;
  content.Cells = {Cell8(4, 2, 1, 10, 20), Cell8(2, 2, 1), AnimCellSource{}, Cell8(50, 50, 1)};
  content.Patterns = {{"p", {{1, -5, 3}, {2, 0, 0}}}};
  content.Sequences = {{"s", {Cmd(kAnimShowCell, 0, 2), Cmd(kAnimShowPattern, 0, 2), Cmd(kAnimJump, 0)}},
                       {"none", {Cmd(kAnimShowCell, 2), Cmd(kAnimErase)}}};
  BalPtr bal = test::Build(content);
  // Cell 0 at (110, 220)-(114, 222); cell 1 of the pattern at (95, 203)-(97, 205).
  EXPECT_EQ(anim::SequenceBounds(bal.get(), 0, 100, 200), (Rect{95, 203, 114, 222}));
  // Sequence 1 shows only cell 2, which has no bitmap. Sequence 2 does not exist.
  EXPECT_EQ(anim::SequenceBounds(bal.get(), 1, 100, 200), Rect{});
  EXPECT_EQ(anim::SequenceBounds(bal.get(), 2, 100, 200), Rect{});
  EXPECT_EQ(anim::SequenceBounds(nullptr, 0, 100, 200), Rect{});
}

TEST_F(AnimationDraw, RunningInstancesEraseThePreviousPictureWhenItChanges) {
  AnimFileContent content;
  content.Cells = {Cell8(1, 1, 1), Cell8(1, 1, 1), Cell8(1, 1, 1), Cell8(3, 3, 3), Cell8(3, 3, 4, 6, 0)};
  content.Sequences = {{"s", {Cmd(kAnimShowCell, 3, 2), Cmd(kAnimShowCell, 4, 2), Cmd(kAnimJump, 0)}}};
  BalPtr bal = test::Build(content);
  SOANM a;
  a.SetBal(bal.get());
  a.X = 2;
  a.Y = 1;
  anim::ResetAnimation(canvas_, a);
  // Cell 3 at (2, 1) covers x 2 to 4. Cell 4 has offset 6, so it covers x 8 to 10. Cells 0 to 2
  // are never shown.
  const Bgr cell3{3, 6, 9}, cell4{4, 8, 12}, under{1, 2, 3}, restored{50, 60, 70};
  struct Frame {
    Bgr at3, at4;  // pixels inside the areas of cells 3 (2, 1) and 4 (8, 1)
  };
  // Each show holds for its wait of 2 steps, and the jump takes no step. When the picture changes,
  // the old cell's area is restored from the background before the new cell is drawn.
  const Frame frames[] = {{cell3, under}, {cell3, under}, {restored, cell4}, {restored, cell4}, {cell3, restored}};
  for (size_t i = 0; i < std::size(frames); ++i) {
    EXPECT_TRUE(anim::StepAnimation(canvas_, a));
    EXPECT_EQ(At(screen_, 2, 1), frames[i].at3) << "frame " << i;
    EXPECT_EQ(At(screen_, 8, 1), frames[i].at4) << "frame " << i;
  }
  // Only the cell shown now is hit-tested: frame 4 shows cell 3.
  EXPECT_TRUE(anim::HitAnimation(a, 3, 2));
  EXPECT_FALSE(anim::HitAnimation(a, 8, 1));
  anim::EraseAnimation(canvas_, a);
  EXPECT_EQ(At(screen_, 2, 1), restored);
  EXPECT_FALSE(anim::HitAnimation(a, 3, 2));
  a.SetBal(nullptr);
}

// A pulsing mark over a gradient: cells with alpha and a palette cell in a pattern, stepped
// frame by frame; every frame is copied into one strip that is compared with the golden image.
TEST(AnimationGolden, SequenceSteppedOverABackground) {
  constexpr int kW = 24, kH = 20, kFrames = 8;
  BlendTable table;
  BuildBlendTable(table);
  TDIBUnit screen, background, strip;
  screen.CreateBlank(kW, kH, 24);
  background.CreateBlank(kW, kH, 24);
  strip.CreateBlank(kW * kFrames, kH, 24);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = background.Pixels + static_cast<size_t>(kH - 1 - y) * background.Stride + x * 3;
      // Blue rises with y (at most 80 + 19 * 6 = 194), green with x (at most 132), and red with x
      // ^ y (at most 123), so no channel wraps.
      p[0] = static_cast<uint8_t>(80 + y * 6);
      p[1] = static_cast<uint8_t>(40 + x * 4);
      p[2] = static_cast<uint8_t>(30 + (x ^ y) * 3);
    }
  }
  // The screen starts as a copy of the background, so restored areas match their surroundings.
  std::memcpy(screen.Pixels, background.Pixels, static_cast<size_t>(screen.Stride) * kH);

  AnimFileContent content;
  for (int i = 0; i < 3; ++i) {  // three rings of rising alpha
    AnimCellSource ring = Cell32(9, 9, 0, 0, 0, 0, -4, -4);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) {
        // d2 is the squared distance from the ring's centre (4, 4). Only d2 <= 16 gets alpha. For
        // example, ring 2 at the centre has alpha 90 + 160 = 250, while ring 0 at d2 = 16 has
        // alpha 26.
        const int d2 = (x - 4) * (x - 4) + (y - 4) * (y - 4);
        uint8_t* p = &ring.Pixels[static_cast<size_t>(y * 9 + x) * 4];
        p[0] = 255;
        p[1] = static_cast<uint8_t>(200 - d2 * 8);
        p[2] = 60;
        p[3] = d2 <= 16 ? static_cast<uint8_t>(90 + 80 * i - d2 * 4) : 0;
      }
    }
    content.Cells.push_back(ring);
  }
  AnimCellSource dot = Cell8(3, 3, 200, -1, -1);
  // A plus of white (index 200) with centre 201. That centre paints blue 0x40, green 0x20, red
  // 0xFF. The corners are index 0, so they stay transparent.
  dot.Pixels = {0, 200, 0, 200, 201, 200, 0, 200, 0};
  dot.Palette[200] = 0xFFFFFF;
  dot.Palette[201] = 0xFF2040;
  content.Cells.push_back(dot);
  for (int i = 0; i < 3; ++i) {
    content.Patterns.push_back(
        {"pulse" + std::to_string(i), {{3, static_cast<int16_t>(i - 1), 0}, {static_cast<uint16_t>(i), 0, 0}}});
  }
  content.Sequences = {{"pulse",
                        {Cmd(kAnimShowPattern, 0, 1), Cmd(kAnimShowPattern, 1, 1), Cmd(kAnimShowPattern, 2, 2),
                         Cmd(kAnimErase, 0, 1), Cmd(kAnimShowCell, 3, 1), Cmd(kAnimJump, 0)}}};
  BalPtr bal = test::Build(content);

  Rect cellRect;
  anim::AnimCanvas canvas{&screen, &background, &table, &cellRect, {}};
  SOANM a;
  a.SetBal(bal.get());
  a.X = 12;
  a.Y = 10;
  anim::ResetAnimation(canvas, a);
  for (int f = 0; f < kFrames; ++f) {
    anim::StepAnimation(canvas, a);
    for (int y = 0; y < kH; ++y) {
      // Each screen row is copied into the same row of the strip, starting f * kW * 3 bytes in, so
      // frame f fills the f-th 24-pixel-wide column.
      std::memcpy(strip.Pixels + static_cast<size_t>(kH - 1 - y) * strip.Stride + static_cast<size_t>(f) * kW * 3,
                  screen.Pixels + static_cast<size_t>(kH - 1 - y) * screen.Stride, kW * 3);
    }
  }
  a.SetBal(nullptr);
  EXPECT_TRUE(test::MatchesGolden(strip, "animation/pulse_steps"));
}

}  // namespace
}  // namespace tessel
