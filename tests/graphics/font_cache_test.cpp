// Tests of the glyph rasteriser (face lookup, metrics) and of the glyph cache (bitmaps, recency).
#include "graphics/font_cache.h"

#include <gtest/gtest.h>

#include <set>

#include "common/text.h"

namespace tessel {
namespace {

// Converts UTF-8 test text to CP932 bytes. value() is taken unchecked, so every string used here
// must be representable in CP932.
std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8).value(); }

// CP932 code of one UTF-8 character: lead * 256 + trail for two bytes.
uint32_t Code(std::string_view utf8) {
  std::string s = Sjis(utf8);
  // One-byte characters such as "A" or half-width katakana keep their byte as the code. The cast
  // through uint8_t keeps bytes above 0x7F from turning negative.
  if (s.size() == 1) return static_cast<uint8_t>(s[0]);
  // Lead byte high, trail byte low: a lead 0x88 with a trail 0x9F gives 0x88 * 256 + 0x9F =
  // 0x889F, the form Render and Glyph take.
  return static_cast<uint8_t>(s[0]) * 256u + static_cast<uint8_t>(s[1]);
}

// The height is passed negated; the metrics test below expects Metrics().Height to come back as
// the positive size.
TFont Gothic(int size) { return TFont{Sjis("ＭＳ ゴシック"), -size}; }

TEST(FontFaces, JapaneseNamesResolveToTheIpaFaces) {
  FontFile gothic = ResolveFontFile(Sjis("ＭＳ ゴシック"));
  FontFile mincho = ResolveFontFile(Sjis("ＭＳ 明朝"));
  ASSERT_FALSE(gothic.Path.empty());
  ASSERT_FALSE(mincho.Path.empty());
  EXPECT_NE(gothic, mincho);
  EXPECT_EQ(ResolveFontFile("IPAGothic"), gothic);
  EXPECT_EQ(ResolveFontFile("IPAMincho"), mincho);
  // Unknown names and the empty name take the gothic face.
  EXPECT_EQ(ResolveFontFile("No Such Face 123"), gothic);
  EXPECT_EQ(ResolveFontFile(""), gothic);
}

TEST(FontFaces, TextMetricsOfAJapaneseFaceSpanOneEm) {
  // Each size must give a Height of exactly that size, split between Ascent and a nonzero Descent.
  for (int size : {18, 20, 22, 24, 28}) {
    GlyphRasterizer r(Gothic(size));
    ASSERT_TRUE(r.Valid());
    EXPECT_EQ(r.Metrics().Height, size);
    EXPECT_EQ(r.Metrics().Ascent + r.Metrics().Descent, size);
    EXPECT_GT(r.Metrics().Descent, 0);
  }
}

TEST(FontFaces, HalfWidthCharactersAdvanceHalfACell) {
  GlyphRasterizer r(Gothic(28));
  GrayGlyph g;
  for (std::string_view c : {"A", "1", "ｱ"}) {
    ASSERT_TRUE(r.Render(Code(c), g)) << c;
    // At size 28, half-width characters (ASCII and half-width katakana) advance 14, and full-width
    // ones below advance the whole 28.
    EXPECT_EQ(g.Metrics.CellAdvance, 14) << c;
  }
  for (std::string_view c : {"あ", "漢", "Ａ"}) {
    ASSERT_TRUE(r.Render(Code(c), g)) << c;
    EXPECT_EQ(g.Metrics.CellAdvance, 28) << c;
  }
}

TEST(FontFaces, CoverageHas65Levels) {
  GlyphRasterizer r(Gothic(28));
  GrayGlyph g;
  ASSERT_TRUE(r.Render(Code("■"), g));
  uint8_t most = 0;
  // A filled square has fully covered pixels, so the highest level found must be 64, giving the 65
  // levels 0..64.
  for (uint8_t v : g.Levels) most = std::max(most, v);
  EXPECT_EQ(most, 64);
  // Rows of the raw bitmap are padded to a multiple of 4 bytes and are never narrower than the
  // ink.
  EXPECT_EQ(g.Pitch % 4, 0);
  EXPECT_GE(g.Pitch, g.Metrics.InkWidth);
}

