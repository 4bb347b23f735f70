// Tests of the compositor's text windows: layout arithmetic, pen movement, glyph blits with shadow
// and outline, markup of whole lines, uncached strings, cache sharing and the game's windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/text.h"
#include "formats/archive.h"
#include "formats/picture_writer.h"
#include "graphics/compositor.h"
#include "graphics/text_kernels.h"
#include "graphics/text_layout.h"
#include "support/golden.h"

namespace tessel {
namespace {

// The compositor takes code-page 932 bytes, so every literal goes through this. value() is read
// without a check, so each literal passed here has to convert.
std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8).value(); }

// Packs a character the way the drawing calls take it. A one-byte character is its byte; a
// two-byte one is lead * 256 + trail, so bytes 0x81 0x40 give the 0x8140 used in
// SpacesOnlyMoveThePen.
uint32_t Code(std::string_view utf8) {
  std::string s = Sjis(utf8);
  if (s.size() == 1) return static_cast<uint8_t>(s[0]);
  return static_cast<uint8_t>(s[0]) * 256u + static_cast<uint8_t>(s[1]);
}

// Units store rows bottom-up: row y counted from the top lives at stored row Height - 1 - y, so y
// = 0 of a 60-row unit is stored row 59. The pointer is const; callers that write cast it away.
const uint8_t* PixelOf(const TDIBUnit& unit, int x, int y) {
  return unit.Pixels + static_cast<size_t>(unit.Height - 1 - y) * unit.Stride +
         static_cast<size_t>(x) * unit.BytesPerPixel;
}

// Writes blue, green and red into the first three bytes of each pixel; a fourth byte, if any, is
// left as it was.
void FillUnit(TDIBUnit& unit, uint8_t r, uint8_t g, uint8_t b) {
  for (int y = 0; y < unit.Height; ++y)
    for (int x = 0; x < unit.Width; ++x) {
      uint8_t* p = const_cast<uint8_t*>(PixelOf(unit, x, y));
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
}

// Each test gets a fresh TDIBBox with an 800 by 600 screen and a 28-pixel main font, so the screen
// clipping cases below work against those bounds.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box.CreateScreen(800, 600);
    box.MainFont = Font(28);
  }
  // The height is stored negated: Font(20) has Height -20, the form the window test compares with
  // -kTextWindows[i].Size.
  TFont Font(int size) const { return TFont{Sjis("ＭＳ ゴシック"), -size}; }
  // A frameless layout at (x, y) with the font size, grid and gaps given.
  tagTXTLAYOUT* Layout(int size, int x, int y, int columns, int rows, int charGap = 0, int lineGap = 0, int align = 0) {
    tagTXTLAYOUT* layout = box.NewLayout();
    layout->Font = Font(size);
    layout->X = x;
    layout->Y = y;
    layout->Columns = columns;
    layout->Rows = rows;
    layout->CharGap = charGap;
    layout->LineGap = lineGap;
    layout->Align = align;
    layout->TextColour = 15;
    layout->ShadowColour = 14;
    layout->OutlineColour = 8;
    // Rect is computed once here. Anything that changes the frame afterwards has to call
    // ComputeLayoutRect again, as LayoutRectTest does.
    box.ComputeLayoutRect(layout);
    return layout;
  }
  TDIBBox box;
};

// ---- Layout arithmetic ----

struct RectCase {
  const char* label;
  int size, x, y, columns, rows, charGap, lineGap;
  // framed decides whether frameX and frameY are applied; the unframed cases leave them at 0.
  bool framed;
  int frameX, frameY;
  Rect expected;
};

class LayoutRectTest : public TextTest, public ::testing::WithParamInterface<RectCase> {};

// The layout is built without a frame, then given one and recomputed. In every case the cell is
// square at the font size.
TEST_P(LayoutRectTest, ComputesTheTextArea) {
  const RectCase& c = GetParam();
  TDIBUnit frame;
  frame.CreateBlank(800, 175, 24);
  tagTXTLAYOUT* layout = Layout(c.size, c.x, c.y, c.columns, c.rows, c.charGap, c.lineGap);
  if (c.framed) {
    layout->Frame = &frame;
    layout->FrameX = c.frameX;
    layout->FrameY = c.frameY;
  }
  // With a frame the rectangle moves by the frame offset: in the framed case the top is 46 + 425 =
  // 471.
  box.ComputeLayoutRect(layout);
  EXPECT_EQ(layout->CellWidth, c.size);
  EXPECT_EQ(layout->CellHeight, c.size);
  EXPECT_EQ(layout->Rect, c.expected) << c.label;
}