TEST(FontFaces, UnmappedCharactersCannotBeRendered) {
  GlyphRasterizer r(Gothic(28));
  GrayGlyph g;
  EXPECT_FALSE(r.Render(0xF040, g));  // user-defined area: no glyph
  EXPECT_FALSE(r.Render(0x80, g));    // not a CP932 character
  EXPECT_FALSE(r.Render(0x8100, g));  // a lead byte without a valid trail byte
  // A value above 0xFFFF fits no one- or two-byte code and is refused as well.
  EXPECT_FALSE(r.Render(0x12345, g));
}

TEST(Ramps, InkNeverReachesFullOpacity) {
  const auto& level = LevelRamp();
  EXPECT_EQ(level[0], 0);
  // Both 63 and 64 map to 63, so the top of the ramp is 63 rather than a level for full coverage.
  EXPECT_EQ(level[64], 63);
  EXPECT_EQ(level[63], 63);
  for (int i = 1; i <= 64; ++i) {
    EXPECT_GE(level[i], kMinInkLevel) << i;  // every covered pixel is ink, never halo
    EXPECT_GE(level[i], level[i - 1]) << i;
  }
  const auto& gray = GrayRamp();
  EXPECT_EQ(gray[0], 0);
  // Full coverage maps to 255 on the gray ramp, and zero coverage maps to 0.
  EXPECT_EQ(gray[64], 255);
  EXPECT_EQ(gray[32], 207);  // (0.5)^0.3 * 255 = 207.1
}

TEST(Palette, SixteenColoursWrapOutsideTheRange) {
  EXPECT_EQ(PaletteColour(0), (TextColour{1, 1, 1}));
  EXPECT_EQ(PaletteColour(13), (TextColour{255, 255, 175}));
  EXPECT_EQ(PaletteColour(15), (TextColour{255, 255, 255}));
  // Indices wrap modulo 16: 18 gives entry 2, and -1 gives entry 15.
  EXPECT_EQ(PaletteColour(16 + 2), PaletteColour(2));
  EXPECT_EQ(PaletteColour(-1), PaletteColour(15));
}

// Checks the bitmap invariants of one cached glyph: border pixels are never ink, every halo pixel
// touches ink (4 neighbours), every empty pixel next to ink is halo.
void ExpectBorderedGlyph(const uint8_t* bitmap, const GlyphMetrics& m, bool fourWayHalo) {
  // Cached rows are padded to 4 bytes: a width of 23 gives (23 + 3) & ~3 = 24.
  int stride = (m.InkWidth + 3) & ~3;
  auto at = [&](int x, int y) -> int {
    // Pixels outside the ink box read as 0, so the neighbour checks below need no bounds tests at
    // the edges.
    if (x < 0 || y < 0 || x >= m.InkWidth || y >= m.InkHeight) return 0;
    return bitmap[y * stride + x];
  };
  int ink = 0;
  for (int y = 0; y < m.InkHeight; ++y) {
    for (int x = 0; x < m.InkWidth; ++x) {
      int v = at(x, y);
      ASSERT_LE(v, 63);
      bool border = x == 0 || y == 0 || x == m.InkWidth - 1 || y == m.InkHeight - 1;
      // Values of 2 and up count as ink, 1 as halo, and 0 as empty.
      if (v >= 2) {
        ++ink;
        // Only the four-way layout keeps ink off the border; with fourWayHalo false this check is
        // skipped.
        if (fourWayHalo) {
          EXPECT_FALSE(border) << x << "," << y;
        }
      }
      // In four-way mode, ink on any side counts as touching; otherwise only ink to the left or
      // above counts, so halo only follows ink rightward and downward.
      bool touches = fourWayHalo ? (at(x - 1, y) >= 2 || at(x + 1, y) >= 2 || at(x, y - 1) >= 2 || at(x, y + 1) >= 2)
                                 : (at(x - 1, y) >= 2 || at(x, y - 1) >= 2);
      if (v == 1) {
        EXPECT_TRUE(touches) << x << "," << y;
      } else if (v == 0) {
        EXPECT_FALSE(touches) << x << "," << y;
      }
    }
  }
  // A glyph without ink would pass every check above, so at least one ink pixel is required.
  EXPECT_GT(ink, 0);
}