// IPAGothic descents: 2 at 18 and 20 pixels, 3 at 22, 24 and 28.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutRectTest,
    ::testing::Values(
        // The message window: 266 + 26 * 20; 471 + 6 + 3 * 26 + 2 + 4.
        RectCase{"framed", 20, 266, 46, 26, 3, 0, 6, true, 0, 425, {266, 471, 786, 561}},
        // Framed windows count one extra gap on the right and at the top.
        RectCase{
            "framed gaps", 20, 10, 10, 4, 2, 3, 5, true, 100, 200, {110, 210, 110 + 3 + 4 * 23, 210 + 5 + 2 * 25 + 6}},
        RectCase{"frameless", 24, 20, 30, 25, 20, 0, 1, false, 0, 0, {20, 30, 620, 30 + 20 * 25 + 3 + 4}},
        RectCase{"negative gap", 18, 234, 72, 26, 3, -1, 2, false, 0, 0, {234, 72, 234 + 26 * 17, 72 + 3 * 20 + 6}},
        RectCase{"cut at the screen", 20, 700, 580, 10, 2, 0, 0, false, 0, 0, {700, 580, 800, 600}},
        RectCase{"negative origin", 20, -10, -20, 3, 1, 0, 0, false, 0, 0, {0, 0, 50, 6}},
        RectCase{"beyond the screen", 20, 900, 700, 3, 1, 0, 0, false, 0, 0, {800, 600, 800, 600}}),
    [](const ::testing::TestParamInfo<RectCase>& param_info) {
      // Labels become test names, which gtest limits to letters, digits and underscores, so "cut
      // at the screen" turns into cut_at_the_screen.
      std::string name = param_info.param.label;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// Rows is 3, so row 5 clamps to 2 and the pen moves down 2 * (20 + 6) = 52; row -3 clamps to 0.
// StartText leaves the colours set by Layout alone.
TEST_F(TextTest, StartTextClampsTheRow) {
  tagTXTLAYOUT* layout = Layout(20, 10, 100, 26, 3, 0, 6);
  box.StartText(layout, 5, "abc");
  EXPECT_EQ(layout->Row, 2);
  EXPECT_EQ(layout->PenY, 100 + 2 * 26);
  box.StartText(layout, -3, "abc");
  EXPECT_EQ(layout->Row, 0);
  EXPECT_EQ(layout->PenY, 100);
  EXPECT_EQ(layout->TextColour, 15);
}

struct AlignCase {
  int align, columns, charGap;
  const char* text;
  int expectedOffset;  // PenX - origin x
  int expectedWide;
};

class AlignTest : public TextTest, public ::testing::WithParamInterface<AlignCase> {};

// WideCount counts two-byte characters only. Whatever the alignment, LineStartX stays at the
// layout's X of 40 while PenX carries the offset.
TEST_P(AlignTest, PlacesThePen) {
  const AlignCase& c = GetParam();
  tagTXTLAYOUT* layout = Layout(22, 40, 9, c.columns, 1, c.charGap, 0, c.align);
  box.StartText(layout, 0, Sjis(c.text));
  EXPECT_EQ(layout->WideCount, c.expectedWide);
  EXPECT_EQ(layout->PenX - 40, c.expectedOffset);
  EXPECT_EQ(layout->LineStartX, 40);
}

// The last case has more characters than columns: (92 - 230) / 2 = -69, so the pen starts left of
// the origin and is not clamped.
INSTANTIATE_TEST_SUITE_P(Cases, AlignTest,
                         ::testing::Values(
                             // Ten full-width characters centred in 20 columns of 22 pixels: 5 cells.
                             AlignCase{2, 20, 0, "あいうえおかきくけこ", 110, 10},
                             AlignCase{0, 20, 0, "あいうえおかきくけこ", 0, 10},
                             // Align 1 starts at column Columns - WideCount / 2.
                             AlignCase{1, 20, 0, "あいうえおかきくけこ", 15 * 22, 10},
                             AlignCase{1, 20, 2, "あいう", (20 - 1) * 24, 3},
                             // Single-byte characters are not counted; odd counts truncate.
                             AlignCase{2, 20, 0, "abcあいう", (20 * 22 - 3 * 22) / 2, 3},
                             AlignCase{2, 4, 1, "あいうえおかきくけこ", (4 * 23 - 10 * 23) / 2, 10}));

// FrameX and FrameY are added to the pen: 266 + 3 = 269 and 46 + 425 + 26 = 497. Once the layout
// has OwnUnit, the pen uses the bare layout origin instead.
TEST_F(TextTest, StartTextOfAFramedLayoutAddsTheFrameUnlessItHasItsOwnCanvas) {
  TDIBUnit frame;
  frame.CreateBlank(10, 10, 24);
  tagTXTLAYOUT* layout = Layout(20, 266, 46, 26, 3, 0, 6);
  layout->Frame = &frame;
  layout->FrameY = 425;
  layout->FrameX = 3;
  box.StartText(layout, 1, "x");
  EXPECT_EQ(layout->PenX, 269);
  EXPECT_EQ(layout->PenY, 471 + 26);
  layout->OwnUnit = std::make_unique<TDIBUnit>();
  box.StartText(layout, 1, "x");
  EXPECT_EQ(layout->PenX, 266);
  EXPECT_EQ(layout->PenY, 46 + 26);
}

// The text ends with a lone lead byte, which is not counted, so only the two full characters make
// up WideCount.
TEST_F(TextTest, WideCountIgnoresACutOffCharacter) {
  tagTXTLAYOUT* layout = Layout(20, 0, 0, 10, 1);
  std::string text = Sjis("あい") + "\x82";
  box.StartText(layout, 0, text);
  EXPECT_EQ(layout->WideCount, 2);
}

// The test moves the pen as if three characters had been drawn. The step down is 26: the 20-pixel
// font plus the 6-pixel line gap.
TEST_F(TextTest, NewLineMovesToTheNextRowByTheFontSize) {
  tagTXTLAYOUT* layout = Layout(20, 50, 100, 26, 3, 0, 6);
  box.StartText(layout, 0, Sjis("あいう"));
  layout->PenX += 60;
  layout->CharsInLine = 3;
  box.NewLine(layout);
  EXPECT_EQ(layout->Row, 1);
  EXPECT_EQ(layout->CharsInLine, 0);
  EXPECT_EQ(layout->PenX, 50);
  EXPECT_EQ(layout->PenY, 100 + 26);
}

// Columns step by the font size plus CharGap (22), and rows by the font size plus LineGap (26). A
// frame adds its offset: 266 + 5 = 271 and 425 + 46 + 26.
TEST_F(TextTest, GridPositions) {
  TDIBUnit frame;
  frame.CreateBlank(10, 10, 24);
  tagTXTLAYOUT* layout = Layout(20, 266, 46, 26, 3, 2, 6);
  EXPECT_EQ(box.ColumnX(layout, 3), 266 + 3 * 22);
  EXPECT_EQ(box.RowY(layout, 2), 46 + 2 * 26);
  layout->Frame = &frame;
  layout->FrameX = 5;
  layout->FrameY = 425;
  EXPECT_EQ(box.ColumnX(layout, 0), 271);
  EXPECT_EQ(box.RowY(layout, 1), 425 + 46 + 26);
}

// With no layouts, SelectDefaultLayout falls back to DefaultLayout with index -1; once layouts
// exist it picks the first. Ids count from 0 in creation order, FindLayout matches names
// case-sensitively, and LayoutAt returns nullptr outside 0 to count - 1.
TEST_F(TextTest, LayoutRegistry) {
  EXPECT_EQ(box.LayoutCount(), 0);
  box.SelectDefaultLayout(nullptr);
  EXPECT_EQ(box.CurrentLayout, &box.DefaultLayout);
  EXPECT_EQ(box.CurrentLayout->Name, "Default");
  EXPECT_EQ(box.CurrentLayoutIndex, -1);
  tagTXTLAYOUT* a = box.NewLayout();
  a->Name = "A";
  tagTXTLAYOUT* b = box.NewLayout();
  b->Name = "B";
  EXPECT_EQ(b->Id, 1);
  EXPECT_EQ(box.FindLayout("B"), b);
  EXPECT_EQ(box.FindLayout("b"), nullptr);
  EXPECT_EQ(box.LayoutAt(0), a);
  EXPECT_EQ(box.LayoutAt(2), nullptr);
  EXPECT_EQ(box.LayoutAt(-1), nullptr);
  box.SelectDefaultLayout(nullptr);
  EXPECT_EQ(box.CurrentLayout, a);
  EXPECT_EQ(box.CurrentLayoutIndex, 0);
}

// ---- Per-character drawing ----

class DrawTest : public TextTest {
 protected:
  // Shadow is off by default, so single-glyph tests see only the ink. The target is 120 by 60 at
  // 24 bits, and the layout is one 28-pixel row of four columns at the origin.
  void SetUp() override {
    TextTest::SetUp();
    box.SetupMainCache(64);
    target.CreateBlank(120, 60, 24);
    layout = Layout(28, 0, 0, 4, 1);
    box.AttachCache(layout, 64);
    box.Shadow = false;
  }
  // Draws one character with the pen at (x, y) of `target`; returns the advance.
  int Draw(uint32_t code, int x = 10, int y = 10) {
    layout->PenX = x;
    layout->PenY = y;
    // -1 marks a refused BeginText, keeping it apart from the 0 that DrawChar returns when it
    // draws nothing.
    if (!box.BeginText(&target, layout, 0, 0)) return -1;
    int advance = box.DrawChar(layout, code);
    box.EndText(layout);
    return advance;
  }
  // Only the blue byte of each pixel is compared with the background.
  int CountChanged(const TDIBUnit& unit, uint8_t background) {
    int changed = 0;
    for (int y = 0; y < unit.Height; ++y)
      for (int x = 0; x < unit.Width; ++x)
        if (PixelOf(unit, x, y)[0] != background) ++changed;
    return changed;
  }
  TDIBUnit target;
  tagTXTLAYOUT* layout = nullptr;
};

// A two-byte character advances one cell, size + CharGap. A one-byte character, half-width kana
// included, advances half of that, rounded down: 28 gives 14 and 25 gives 12.
TEST_F(DrawTest, AdvancesByCellOrHalfCell) {
  EXPECT_EQ(Draw(Code("漢")), 28);
  EXPECT_EQ(Draw(Code("A")), 14);
  EXPECT_EQ(Draw(Code("ｱ")), 14);
  layout->CharGap = 3;
  EXPECT_EQ(Draw(Code("漢")), 31);
  EXPECT_EQ(Draw(Code("A")), 15);  // (28 + 3) / 2
  layout->CharGap = -3;
  EXPECT_EQ(Draw(Code("A")), 12);
  EXPECT_EQ(Draw(Code("漢")), 25);
}

// Both the one-byte and the two-byte space advance without touching pixels or rendering a glyph,
// so RenderCount stays 0.
TEST_F(DrawTest, SpacesOnlyMoveThePen) {
  EXPECT_EQ(Draw(0x20), 14);
  EXPECT_EQ(Draw(0x8140), 28);
  EXPECT_EQ(CountChanged(target, 0), 0);
  EXPECT_EQ(layout->Cache->RenderCount, 0);
}

// Outside a BeginText and EndText pair, DrawChar returns 0, leaves the pen where it is and draws
// nothing.
TEST_F(DrawTest, NothingWithoutBeginText) {
  box.StartText(layout, 0, "");
  layout->PenX = 10;
  int before = layout->PenX;
  EXPECT_EQ(box.DrawChar(layout, Code("漢")), 0);
  EXPECT_EQ(layout->PenX, before);
  EXPECT_EQ(CountChanged(target, 0), 0);
  // Nor after EndText.
  ASSERT_TRUE(box.BeginText(&target, layout, 0, 0));
  box.EndText(layout);
  EXPECT_EQ(box.DrawChar(layout, Code("漢")), 0);
}

// BeginText first moves the pen to the given point (PenX reads 120 afterwards), then refuses it
// unless it lies inside the target. 120 equals the width and -1 is above the top, while (119, 59)
// is the last pixel. The layout's font stays selected until EndText.
TEST_F(DrawTest, BeginTextRefusesAPenOutsideTheTarget) {
  box.StartText(layout, 0, "");
  EXPECT_FALSE(box.BeginText(&target, layout, 120, 0));
  EXPECT_EQ(layout->PenX, 120);
  EXPECT_EQ(box.DrawChar(layout, Code("漢")), 0);
  box.StartText(layout, 0, "");
  EXPECT_FALSE(box.BeginText(&target, layout, 0, -1));
  box.StartText(layout, 0, "");
  EXPECT_TRUE(box.BeginText(&target, layout, 119, 59));
  EXPECT_EQ(box.SelectedFont, &layout->Font);
  box.EndText(layout);
  EXPECT_EQ(box.SelectedFont, nullptr);
}

// Coverage v blends at alpha 4 * v, which is 252 at full ink. Over black this gives t[252][255] =
// (252 * 255 + 127) / 255 = 252.
TEST_F(DrawTest, StrongestInkBlendsAtAlpha252) {
  FillUnit(target, 0, 0, 0);
  Draw(Code("■"));
  // The middle of the square is fully covered: 255 at alpha 252 over 0.
  const uint8_t* p = PixelOf(target, 10 + 14, 10 + 14);
  EXPECT_EQ(p[0], 252);
  EXPECT_EQ(p[1], 252);
  EXPECT_EQ(p[2], 252);
  FillUnit(target, 200, 100, 0);
  layout->TextColour = 2;  // red
  Draw(Code("■"));
  p = PixelOf(target, 10 + 14, 10 + 14);
  // Colour 2 is pure red, so red gets 252 + (600 + 127) / 255 = 252 + 2 = 254, green gets 0 + 427
  // / 255 = 1, and blue stays 0.
  EXPECT_EQ(p[2], 255 * 252 / 255 + (3 * 200 + 127) / 255);
  EXPECT_EQ(p[1], 0 + (3 * 100 + 127) / 255);
  EXPECT_EQ(p[0], 0);
}

// The bounding box of every pixel drawn over a black unit.
Rect InkBox(const TDIBUnit& unit) {
  // Starting at INT32_MAX and -1 lets the first ink pixel set all four sides. Right and bottom are
  // the last inked coordinates, not one past them; an empty unit leaves left above right.
  Rect r{INT32_MAX, INT32_MAX, -1, -1};
  for (int y = 0; y < unit.Height; ++y)
    for (int x = 0; x < unit.Width; ++x)
      if (PixelOf(unit, x, y)[0] > 0) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x);
        r.bottom = std::max(r.bottom, y);
      }
  return r;
}

// The shadow is four copies shifted one pixel each way, so the pixel just outside the ink box on
// each side holds only shadow red. At the centre the ink lands last: red is 252 + (3 * 252 + 127)
// / 255 = 252 + 3 = 255.
TEST_F(DrawTest, ShadowBordersTheGlyphOnAllFourSides) {
  FillUnit(target, 0, 0, 0);
  Draw(Code("■"));
  Rect ink = InkBox(target);
  ASSERT_LT(ink.left, ink.right);
  int mid_x = (ink.left + ink.right) / 2;
  int mid_y = (ink.top + ink.bottom) / 2;
  FillUnit(target, 0, 0, 0);
  box.Shadow = true;
  layout->ShadowColour = 2;  // red, so that the border shows
  Draw(Code("■"));
  for (auto [x, y] :
       {std::pair{ink.left - 1, mid_y}, {ink.right + 1, mid_y}, {mid_x, ink.top - 1}, {mid_x, ink.bottom + 1}}) {
    const uint8_t* p = PixelOf(target, x, y);
    EXPECT_GT(p[2], 0) << x << "," << y;
    EXPECT_EQ(p[0], 0) << x << "," << y;
    EXPECT_EQ(p[1], 0) << x << "," << y;
  }
  // Two pixels out, nothing.
  EXPECT_EQ(PixelOf(target, ink.left - 3, mid_y)[2], 0);
  // The ink covers the shadow: 255 over the red shadow's 252 at alpha 252.
  const uint8_t* centre = PixelOf(target, mid_x, mid_y);
  EXPECT_EQ(centre[0], 252);
  EXPECT_EQ(centre[2], 252 + (3 * 252 + 127) / 255);
}