TEST(FontCache, NormalGlyphHasAOnePixelBorderAndHalo) {
  TFontCash cache;
  cache.SetFont(Gothic(28));
  // At size 28 no supersampling is used, and the cell is 28 pixels wide.
  EXPECT_EQ(cache.Supersample, 0);
  EXPECT_EQ(cache.CellW, 28);
  GrayGlyph raw;
  GlyphRasterizer r(Gothic(28));
  ASSERT_TRUE(r.Render(Code("永"), raw));
  GlyphMetrics m;
  const uint8_t* bitmap = cache.Glyph(Code("永"), &m);
  ASSERT_NE(bitmap, nullptr);
  // The cache adds a one-pixel border on each side, so each ink size grows by 2 while the origin
  // stays that of the rasteriser.
  EXPECT_EQ(m.InkWidth, raw.Metrics.InkWidth + 2);
  EXPECT_EQ(m.InkHeight, raw.Metrics.InkHeight + 2);
  EXPECT_EQ(m.OriginX, raw.Metrics.OriginX);
  EXPECT_EQ(m.OriginY, raw.Metrics.OriginY);
  EXPECT_EQ(m.CellAdvance, 28);
  ExpectBorderedGlyph(bitmap, m, true);
  // Ink values are the ramped levels of the rasteriser.
  int stride = (m.InkWidth + 3) & ~3;
  for (int y = 0; y < raw.Metrics.InkHeight; ++y)
    for (int x = 0; x < raw.Metrics.InkWidth; ++x) {
      uint8_t level = raw.Levels[y * raw.Pitch + x];
      if (level > 0) {
        // Raw pixel (x, y) sits at (x + 1, y + 1) in the cached bitmap because of the border. Only
        // covered pixels are compared, since empty raw pixels may have become halo.
        ASSERT_EQ(bitmap[(y + 1) * stride + x + 1], LevelRamp()[level]);
      }
    }
}

TEST(FontCache, SmallFontsRenderAtDoubleSize) {
  TFontCash cache;
  cache.SetFont(Gothic(20));
  // A 20-pixel font is rasterised from a doubled face: Supersample is 2 and BigFont has height
  // -40.
  EXPECT_EQ(cache.Supersample, 2);
  EXPECT_EQ(cache.BigFont.Height, -40);
  GrayGlyph big;
  GlyphRasterizer r(cache.BigFont);
  ASSERT_TRUE(r.Render(Code("永"), big));
  GlyphMetrics m;
  const uint8_t* bitmap = cache.Glyph(Code("永"), &m);
  ASSERT_NE(bitmap, nullptr);
  // The big glyph is halved back: the width is the full cell of 20 plus the border, the height is
  // half the big ink height plus 2, and OriginX is 0.
  EXPECT_EQ(m.InkWidth, 20 + 2);
  EXPECT_EQ(m.InkHeight, big.Metrics.InkHeight / 2 + 2);
  EXPECT_EQ(m.OriginX, 0);
  EXPECT_EQ(m.OriginY, big.Metrics.OriginY / 2);
  EXPECT_EQ(m.CellAdvance, 20);
  ExpectBorderedGlyph(bitmap, m, false);
  // Top and bottom rows are empty borders (halo at most).
  int stride = (m.InkWidth + 3) & ~3;
  for (int x = 0; x < m.InkWidth; ++x) {
    // The top row must be fully empty, while the bottom row may hold halo (value 1) but no ink.
    EXPECT_EQ(bitmap[x], 0);
    EXPECT_LE(bitmap[(m.InkHeight - 1) * stride + x], 1);
  }
  GlyphMetrics half;
  cache.Glyph(Code("a"), &half);
  // "a" is half-width, so its halved advance is 10.
  EXPECT_EQ(half.CellAdvance, 10);
}