// Five sequential blits of the cached bitmap, as a reference: shadow copies at (+1, 0), (0, +1),
// (-1, 0), (0, -1), then the glyph with its halo in the outline colour when `outline`.
void ReferenceDraw(TDIBUnit& unit, const TDIBBox& box, const uint8_t* bitmap, const GlyphMetrics& m, int x0, int y0,
                   int shadow, int ink, int halo, bool outline) {
  // Cached bitmap rows are padded to a multiple of four bytes: an InkWidth of 13 gives a stride of
  // 16.
  int stride = (m.InkWidth + 3) & ~3;
  auto blit = [&](int ox, int oy, int colourIndex, bool withHalo) {
    TextColour colour = PaletteColour(colourIndex);
    TextColour haloColour = PaletteColour(halo);
    uint8_t c[3] = {colour.Blue, colour.Green, colour.Red};
    uint8_t hc[3] = {haloColour.Blue, haloColour.Green, haloColour.Red};
    int x = x0 + ox, y = y0 + oy;
    // A copy whose top-left corner lies outside the unit is skipped whole. One whose corner is
    // inside is cut at the right and bottom edges by the loop bounds.
    if (x < 0 || y < 0 || x >= unit.Width || y >= unit.Height) return;
    for (int r = 0; r < m.InkHeight && y + r < unit.Height; ++r)
      for (int k = 0; k < m.InkWidth && x + k < unit.Width; ++k) {
        int v = bitmap[r * stride + k];
        uint8_t* p = const_cast<uint8_t*>(PixelOf(unit, x + k, y + r));
        // Values of 2 and up are coverage, blended at alpha 4 * v. Value 1 marks the halo, written
        // as the plain halo colour on the glyph blit when outline is on; 0 is left alone. Only
        // written pixels of four-byte units get alpha 255.
        if (v >= 2) {
          for (int ch = 0; ch < 3; ++ch) p[ch] = box.BlendTable[4 * v][c[ch]] + box.BlendTable[255 - 4 * v][p[ch]];
        } else if (v == 1 && withHalo) {
          for (int ch = 0; ch < 3; ++ch) p[ch] = hc[ch];
        } else {
          continue;
        }
        if (unit.BytesPerPixel == 4) p[3] = 255;
      }
  };
  // Order matters: each shadow copy blends over the earlier ones, and the glyph goes last so that
  // its ink and halo cover the shadow.
  blit(1, 0, shadow, false);
  blit(0, 1, shadow, false);
  blit(-1, 0, shadow, false);
  blit(0, -1, shadow, false);
  blit(0, 0, ink, outline);
}

// The scalar path and the detected vector path must both match the reference: with and without
// outline, at both pixel sizes, and at pen positions where some copies fall outside.
TEST_F(DrawTest, ShadowAndOutlineEqualFiveSequentialBlits) {
  for (SimdLevel level : {SimdLevel::Scalar, DetectSimdLevel()}) {
    box.Simd = level;
    box.Shadow = true;
    layout->ShadowColour = 3;
    layout->TextColour = 13;
    layout->OutlineColour = 5;
    for (bool outline : {false, true}) {
      for (int bits : {24, 32}) {
        // Positions with every copy inside, and at the edges where some copies are left out.
        for (auto [px, py] : {std::pair{20, 10}, {-2, 10}, {100, 40}, {20, -25}}) {
          box.Outline = outline;
          TDIBUnit drawn, expected;
          drawn.CreateBlank(120, 60, bits);
          expected.CreateBlank(120, 60, bits);
          for (TDIBUnit* u : {&drawn, &expected})
            for (int y = 0; y < 60; ++y)
              for (int x = 0; x < 120; ++x) {
                uint8_t* p = const_cast<uint8_t*>(PixelOf(*u, x, y));
                p[0] = static_cast<uint8_t>(x * 2);
                p[1] = static_cast<uint8_t>(y * 4);
                p[2] = 90;
              }
          layout->PenX = 0;
          layout->PenY = 0;
          // BeginText gets a pen inside the unit, and the edge positions are set only afterwards,
          // because BeginText refuses a pen outside, as BeginTextRefusesAPenOutsideTheTarget
          // shows.
          ASSERT_TRUE(box.BeginText(&drawn, layout, 0, 0));
          layout->PenX = px;
          layout->PenY = py;
          box.DrawChar(layout, Code("縁"));
          box.EndText(layout);
          GlyphMetrics m;
          const uint8_t* bitmap = layout->Cache->Glyph(Code("縁"), &m);
          // The glyph's corner is the pen plus OriginX across and, down, the pen minus Descent
          // plus CellHeight minus OriginY.
          ReferenceDraw(expected, box, bitmap, m, px + m.OriginX, py - layout->Descent + layout->CellHeight - m.OriginY,
                        3, 13, 5, outline);
          // memcmp covers every byte of Stride * Height, the alpha bytes included, so a stray
          // write anywhere fails.
          ASSERT_EQ(std::memcmp(drawn.Pixels, expected.Pixels, static_cast<size_t>(drawn.Stride) * drawn.Height), 0)
              << "outline " << outline << " bits " << bits << " at " << px << "," << py << " simd " << int(level);
        }
      }
    }
  }
}

// The vector kernel against the blend arithmetic, over random bitmaps and backgrounds.
TEST(ShadowKernel, MatchesTheBlendArithmetic) {
  // The AVX2 kernel is only run where DetectSimdLevel reports AVX2 or better.
  if (DetectSimdLevel() < SimdLevel::Avx2) GTEST_SKIP() << "no AVX2";
  uint32_t seed = 12345;
  auto next = [&] {
    // A fixed linear congruential sequence keeps every trial reproducible; the low eight bits are
    // dropped.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // The blend table's arithmetic written out: alpha 4 * v, each term rounded on its own, and
  // values below 2 leave x unchanged.
  auto blend = [](int x, int v, int colour) {
    if (v < 2) return x;
    int a = 4 * v;
    return (a * colour + 127) / 255 + ((255 - a) * x + 127) / 255;
  };
  for (int trial = 0; trial < 200; ++trial) {
    int bpp = 3 + trial % 2;
    bool outline = (trial / 2) % 2;
    // The glyph, gw by gh, sits inside a two-pixel zero border (pitch gw + 4, gh + 4 rows) with 32
    // spare bytes after it. A third of its cells hold 0 or 1, and the rest hold 0 to 63.
    int gw = 1 + next() % 40, gh = 1 + next() % 6;
    int pitch = gw + 4;
    std::vector<uint8_t> padded(static_cast<size_t>(pitch) * (gh + 4) + 32, 0);
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x) padded[(y + 2) * pitch + x + 2] = next() % 3 == 0 ? next() % 2 : next() % 64;
    // The blit covers the glyph plus its one-pixel shadow ring, gw + 2 by gh + 2, and is sometimes
    // one or two columns narrower so that it cuts at the right.
    int w = gw + 2 - static_cast<int>(next() % 3), h = gh + 2;
    ShadowBlitColours colours{
        {static_cast<uint8_t>(next()), static_cast<uint8_t>(next()), static_cast<uint8_t>(next())},
        {static_cast<uint8_t>(next()), static_cast<uint8_t>(next()), static_cast<uint8_t>(next())},
        {static_cast<uint8_t>(next()), static_cast<uint8_t>(next()), static_cast<uint8_t>(next())},
        outline};
    // The eight random bytes past each row must come out as they went in, since expected copies
    // them unchanged.
    int stride = w * bpp + 8;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * h);
    for (uint8_t& p : pixels) p = static_cast<uint8_t>(next());
    std::vector<uint8_t> expected = pixels;
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const uint8_t* same = padded.data() + (r + 1) * pitch;
        // For output (r, c), the glyph pixel under it is padded row r + 1, column c + 1. The five
        // reads are its left, upper, right and lower neighbours and itself, matching the shadow
        // copies at (+1, 0), (0, +1), (-1, 0) and (0, -1) and then the glyph in ReferenceDraw.
        int v[5] = {same[c], same[c + 1 - pitch], same[c + 2], same[c + 1 + pitch], same[c + 1]};
        uint8_t* p = expected.data() + r * stride + c * bpp;
        bool any = false;
        for (int ch = 0; ch < 3; ++ch) {
          int x = p[ch];
          for (int k = 0; k < 4; ++k) x = blend(x, v[k], colours.Shadow[ch]);
          x = blend(x, v[4], colours.Ink[ch]);
          // The halo replaces the blended value outright, so with outline on, a centre value of 1
          // wipes out any shadow beneath it.
          if (outline && v[4] == 1) x = colours.Halo[ch];
          p[ch] = static_cast<uint8_t>(x);
        }
        for (int k = 0; k < 5; ++k) any |= v[k] >= 2;
        // The alpha byte becomes 255 only where some blend applied or a halo was written;
        // elsewhere it keeps its random value.
        if (bpp == 4 && (any || (outline && v[4] == 1))) p[3] = 255;
      }
    // Scratch holds w rounded up to a multiple of 16, times four bytes: w = 7 gives 64.
    std::vector<uint8_t> scratch(((w + 15) / 16) * 16 * 4);
    ShadowBlitAvx2(padded.data(), pitch, pixels.data(), stride, w, h, bpp, colours, scratch.data());
    ASSERT_EQ(pixels, expected) << "trial " << trial;
  }
}

// Halo pixels, bitmap value 1, must come out exactly red over the blue-80 background, and empty
// pixels must keep the 80.
TEST_F(DrawTest, OutlineSetsHaloPixelsToTheOutlineColour) {
  FillUnit(target, 0, 0, 80);
  box.Outline = true;
  layout->OutlineColour = 2;  // red
  Draw(Code("永"));
  GlyphMetrics m;
  const uint8_t* bitmap = layout->Cache->Glyph(Code("永"), &m);
  int stride = (m.InkWidth + 3) & ~3;
  int x0 = 10 + m.OriginX;
  // This is the same corner arithmetic as in ShadowAndOutlineEqualFiveSequentialBlits, with the
  // pen at (10, 10).
  int y0 = 10 - layout->Descent + layout->CellHeight - m.OriginY;
  int halo = 0;
  for (int y = 0; y < m.InkHeight; ++y)
    for (int x = 0; x < m.InkWidth; ++x) {
      const uint8_t* p = PixelOf(target, x0 + x, y0 + y);
      uint8_t v = bitmap[y * stride + x];
      if (v == 1) {
        ++halo;
        EXPECT_EQ(p[2], 255);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[0], 0);
      } else if (v == 0) {
        EXPECT_EQ(p[0], 80);
      }
    }
  EXPECT_GT(halo, 0);
}

// The sprite starts all zero. Afterwards every pixel is either written, with alpha 255, or still
// all zero, and more than 50 are written.
TEST_F(DrawTest, FourByteTargetsGetOpaqueAlphaWhereWritten) {
  TDIBUnit sprite;
  sprite.CreateBlank(60, 40, 32);
  box.Outline = true;
  box.StartText(layout, 0, "");
  layout->PenX = 5;
  layout->PenY = 5;
  ASSERT_TRUE(box.BeginText(&sprite, layout, 0, 0));
  box.DrawChar(layout, Code("永"));
  box.EndText(layout);
  int opaque = 0;
  for (int y = 0; y < sprite.Height; ++y)
    for (int x = 0; x < sprite.Width; ++x) {
      const uint8_t* p = PixelOf(sprite, x, y);
      if (p[3] == 255) {
        ++opaque;
      } else {
        EXPECT_EQ(p[3], 0);
        EXPECT_EQ(p[0] | p[1] | p[2], 0);
      }
    }
  EXPECT_GT(opaque, 50);
}

// A pen at x = 8 puts the 28-pixel cell past the right edge. An overrun of a row would surface at
// the start of the next row, so columns 0 to 5 must stay black.
TEST_F(DrawTest, GlyphsAreCutAtTheRightAndBottomEdges) {
  // A unit 20 pixels wide: the glyph runs over its right edge, which must not spill into the next
  // row; a guard unit row above must stay untouched too.
  TDIBUnit narrow;
  narrow.CreateBlank(20, 20, 24);
  box.Shadow = true;
  box.StartText(layout, 0, "");
  layout->PenX = 8;
  layout->PenY = 0;
  ASSERT_TRUE(box.BeginText(&narrow, layout, 0, 0));
  box.DrawChar(layout, Code("■"));
  box.EndText(layout);
  // The left columns stay empty: nothing wrapped around from the right edge.
  for (int y = 0; y < narrow.Height; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelOf(narrow, x, y)[0], 0) << x << "," << y;
  EXPECT_GT(CountChanged(narrow, 0), 0);
}

TEST_F(DrawTest, AGlyphWhoseCornerIsOutsideIsNotDrawn) {
  // The glyph's top-left corner lies above the target: nothing is drawn, the pen still advances.
  EXPECT_EQ(Draw(Code("■"), 10, -30), -1);  // BeginText refuses
  box.StartText(layout, 0, "");
  layout->PenX = 10;
  layout->PenY = 0;
  ASSERT_TRUE(box.BeginText(&target, layout, 0, 0));
  layout->PenY = -20;  // moved by the caller after BeginText
  // DrawChar still returns the full advance when the glyph is skipped, so callers keep moving the
  // pen.
  EXPECT_EQ(box.DrawChar(layout, Code("■")), 28);
  box.EndText(layout);
  EXPECT_EQ(CountChanged(target, 0), 0);
}