TEST(FontCache, GlyphsTallerThanTheCellAreCutToTheSlot) {
  // The full-width vertical bar reaches beyond the em box of the gothic face.
  for (int size : {18, 28}) {
    TFontCash cache;
    cache.SetFont(Gothic(size));
    GlyphMetrics m;
    ASSERT_NE(cache.Glyph(Code("｜"), &m), nullptr);
    // The bar is cut so that its ink fits the cell plus the 2-pixel border, and its padded bitmap
    // fits within one slot of SlotBytes().
    EXPECT_LE(m.InkHeight, cache.CellH + 2);
    EXPECT_LE(m.InkWidth, cache.CellW + 2);
    EXPECT_LE(static_cast<size_t>(m.InkHeight * ((m.InkWidth + 3) & ~3)), cache.SlotBytes());
  }
}

TEST(FontCache, RenderRespectsTheBufferSize) {
  TFontCash cache;
  cache.SetFont(Gothic(28));
  // The first 8 * 32 bytes are usable and are followed by 16 guard bytes of 0xEE. Any write past
  // the stated size would change a guard byte.
  std::vector<uint8_t> small(8 * 32 + 16, 0xEE);
  GlyphMetrics m;
  ASSERT_TRUE(cache.Render(Code("永"), &m, small.data(), 8 * 32));
  // The glyph must be cut down to fit the smaller buffer rather than overrun it.
  EXPECT_LE(m.InkHeight * ((m.InkWidth + 3) & ~3), 8 * 32);
  for (size_t i = 8 * 32; i < small.size(); ++i) EXPECT_EQ(small[i], 0xEE);
}

TEST(FontCache, HitsDoNotRenderAgain) {
  TFontCash cache;
  cache.SetFont(Gothic(28));
  cache.SetCapacity(8);
  GlyphMetrics first, second;
  const uint8_t* a = cache.Glyph(Code("あ"), &first);
  // RenderCount counts rasterisations. The first あ and い each render, and the second あ is a hit
  // that returns the same pointer and equal metrics.
  EXPECT_EQ(cache.RenderCount, 1);
  cache.Glyph(Code("い"), nullptr);
  const uint8_t* b = cache.Glyph(Code("あ"), &second);
  EXPECT_EQ(cache.RenderCount, 2);
  EXPECT_EQ(a, b);
  EXPECT_EQ(first, second);
}

TEST(FontCache, LeastRecentlyUsedGlyphIsEvicted) {
  TFontCash cache;
  cache.SetFont(Gothic(28));
  cache.SetCapacity(4);
  for (const char* c : {"あ", "い", "う", "え"}) cache.Glyph(Code(c), nullptr);
  cache.Glyph(Code("あ"), nullptr);  // hit: あ becomes the most recent
  // RecencyOrder lists codes from most recent to least recent.
  EXPECT_EQ(cache.RecencyOrder(),
            (std::vector<int32_t>{int32_t(Code("あ")), int32_t(Code("え")), int32_t(Code("う")), int32_t(Code("い"))}));
  cache.Glyph(Code("お"), nullptr);  // miss: evicts い, the least recent
  EXPECT_EQ(cache.RenderCount, 5);
  EXPECT_EQ(cache.RecencyOrder(),
            (std::vector<int32_t>{int32_t(Code("お")), int32_t(Code("あ")), int32_t(Code("え")), int32_t(Code("う"))}));
  cache.Glyph(Code("う"), nullptr);  // still cached
  EXPECT_EQ(cache.RenderCount, 5);
  cache.Glyph(Code("い"), nullptr);  // evicted before: rendered again, evicts え
  EXPECT_EQ(cache.RenderCount, 6);
  // After い is rendered again and evicts え, あ is the least recent of the four.
  EXPECT_EQ(cache.RecencyOrder().back(), int32_t(Code("あ")));
}