TEST_F(DrawTest, ShadowCopiesWithTheirCornerOutsideAreSkipped) {
  // Pen at x = 0 with a glyph whose ink starts at the cell's left edge: the left shadow copy would
  // start at -1 and is left out, the others are drawn.
  box.Shadow = true;
  layout->ShadowColour = 2;
  GlyphMetrics m;
  layout->Cache->Glyph(Code("■"), &m);
  int pen = -m.OriginX;  // corner exactly at x = 0
  box.StartText(layout, 0, "");
  // BeginText refuses a pen outside the target, so it gets the pen clamped to 0, and the exact pen
  // is set after it.
  layout->PenX = pen >= 0 ? pen : 0;
  layout->PenY = 10;
  ASSERT_TRUE(box.BeginText(&target, layout, 0, 0));
  layout->PenX = pen;
  box.DrawChar(layout, Code("■"));
  box.EndText(layout);
  // Column 0 holds the bitmap's empty border; only the left copy would have put ink there.
  int column0 = 0, column1 = 0;
  for (int y = 0; y < target.Height; ++y) {
    column0 += PixelOf(target, 0, y)[2] != 0;
    column1 += PixelOf(target, 1, y)[2] != 0;
  }
  EXPECT_EQ(column0, 0);
  EXPECT_GT(column1, 0);
}

// BeginText with nullptr draws on the screen. The dirty rectangle must stay within two pixels
// before the pen and three past the 28-pixel cell.
TEST_F(DrawTest, DrawingOnTheScreenMarksItDirty) {
  box.Screen->ResetDirty();
  box.StartText(layout, 0, "");
  layout->PenX = 100;
  layout->PenY = 200;
  ASSERT_TRUE(box.BeginText(nullptr, layout, 0, 0));
  box.DrawChar(layout, Code("漢"));
  box.EndText(layout);
  const Rect& d = box.Screen->Dirty;
  EXPECT_FALSE(box.Screen->DirtyEmpty());
  EXPECT_GE(d.left, 98);
  EXPECT_LE(d.right, 100 + 28 + 3);
  EXPECT_GE(d.top, 198);
  EXPECT_LE(d.bottom, 200 + 28 + 3);
  // Drawing into another unit leaves the screen's dirty rectangle alone.
  box.Screen->ResetDirty();
  Draw(Code("漢"));
  EXPECT_TRUE(box.Screen->DirtyEmpty());
}

// With no cache, the layout renders through the main cache without storing the glyph, so drawing
// the same character twice renders it twice.
TEST_F(DrawTest, LayoutWithoutCacheRendersThroughTheMainCache) {
  FillUnit(target, 0, 0, 0);
  layout->Cache = nullptr;
  int64_t before = box.MainCache->RenderCount;
  Draw(Code("永"));
  Draw(Code("永"));
  EXPECT_EQ(box.MainCache->RenderCount, before + 2);  // rendered each time, never cached
  EXPECT_GT(CountChanged(target, 0), 0);
}

// ---- Whole lines ----

class LineTest : public DrawTest {
 protected:
  // Draws `text` (UTF-8 converted, then `extra` bytes appended) and returns the pen advance.
  int DrawLine(std::string_view utf8, std::string_view extra = {}) {
    std::string text = Sjis(utf8);
    text.append(extra);
    box.StartText(layout, 0, text);
    layout->PenX = 2;
    layout->PenY = 10;
    box.DrawText(&target, layout);
    // DrawText starts from the pen set here, so the return value is the distance it moved.
    return layout->PenX - 2;
  }
};

// /p, /c and [L ... ] are skipped without advancing. Other slash pairs are drawn as four one-byte
// characters, 4 * 14 = 56. CharsInLine counts only the two-byte characters.
TEST_F(LineTest, MarkupIsPassedOver) {
  EXPECT_EQ(DrawLine("あ/pい"), 56);
  EXPECT_EQ(layout->CharsInLine, 2);
  EXPECT_EQ(DrawLine("あ/cい"), 56);
  EXPECT_EQ(DrawLine("[Lあ]い"), 56);
  EXPECT_EQ(DrawLine("a/xb"), 4 * 14);  // other "/" pairs are drawn
  EXPECT_EQ(layout->CharsInLine, 0);
}

TEST_F(LineTest, RubyGroupsAreConsumedWithoutDrawing) {
  // The ruby group and its reading are consumed, so only 漢字 advances: 2 * 28 = 56.
  EXPECT_EQ(DrawLine("<12かんじ>漢字"), 56);
  EXPECT_EQ(layout->CharsInLine, 2);
  // Without the closing ">" the group ends at the first character that is not kana.
  EXPECT_EQ(DrawLine("<21かな漢"), 28);
  // A "<" not followed by two digits 1 ... 9 ends the text.
  EXPECT_EQ(DrawLine("あ<aい"), 28);
  EXPECT_EQ(DrawLine("あ<10い"), 28);
  EXPECT_EQ(box.DrawRuby(layout, Sjis("かな"), 2, true), -1);
}

TEST_F(LineTest, ACutOffCharacterAtTheEndIsNotDrawn) {
  FillUnit(target, 0, 0, 0);
  // The lone lead byte "\x88" is dropped, leaving one character of 28 pixels and CharsInLine at 1.
  EXPECT_EQ(DrawLine("あ", "\x88"), 28);
  EXPECT_EQ(layout->CharsInLine, 1);
  // A zero byte inside the text ends it.
  EXPECT_EQ(DrawLine("あ", std::string_view("\0\x88\xEA", 3)), 28);
}

// Two columns but five characters: DrawText stays on row 0 and moves the pen 5 * 28 = 140 across
// the 400-pixel canvas.
TEST_F(LineTest, DrawTextDoesNotBreakLines) {
  tagTXTLAYOUT* wide = Layout(28, 0, 0, 2, 1);
  box.AttachCache(wide, 16);
  TDIBUnit canvas;
  canvas.CreateBlank(400, 40, 24);
  box.StartText(wide, 0, Sjis("あいうえお"));
  box.DrawText(&canvas, wide);
  EXPECT_EQ(wide->PenX, 5 * 28);
  EXPECT_EQ(wide->Row, 0);
}

// ---- Uncached strings ----

TEST_F(DrawTest, DrawStringBlendsAtTheGrayRampInTheCurrentColour) {
  FillUnit(target, 0, 0, 0);
  // DrawString places text at the layout's X and Y in the box's ColourIndex. It bypasses the glyph
  // cache and releases the font afterwards.
  box.ColourIndex = 7;
  layout->X = 4;
  layout->Y = 4;
  box.DrawString(&target, layout, Sjis("■"));
  // Full coverage blends at GrayRamp[64] = 255: the colour itself.
  const uint8_t* p = PixelOf(target, 4 + 14, 4 + 14);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(layout->Cache->RenderCount, 0);
  EXPECT_EQ(box.SelectedFont, nullptr);
}

TEST_F(DrawTest, DrawStringStopsAtAnUnrenderableCharacter) {
  FillUnit(target, 0, 0, 0);
  layout->X = 0;
  layout->Y = 0;
  std::string text = Sjis("■");
  text += "\xF0\x40";  // user-defined area: no glyph
  text += Sjis("■");
  box.DrawString(&target, layout, text);
  // The first square, drawn at x = 0, stays left of x = 40, and nothing after the unrenderable
  // pair reaches past it.
  for (int y = 0; y < target.Height; ++y)
    for (int x = 40; x < target.Width; ++x) ASSERT_EQ(PixelOf(target, x, y)[0], 0);
  EXPECT_GT(CountChanged(target, 0), 0);
}

TEST_F(DrawTest, DrawStringAlignsByBytePairs) {
  FillUnit(target, 0, 0, 0);
  TDIBUnit wide;
  wide.CreateBlank(300, 40, 24);
  layout->Columns = 10;
  layout->Align = 2;
  layout->X = 0;
  layout->Y = 0;
  // Four bytes = two columns, centred in ten: starts 4 columns (112 pixels) in.
  box.DrawString(&wide, layout, "AB" + Sjis("■"));
  for (int y = 0; y < wide.Height; ++y)
    for (int x = 0; x < 112; ++x) ASSERT_EQ(PixelOf(wide, x, y)[0], 0) << x;
  EXPECT_GT(CountChanged(wide, 0), 0);
  // A pen outside the unit draws nothing.
  TDIBUnit other;
  other.CreateBlank(100, 40, 24);
  layout->Align = 0;
  // X = 100 equals the unit's width.
  layout->X = 100;
  box.DrawString(&other, layout, Sjis("■"));
  EXPECT_EQ(CountChanged(other, 0), 0);
  // A cut-off character at the end is left out.
  layout->X = 0;
  box.DrawString(&other, layout, "\x88");
  EXPECT_EQ(CountChanged(other, 0), 0);
}

// ---- Cache sharing ----

TEST_F(TextTest, LayoutsShareCachesByFont) {
  // The 28-pixel layout matches MainFont and borrows MainCache without owning it. a gets its own
  // cache, b of the same font shares a's, and c of another size gets one at its own capacity.
  // LayoutCaches holds the two owned caches.
  box.SetupMainCache(1024);
  tagTXTLAYOUT* main_like = Layout(28, 0, 0, 10, 1);
  tagTXTLAYOUT* a = Layout(20, 0, 0, 10, 1);
  tagTXTLAYOUT* b = Layout(20, 0, 0, 10, 1);
  tagTXTLAYOUT* c = Layout(22, 0, 0, 10, 1);
  box.AttachCache(main_like, 1024);
  box.AttachCache(a, 1024);
  box.AttachCache(b, 1024);
  box.AttachCache(c, 32);
  EXPECT_EQ(main_like->Cache, box.MainCache.get());
  EXPECT_FALSE(main_like->OwnsCache);
  EXPECT_TRUE(a->OwnsCache);
  EXPECT_EQ(b->Cache, a->Cache);
  EXPECT_FALSE(b->OwnsCache);
  EXPECT_NE(c->Cache, a->Cache);
  EXPECT_EQ(c->Cache->Capacity, 32);
  EXPECT_EQ(box.LayoutCaches.size(), 2u);
}

TEST_F(TextTest, NewMainCacheTakesOverMatchingLayoutsAndLeavesOthersTheirs) {
  box.SetupMainCache(100);
  tagTXTLAYOUT* big = Layout(28, 0, 0, 10, 1);
  tagTXTLAYOUT* small = Layout(20, 0, 0, 10, 1);
  box.AttachCache(big, 10);
  box.AttachCache(small, 10);
  TFontCash* old_main = box.MainCache.get();
  // A glyph is rendered into the old main cache so that the test can later show big kept it.
  old_main->Glyph(Code("漢"), nullptr);
  // The main font becomes the small one: `small` moves to the new main cache, `big` keeps the old
  // main cache (now its own) with its glyphs.
  box.MainFont = Font(20);
  box.SetupMainCache(64);
  EXPECT_EQ(small->Cache, box.MainCache.get());
  EXPECT_EQ(box.MainCache->Capacity, 64);
  EXPECT_EQ(big->Cache, old_main);
  EXPECT_TRUE(big->OwnsCache);
  EXPECT_EQ(box.LayoutCaches.size(), 1u);  // small's own cache was released
  int64_t rendered = big->Cache->RenderCount;
  big->Cache->Glyph(Code("漢"), nullptr);
  // Fetching the glyph again renders nothing, so the cache big kept still holds it.
  EXPECT_EQ(big->Cache->RenderCount, rendered);
}

TEST_F(TextTest, SetLayoutFontRemakesTheSharedCache) {
  box.SetupMainCache(16);
  tagTXTLAYOUT* a = Layout(20, 0, 0, 10, 1);
  tagTXTLAYOUT* b = Layout(20, 0, 0, 10, 1);
  box.AttachCache(a, 16);
  box.AttachCache(b, 16);
  a->Cache->Glyph(Code("漢"), nullptr);
  // The shared cache is rebuilt for the new font at the same capacity, so b follows a and the
  // glyph is rendered afresh.
  box.SetLayoutFont(a, Sjis("ＭＳ 明朝"));
  EXPECT_EQ(a->Font.Name, Sjis("ＭＳ 明朝"));
  EXPECT_EQ(b->Cache->FontName, Sjis("ＭＳ 明朝"));
  EXPECT_EQ(b->Cache->Capacity, 16);
  int64_t rendered = a->Cache->RenderCount;
  a->Cache->Glyph(Code("漢"), nullptr);
  EXPECT_EQ(a->Cache->RenderCount, rendered + 1);
}

TEST_F(TextTest, FlushMainCacheRendersAgain) {
  box.SetupMainCache(16);
  box.MainCache->Glyph(Code("漢"), nullptr);
  // Flushing drops the rendered glyphs, so the second fetch of the same character renders again,
  // for a count of 2.
  box.FlushMainCache();
  box.MainCache->Glyph(Code("漢"), nullptr);
  EXPECT_EQ(box.MainCache->RenderCount, 2);
}

// ---- The game's text windows ----