TEST(FontCache, FullCacheOf1024EvictsTheLeastRecentOnThe1025thCharacter) {
  TFontCash cache;
  cache.SetFont(Gothic(28));
  cache.SetCapacity(1024);
  std::vector<uint32_t> codes;
  // Starts at 0x889F and keeps only trail bytes 0x40..0xFC other than 0x7F. Thus 0x88FD..0x893F
  // are skipped, and 0x8940 follows 0x88FC.
  for (uint32_t c = 0x889F; codes.size() < 1025; ++c)  // first-level kanji, all renderable
    if ((c & 0xFF) >= 0x40 && (c & 0xFF) != 0x7F && (c & 0xFF) <= 0xFC) codes.push_back(c);
  for (size_t i = 0; i < 1024; ++i) cache.Glyph(codes[i], nullptr);
  cache.Glyph(codes[0], nullptr);  // codes[1] is now the least recent
  int64_t rendered = cache.RenderCount;
  // The 1025th distinct code misses, renders once, and evicts codes[1].
  cache.Glyph(codes[1024], nullptr);
  EXPECT_EQ(cache.RenderCount, rendered + 1);
  cache.Glyph(codes[0], nullptr);
  cache.Glyph(codes[2], nullptr);
  // codes[0] and codes[2] are still cached, so neither renders.
  EXPECT_EQ(cache.RenderCount, rendered + 1);
  cache.Glyph(codes[1], nullptr);
  // codes[1] was evicted, so it renders again.
  EXPECT_EQ(cache.RenderCount, rendered + 2);
}

TEST(FontCache, UnrenderableCharacterLeavesAnEmptyEntry) {
  TFontCash cache;
  cache.SetFont(Gothic(28));
  cache.SetCapacity(1);
  cache.Glyph(Code("漢"), nullptr);
  // The metrics start nonzero so the test can see that Glyph clears them.
  GlyphMetrics m{1, 1, 1, 1, 1};
  const uint8_t* bitmap = cache.Glyph(0xF040, &m);  // takes the one entry, which held 漢
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(m, GlyphMetrics{});
  // The reused slot is zeroed over its full size, so no bytes of the evicted 漢 remain.
  for (size_t i = 0; i < cache.SlotBytes(); ++i) ASSERT_EQ(bitmap[i], 0);
}

TEST(FontCache, CodesWithoutAnIndexSlotAreNotCached) {
  TFontCash cache;
  cache.SetFont(Gothic(28));
  GlyphMetrics m{1, 1, 1, 1, 1};
  // 0x1234 has no index slot: Glyph returns null and still zeroes the metrics.
  EXPECT_EQ(cache.Glyph(0x1234, &m), nullptr);
  EXPECT_EQ(m, GlyphMetrics{});
  EXPECT_EQ(cache.Glyph(0x10000, &m), nullptr);
  // IndexSlot keeps one-byte codes as they are and clears the 0x8000 bit of two-byte codes: 0x889F
  // gives 0x089F, and 0xFCFC gives 0x7CFC.
  EXPECT_EQ(TFontCash::IndexSlot(0x41), 0x41);
  EXPECT_EQ(TFontCash::IndexSlot(0x889F), 0x089F);
  EXPECT_EQ(TFontCash::IndexSlot(0xFCFC), 0x7CFC);
}

TEST(FontCache, FlushAndNewFontRenderEverythingAgain) {
  TFontCash cache;
  cache.SetFont(Gothic(28));
  cache.Glyph(Code("漢"), nullptr);
  cache.Glyph(Code("漢"), nullptr);
  EXPECT_EQ(cache.RenderCount, 1);
  // ClearIndex forgets every cached glyph, so 漢 renders again. Switching to another face with
  // SetFont does the same.
  cache.ClearIndex();
  cache.Glyph(Code("漢"), nullptr);
  EXPECT_EQ(cache.RenderCount, 2);
  cache.SetFont(TFont{Sjis("ＭＳ 明朝"), -28});
  EXPECT_EQ(cache.FontName, Sjis("ＭＳ 明朝"));
  cache.Glyph(Code("漢"), nullptr);
  EXPECT_EQ(cache.RenderCount, 3);
}

TEST(FontCache, CapacityChangesKeepTheDefaultOtherwise) {
  TFontCash cache;
  EXPECT_EQ(cache.Capacity, 100);
  // Zero and negative capacities are ignored, so the default of 100 stays.
  cache.SetCapacity(0);
  EXPECT_EQ(cache.Capacity, 100);
  cache.SetCapacity(-5);
  EXPECT_EQ(cache.Capacity, 100);
  cache.SetCapacity(32);
  EXPECT_EQ(cache.Capacity, 32);
  // RecencyOrder's size follows the capacity even though no glyph has been cached.
  EXPECT_EQ(cache.RecencyOrder().size(), 32u);
}

}  // namespace
}  // namespace tessel