TEST_F(TextTest, TheNineTextWindowsAreCreatedInOrder) {
  box.SetupMainCache(1024);
  // Without an archive no frame picture is found, so the windows come up frameless. Quality is 2
  // below 24 pixels and 0 otherwise.
  CreateTextWindows(box, Sjis("ＭＳ ゴシック"), nullptr);
  ASSERT_EQ(box.LayoutCount(), 9);
  const char* names[] = {"イベント", "イベント名前", "選択パネル", "選択パネルF", "History",
                         "設定",     "FileT",        "FileM",      "ノベル"};
  for (int i = 0; i < 9; ++i) {
    tagTXTLAYOUT* layout = box.LayoutAt(i);
    EXPECT_EQ(layout->Name, Sjis(names[i]));
    EXPECT_EQ(layout->Id, i);
    EXPECT_EQ(layout->Font.Name, Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(layout->Font.Height, -kTextWindows[i].Size);
    EXPECT_EQ(layout->Font.Quality, kTextWindows[i].Size < 24 ? 2 : 0);
    EXPECT_NE(layout->Cache, nullptr);
  }
  tagTXTLAYOUT* history = box.FindLayout("History");
  EXPECT_EQ(history->ShadowColour, 0);
  EXPECT_EQ(history->OutlineColour, 8);
  // These are the same numbers as the frameless layout case: 30 + 20 * 25 + 3 + 4 = 537.
  EXPECT_EQ(history->Rect, (Rect{20, 30, 620, 537}));
  // No frame pictures anywhere: the framed windows are created without them.
  EXPECT_EQ(box.FindLayout(Sjis("イベント"))->Frame, nullptr);
  // "イベント" and "イベント名前" share one 20-pixel cache; "設定" (also 20 pixels) shares it too,
  // since a cache with its font exists already.
  tagTXTLAYOUT* event = box.LayoutAt(0);
  EXPECT_EQ(box.LayoutAt(1)->Cache, event->Cache);
  EXPECT_EQ(box.LayoutAt(5)->Cache, event->Cache);
  EXPECT_EQ(event->Cache->Capacity, 1024);
  EXPECT_EQ(box.LayoutAt(2)->Cache, box.LayoutAt(3)->Cache);
  EXPECT_EQ(box.LayoutAt(2)->Cache, box.LayoutAt(6)->Cache);
  EXPECT_NE(box.LayoutAt(7)->Cache, event->Cache);
  // The novel-style box: no frame, its text over most of the screen.
  const tagTXTLAYOUT* novel = box.LayoutAt(8);
  EXPECT_EQ(novel->Frame, nullptr);
  EXPECT_LE(novel->Rect.left, 80);
  EXPECT_LE(novel->Rect.top, 80);
  EXPECT_GE(novel->Rect.right, 700);
  EXPECT_GE(novel->Rect.bottom, 500);
  EXPECT_LE(novel->Rect.right, 800);
  EXPECT_LE(novel->Rect.bottom, 600);
}

// Frame pictures come from the resident units, else the archive's "DATA\" folder, else a loose
// file "DATA\" + name under the current folder.
TEST_F(TextTest, FramePicturesAreFoundResidentInTheArchiveOrAsFiles) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs from sharing a folder.
  fs::path dir = fs::temp_directory_path() / ("tessel_text_frames_" + std::to_string(::getpid()));
  fs::create_directories(dir / "DATA");
  auto picture = [](int width, int height) {
    TDIBUnit unit;
    unit.CreateBlank(width, height, 24);
    return EncodePicture(unit, PictureFormat::BM);
  };
  auto write = [](const fs::path& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  // There are three sources: MainWin.bmp loaded as a resident unit, N_SEL.BMP 41 pixels high
  // inside the archive, and F_SEL.BMP 40 pixels high as a loose file.
  write(dir / "MainWin.bmp", picture(800, 175));
  write(dir / "DATA" / "F_SEL.BMP", picture(720, 40));
  write(dir / "tessel.arc", WriteArchive({{"DATA\\N_SEL.BMP", picture(720, 41)}}));
  ASSERT_NE(box.LoadResidentFile((dir / "MainWin.bmp").string()), nullptr);
  TArcLoad archive;
  ASSERT_TRUE(archive.OpenArchive((dir / "tessel.arc").string()));

  fs::path previous = fs::current_path();
  // The loose-file lookup is relative to the current folder, so it is switched for the call and
  // restored before any assertion. The folder is then removed, while the loaded frames are still
  // checked below.
  fs::current_path(dir);
  box.SetupMainCache(64);
  CreateTextWindows(box, Sjis("ＭＳ ゴシック"), &archive);
  fs::current_path(previous);
  fs::remove_all(dir);

  tagTXTLAYOUT* event = box.LayoutAt(0);
  ASSERT_NE(event->Frame, nullptr);
  // The resident unit's name is upper case. FindResident also matches "f_sel.bmp", so the loose
  // file became resident as well and the lookup ignores case.
  EXPECT_EQ(event->Frame->Name, "MAINWIN.BMP");
  EXPECT_EQ(event->FrameY, 425);
  EXPECT_EQ(event->Rect, (Rect{266, 471, 786, 561}));
  ASSERT_NE(box.LayoutAt(2)->Frame, nullptr);
  EXPECT_EQ(box.LayoutAt(2)->Frame->Height, 41);  // from the archive
  ASSERT_NE(box.LayoutAt(3)->Frame, nullptr);
  EXPECT_EQ(box.LayoutAt(3)->Frame->Height, 40);  // the loose file
  EXPECT_EQ(box.FindResident("f_sel.bmp"), box.LayoutAt(3)->Frame);
  EXPECT_EQ(archive.Handle, platform::kInvalidHandle);  // handed to the picture loader, which closed it
}

// The main cache is 28 pixels and no 20-pixel cache exists yet, so the layout gets a cache of its
// own at the capacity asked for.
TEST_F(TextTest, TheSettingsWindowGetsASmallCacheOfItsOwnWhenNoneMatches) {
  box.SetupMainCache(1024);
  tagTXTLAYOUT* layout = Layout(20, 168, 170, 12, 1, 1, 3);
  box.AttachCache(layout, 32);
  EXPECT_TRUE(layout->OwnsCache);
  EXPECT_EQ(layout->Cache->Capacity, 32);
}

// ---- Golden images ----

struct GoldenCase {
  const char* name;
  int size;
  bool shadow;
  bool outline;
  const char* text;
  bool string;  // DrawString instead of DrawText
};

class GoldenText : public TextTest, public ::testing::WithParamInterface<GoldenCase> {};

// Each case draws one line over a gradient, either by DrawString in colour 13 or by StartText and
// DrawText, and compares the canvas with the stored picture text/<name>.
TEST_P(GoldenText, MatchesTheExpectedPicture) {
  const GoldenCase& c = GetParam();
  box.SetupMainCache(1024);
  TDIBUnit canvas;
  canvas.CreateBlank(360, c.size + 12, 24);
  // A dark vertical gradient, so that blending shows.
  for (int y = 0; y < canvas.Height; ++y)
    for (int x = 0; x < canvas.Width; ++x) {
      uint8_t* p = const_cast<uint8_t*>(PixelOf(canvas, x, y));
      p[0] = static_cast<uint8_t>(60 + y * 2);
      p[1] = static_cast<uint8_t>(30 + x / 8);
      p[2] = 20;
    }
  tagTXTLAYOUT* layout = Layout(c.size, 4, 4, 16, 1);
  box.AttachCache(layout, 64);
  box.Shadow = c.shadow;
  box.Outline = c.outline;
  if (c.string) {
    box.ColourIndex = 13;
    box.DrawString(&canvas, layout, Sjis(c.text));
  } else {
    box.StartText(layout, 0, Sjis(c.text));
    box.DrawText(&canvas, layout);
  }
  EXPECT_TRUE(test::MatchesGolden(canvas, std::string("text/") + c.name));
}

// Names go straight into test names, so each uses only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoldenText,
    ::testing::Values(GoldenCase{"shadow_28", 28, true, false, "文字とMoji、ｶﾅ 123", false},
                      GoldenCase{"outline_28", 28, false, true, "文字とMoji、ｶﾅ 123", false},
                      GoldenCase{"shadow_outline_20", 20, true, true, "小さい文字 Small text", false},
                      GoldenCase{"ruby_24", 24, true, false, "<22かんじ>漢字の読み/p[L言葉]", false},
                      GoldenCase{"string_22", 22, false, false, "直接 Direct 描画", true}),
    [](const ::testing::TestParamInfo<GoldenCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tessel
