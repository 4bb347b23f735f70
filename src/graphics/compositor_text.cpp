// The compositor's text windows: layouts, glyph caches, per-character drawing with shadow and
// outline, whole-line drawing with markup, and uncached one-line strings.
//
// Sections: layouts; glyph caches; pen and per-character drawing; whole lines.
#include <algorithm>
#include <cstring>
#include <set>

#include "common/text.h"
#include "graphics/compositor.h"
#include "graphics/text_kernels.h"

namespace tessel {
namespace {

constexpr uint32_t kHalfWidthSpace = 0x20;
constexpr uint32_t kFullWidthSpace = 0x8140;
// Characters of a ruby group: full-width letters and kana.
constexpr uint32_t kRubyFirst = 0x8260;
constexpr uint32_t kRubyLast = 0x839F;
constexpr int kMaxRubyChars = 31;

// True only for a non-null unit with 0 <= x < Width and 0 <= y < Height; with Width 640, x 640 is
// already outside.
bool PenInside(const TDIBUnit* unit, int32_t x, int32_t y) {
  return unit != nullptr && x >= 0 && y >= 0 && x < unit->Width && y < unit->Height;
}

// Rows are stored bottom-up, so row y starts (Height - 1 - y) strides into Pixels; with Height
// 480, row 0 is at 479 * Stride.
uint8_t* PixelRow(TDIBUnit* unit, int32_t y) {
  return unit->Pixels + static_cast<ptrdiff_t>(unit->Height - 1 - y) * unit->Stride;
}

// Grows r to cover the given edges; starting from kNothingDrawn, the first call makes r exactly
// those edges.
void Widen(Rect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  r.left = std::min(r.left, left);
  r.top = std::min(r.top, top);
  r.right = std::max(r.right, right);
  r.bottom = std::max(r.bottom, bottom);
}

// Left above right marks "nothing drawn": callers test drawn.left <= drawn.right before adding
// dirty edges.
constexpr Rect kNothingDrawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

}  // namespace

// ---- Layouts ----

tagTXTLAYOUT* TDIBBox::NewLayout() {
  auto layout = std::make_unique<tagTXTLAYOUT>();
  // The id is the index the layout gets in Layouts, narrowed to int16_t.
  layout->Id = static_cast<int16_t>(Layouts.size());
  Layouts.push_back(std::move(layout));
  tagTXTLAYOUT* added = Layouts.back().get();
  ComputeLayoutRect(added);
  return added;
}

tagTXTLAYOUT* TDIBBox::LayoutAt(int32_t index) {
  if (index < 0 || index >= LayoutCount()) return nullptr;
  return Layouts[index].get();
}

tagTXTLAYOUT* TDIBBox::FindLayout(std::string_view name) {
  for (auto& layout : Layouts)
    if (layout->Name == name) return layout.get();
  return nullptr;
}

// With no layouts, CurrentLayoutIndex -1 tells that CurrentLayout is not in Layouts (the fallback
// or DefaultLayout).
void TDIBBox::SelectDefaultLayout(tagTXTLAYOUT* fallback) {
  if (!Layouts.empty()) {
    CurrentLayout = Layouts.front().get();
    CurrentLayoutIndex = 0;
  } else {
    CurrentLayout = fallback ? fallback : &DefaultLayout;
    CurrentLayoutIndex = -1;
  }
}

void TDIBBox::ComputeLayoutRect(tagTXTLAYOUT* layout) {
  if (layout == nullptr) return;
  GlyphRasterizer font(layout->Font);
  layout->Descent = font.Metrics().Descent;
  // Cells are square: both sides take the font's full height.
  layout->CellWidth = layout->CellHeight = font.Metrics().Height;
  int32_t n = layout->Font.CharHeight();
  int32_t left, top, right, bottom;
  // A framed layout is moved by the frame position and gets one extra CharGap and LineGap of
  // margin. Unframed, X 10, Columns 20, CharGap 2, n 24 gives right = 10 + 20 * 26 = 530, then cut
  // at the screen width.
  if (layout->Frame != nullptr) {
    left = std::min(ScreenWidth, layout->FrameX + layout->X);
    top = std::min(ScreenHeight, layout->FrameY + layout->Y);
    right = left + layout->CharGap + layout->Columns * (layout->CharGap + n);
    bottom = top + layout->LineGap + layout->Rows * (layout->LineGap + n) + layout->Descent + 4;
  } else {
    left = std::min(ScreenWidth, layout->X);
    top = std::min(ScreenHeight, layout->Y);
    right = layout->X + layout->Columns * (layout->CharGap + n);
    bottom = layout->Y + layout->Rows * (layout->LineGap + n) + layout->Descent + 4;
  }
  right = std::min(right, ScreenWidth);
  bottom = std::min(bottom, ScreenHeight);
  // Left and top are cut to the screen before, and to 0 after, the far edges are derived from
  // them.
  left = std::max(left, 0);
  top = std::max(top, 0);
  layout->Rect = {left, top, right, bottom};
}

int32_t TDIBBox::ColumnX(const tagTXTLAYOUT* layout, int32_t column) const {
  // Columns step by CellWidth + CharGap; CellWidth 24, CharGap 2, X 10, no frame: column 3 starts
  // at 10 + 3 * 26 = 88.
  int32_t x = layout->X + (layout->Frame ? layout->FrameX : 0);
  return x + column * (layout->CellWidth + layout->CharGap);
}

int32_t TDIBBox::RowY(const tagTXTLAYOUT* layout, int32_t row) const {
  int32_t y = layout->Y + (layout->Frame ? layout->FrameY : 0);
  return y + row * (layout->CellHeight + layout->LineGap);
}

// ---- Glyph caches ----

void TDIBBox::SetupMainCache(int32_t capacity) {
  // A new main cache for MainFont; layouts with the same face switch to it without owning it.
  auto fresh = std::make_unique<TFontCash>();
  fresh->SetFont(MainFont);
  fresh->SetCapacity(capacity);
  // Layouts that keep using the old main cache take it over as their own.
  if (MainCache) LayoutCaches.push_back(std::move(MainCache));
  MainCache = std::move(fresh);
  for (auto& layout : Layouts) {
    if (layout->Font.SameFace(MainFont)) {
      layout->Cache = MainCache.get();
      layout->OwnsCache = false;
    }
  }
  ReleaseUnusedCaches();
}

void TDIBBox::AttachCache(tagTXTLAYOUT* layout, int32_t capacity) {
  if (layout == nullptr) return;
  // Sharing order: the main cache if its face matches, else the first other layout's cache with
  // that face, else a new cache this layout owns.
  TFontCash* chosen = nullptr;
  if (MainCache && MainCache->Font.SameFace(layout->Font)) {
    chosen = MainCache.get();
  } else {
    for (auto& other : Layouts) {
      if (other.get() != layout && other->Cache && other->Cache->Font.SameFace(layout->Font)) {
        chosen = other->Cache;
        break;
      }
    }
  }
  if (chosen != nullptr) {
    layout->Cache = chosen;
    layout->OwnsCache = false;
  } else {
    auto cache = std::make_unique<TFontCash>();
    cache->SetFont(layout->Font);
    cache->SetCapacity(capacity);
    layout->Cache = cache.get();
    layout->OwnsCache = true;
    LayoutCaches.push_back(std::move(cache));
  }
  ReleaseUnusedCaches();
}

void TDIBBox::ReleaseUnusedCaches() {
  // Only pointers held by Layouts or DefaultLayout count as used; MainCache lives outside
  // LayoutCaches and is never erased here.
  std::set<const TFontCash*> used;
  for (auto& layout : Layouts)
    if (layout->Cache) used.insert(layout->Cache);
  if (DefaultLayout.Cache) used.insert(DefaultLayout.Cache);
  std::erase_if(LayoutCaches, [&](const std::unique_ptr<TFontCash>& c) { return !used.count(c.get()); });
  // Each remaining cache belongs to the first layout that uses it.
  for (auto& cache : LayoutCaches) {
    bool owned = false;
    for (auto& layout : Layouts)
      if (layout->Cache == cache.get() && layout->OwnsCache) owned = true;
    // If no layout is marked owner, the first in Layouts that uses the cache becomes it, so a
    // cache keeps at most one new owner per pass.
    for (auto& layout : Layouts) {
      if (!owned && layout->Cache == cache.get()) {
        layout->OwnsCache = true;
        owned = true;
      }
    }
  }
}

void TDIBBox::SetLayoutFont(tagTXTLAYOUT* layout, std::string_view face_name) {
  if (layout == nullptr) return;
  layout->Font.Name.assign(face_name);
  // Only the face name changes; the font is given to the layout's cache, which other layouts may
  // share through AttachCache.
  if (layout->Cache) layout->Cache->SetFont(layout->Font);
}

void TDIBBox::FlushMainCache() {
  if (MainCache) MainCache->ClearIndex();
}

// ---- Pen and per-character drawing ----

void TDIBBox::StartText(tagTXTLAYOUT* layout, int32_t row, std::string_view text) {
  if (layout == nullptr) return;
  // n is the font's character height; StartText, NewLine and DrawString step pens by n plus the
  // gaps.
  int32_t n = layout->Font.CharHeight();
  int32_t origin_x = layout->X;
  int32_t origin_y = layout->Y;
  // The frame offset applies only when the layout draws on the screen with its frame, not on a
  // unit of its own.
  if (layout->Frame && !layout->OwnUnit) {
    origin_x += layout->FrameX;
    origin_y += layout->FrameY;
  }
  layout->LineStartX = origin_x;
  // Clamped to 0..Rows - 1; with Rows 0 the row becomes 0.
  layout->Row = std::max(0, std::min(row, layout->Rows - 1));
  layout->PenY = origin_y + layout->Row * (layout->LineGap + n);
  layout->CharsInLine = 0;
  int32_t wide = 0;
  // Counts two-byte characters: a lead byte with a following byte; a lead byte as the last byte
  // counts as nothing.
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      ++wide;
      ++i;
    }
  }
  layout->WideCount = wide;
  layout->Text.assign(text);
  layout->TextColour = 15;
  int32_t column = layout->CharGap + n;
  // Align 1 puts the pen (Columns - wide / 2) columns in; align 2 centres. Columns 20, column 26,
  // 10 wide characters: align 1 gives 15 * 26 = 390, align 2 gives (520 - 260) / 2 = 130.
  switch (layout->Align) {
    case 1:
      layout->PenX = origin_x + (layout->Columns - wide / 2) * column;
      break;
    case 2:
      layout->PenX = origin_x + (layout->Columns * column - wide * column) / 2;
      break;
    default:
      layout->PenX = origin_x;
      break;
  }
}

bool TDIBBox::BeginText(TDIBUnit* target, tagTXTLAYOUT* layout, int32_t dx, int32_t dy) {
  if (layout == nullptr) return false;
  // The pen moves even when the call then fails.
  layout->PenX += dx;
  layout->PenY += dy;
  TDIBUnit* unit = OrScreen(target);
  // A pen outside the unit clears Target, so DrawChar draws and advances nothing until the next
  // successful BeginText.
  if (!PenInside(unit, layout->PenX, layout->PenY)) {
    layout->Target = nullptr;
    return false;
  }
  // The font to restore is saved only on the first BeginText; a second one before EndText keeps
  // the first saved font.
  if (layout->Target == nullptr) layout->SavedFont = SelectedFont;
  layout->Target = unit;
  SelectedFont = &layout->Font;
  return true;
}

void TDIBBox::EndText(tagTXTLAYOUT* layout) {
  // Without a target from BeginText there is nothing to restore.
  if (layout == nullptr || layout->Target == nullptr) return;
  SelectedFont = layout->SavedFont;
  layout->SavedFont = nullptr;
  layout->Target = nullptr;
}

void TDIBBox::NewLine(tagTXTLAYOUT* layout) {
  if (layout == nullptr) return;
  layout->Row += 1;
  layout->CharsInLine = 0;
  layout->PenX = layout->LineStartX;
  // Same row step as StartText: LineGap plus the character height.
  layout->PenY += layout->LineGap + layout->Font.CharHeight();
}

const uint8_t* TDIBBox::InkTable(uint8_t channel_value) {
  // One 64 by 256 table per channel value, built on first use and kept: entry [v][x] is background
  // x inked at level v.
  if (ink_tables_.empty()) ink_tables_.resize(256);
  std::unique_ptr<uint8_t[]>& table = ink_tables_[channel_value];
  if (!table) {
    table = std::make_unique<uint8_t[]>(64 * 256);
    for (int v = 0; v < 64; ++v)
      for (int x = 0; x < 256; ++x)
        table[v * 256 + x] = v < kMinInkLevel
                                 ? static_cast<uint8_t>(x)
                                 : static_cast<uint8_t>(BlendTable[4 * v][channel_value] + BlendTable[255 - 4 * v][x]);
  }
  return table.get();
}

void TDIBBox::BlitGlyph(TDIBUnit* target, const uint8_t* bitmap, const GlyphMetrics& metrics, int32_t x, int32_t y,
                        bool outline, Rect& drawn) {
  int32_t bpp = target->BytesPerPixel;
  // Only right and bottom are clipped below; the glyph's top-left corner must be inside the unit.
  if ((bpp != 3 && bpp != 4) || target->Pixels == nullptr || !PenInside(target, x, y)) return;
  int32_t w = std::min(metrics.InkWidth, target->Width - x);
  int32_t h = std::min(metrics.InkHeight, target->Height - y);
  if (w <= 0 || h <= 0) return;
  // Glyph rows are padded to whole 4-byte groups: InkWidth 13 has a stride of 16.
  int32_t stride = (metrics.InkWidth + 3) & ~3;
  TextColour colour = PaletteAt(ColourIndex);
  const uint8_t* ink_b = InkTable(colour.Blue);
  const uint8_t* ink_g = InkTable(colour.Green);
  const uint8_t* ink_r = InkTable(colour.Red);
  TextColour halo = PaletteAt(OutlineIndex);
  for (int32_t r = 0; r < h; ++r) {
    const uint8_t* src = bitmap + static_cast<size_t>(r) * stride;
    uint8_t* dst = PixelRow(target, y + r) + static_cast<ptrdiff_t>(x) * bpp;
    for (int32_t c = 0; c < w; ++c, dst += bpp) {
      // Only the low six bits carry the level, matching the 64 rows of the ink tables.
      uint32_t v = src[c] & 63;
      if (v >= kMinInkLevel) {
        dst[0] = ink_b[v * 256 + dst[0]];
        dst[1] = ink_g[v * 256 + dst[1]];
        dst[2] = ink_r[v * 256 + dst[2]];
        if (bpp == 4) dst[3] = 255;
      } else if (v == kHaloLevel && outline) {
        dst[0] = halo.Blue;
        dst[1] = halo.Green;
        dst[2] = halo.Red;
        if (bpp == 4) dst[3] = 255;
      }
    }
  }
  // Widened by the clipped area, not by the whole glyph.
  Widen(drawn, x, y, x + w - 1, y + h - 1);
}

void TDIBBox::BlitGlyphWithShadow(TDIBUnit* target, const uint8_t* bitmap, const GlyphMetrics& metrics, int32_t x,
                                  int32_t y, int32_t shadow_index, Rect& drawn) {
  // The glyph in a zero frame two pixels wide, so that every copy reads inside it: padded (i, j)
  // is glyph (i - 2, j - 2).
  int32_t gw = metrics.InkWidth;
  int32_t gh = metrics.InkHeight;
  // gw 10, gh 12 gives pw 14 and 14 * 16 = 224 padded bytes, in a buffer of at least 256.
  int32_t pw = gw + 4;
  size_t padded_size = static_cast<size_t>(pw) * (gh + 4);
  // The vector kernel reads up to 32 bytes beyond the last row.
  if (padded_glyph_.size() < padded_size + 32) padded_glyph_.assign(padded_size + 32, 0);
  uint8_t* padded = padded_glyph_.data();
  // The buffer is reused across glyphs, so its frame is cleared again on each call.
  std::memset(padded, 0, padded_size);
  int32_t stride = (gw + 3) & ~3;
  for (int32_t r = 0; r < gh; ++r)
    std::memcpy(padded + static_cast<size_t>(r + 2) * pw + 2, bitmap + static_cast<size_t>(r) * stride, gw);

  // The area of all five copies: one pixel around the glyph, cut at the right and bottom edges.
  int32_t bpp = target->BytesPerPixel;
  // DrawChar calls this only when x - 1 and y - 1 lie inside the target, so no left or top clip is
  // needed.
  int32_t left = x - 1;
  int32_t top = y - 1;
  int32_t w = std::min(gw + 2, target->Width - left);
  int32_t h = std::min(gh + 2, target->Height - top);
  TextColour shadow = PaletteAt(shadow_index);
  TextColour colour = PaletteAt(ColourIndex);
  TextColour halo = PaletteAt(OutlineIndex);
  bool outline = Outline;
  // Rows are bottom-up, so the vector kernel gets the top row's address and a negative stride; its
  // scratch holds 4 bytes for each of w pixels rounded up to 16 (w 20 gives 128 bytes).
  if (Simd >= SimdLevel::Avx2 && w > 0 && h > 0) {
    ShadowBlitColours colours{{shadow.Blue, shadow.Green, shadow.Red},
                              {colour.Blue, colour.Green, colour.Red},
                              {halo.Blue, halo.Green, halo.Red},
                              outline};
    size_t scratch_size = static_cast<size_t>((w + 15) / 16) * 16 * 4;
    if (blit_scratch_.size() < scratch_size) blit_scratch_.resize(scratch_size);
    ShadowBlitAvx2(padded, pw, PixelRow(target, top) + static_cast<ptrdiff_t>(left) * bpp, -target->Stride, w, h, bpp,
                   colours, blit_scratch_.data());
    Widen(drawn, left, top, left + w - 1, top + h - 1);
    return;
  }
  const uint8_t* shadow_b = InkTable(shadow.Blue);
  const uint8_t* shadow_g = InkTable(shadow.Green);
  const uint8_t* shadow_r = InkTable(shadow.Red);
  const uint8_t* ink_b = InkTable(colour.Blue);
  const uint8_t* ink_g = InkTable(colour.Green);
  const uint8_t* ink_r = InkTable(colour.Red);
  for (int32_t r = 0; r < h; ++r) {
    // Area row r shows glyph row r - 1; the copies moved down and up show rows r - 2 and r.
    const uint8_t* same = padded + static_cast<size_t>(r + 1) * pw;
    const uint8_t* above = same - pw;
    const uint8_t* below = same + pw;
    uint8_t* dst = PixelRow(target, top + r) + static_cast<ptrdiff_t>(left) * bpp;
    for (int32_t c = 0; c < w; ++c, dst += bpp) {
      // Area column c shows glyph column c - 1 (padded c + 1). Values 0 and 1 blend as nothing,
      // so the five blends run without branches.
      uint32_t v1 = (same[c] & 63) * 256;       // the copy moved right (+1, 0)
      uint32_t v2 = (above[c + 1] & 63) * 256;  // moved down (0, +1)
      uint32_t v3 = (same[c + 2] & 63) * 256;   // moved left (-1, 0)
      uint32_t v4 = (below[c + 1] & 63) * 256;  // moved up (0, -1)
      uint32_t own = same[c + 1] & 63;
      bool halo_here = outline && own == kHaloLevel;
      // The OR of the five values is at least the largest, so below the threshold every copy
      // blends as nothing and the pixel is left as it is.
      if ((v1 | v2 | v3 | v4 | own * 256) < kMinInkLevel * 256 && !halo_here) continue;
      uint32_t v5 = own * 256;
      uint32_t b = dst[0], g = dst[1], red = dst[2];
      // The four shadow copies are blended before the glyph's own ink, so the ink lies on top; the
      // halo then replaces both.
      b = shadow_b[v1 + b];
      g = shadow_g[v1 + g];
      red = shadow_r[v1 + red];
      b = shadow_b[v2 + b];
      g = shadow_g[v2 + g];
      red = shadow_r[v2 + red];
      b = shadow_b[v3 + b];
      g = shadow_g[v3 + g];
      red = shadow_r[v3 + red];
      b = shadow_b[v4 + b];
      g = shadow_g[v4 + g];
      red = shadow_r[v4 + red];
      b = ink_b[v5 + b];
      g = ink_g[v5 + g];
      red = ink_r[v5 + red];
      if (halo_here) {
        b = halo.Blue;
        g = halo.Green;
        red = halo.Red;
      }
      dst[0] = static_cast<uint8_t>(b);
      dst[1] = static_cast<uint8_t>(g);
      dst[2] = static_cast<uint8_t>(red);
      if (bpp == 4) dst[3] = 255;
    }
  }
  if (w > 0 && h > 0) Widen(drawn, left, top, left + w - 1, top + h - 1);
}

int32_t TDIBBox::DrawChar(tagTXTLAYOUT* layout, uint32_t code) {
  if (layout == nullptr || layout->Target == nullptr) return 0;
  // Single-byte codes take half a cell: CellWidth 24 and CharGap 2 step 26, or 13.
  int32_t advance = layout->CellWidth + layout->CharGap;
  if (code <= 0xFF) advance /= 2;
  // Both spaces only move the pen; no glyph is looked up.
  if (code == kHalfWidthSpace || code == kFullWidthSpace) {
    layout->PenX += advance;
    return advance;
  }
  GlyphMetrics metrics;
  const uint8_t* bitmap = nullptr;
  // The layout's cache is preferred; without one the main cache renders into GlyphScratch, and a
  // failed render draws nothing but still advances.
  if (layout->Cache != nullptr) {
    bitmap = layout->Cache->Glyph(code, &metrics);
  } else if (MainCache != nullptr && MainCache->Render(code, &metrics, GlyphScratch.data(), GlyphScratch.size())) {
    bitmap = GlyphScratch.data();
  }
  if (bitmap != nullptr && metrics.InkWidth > 0 && metrics.InkHeight > 0) {
    TDIBUnit* target = layout->Target;
    int32_t x = layout->PenX + metrics.OriginX;
    // Places the glyph's origin against the cell's baseline: PenY plus CellHeight less Descent,
    // then up by OriginY.
    int32_t y = layout->PenY - layout->Descent + layout->CellHeight - metrics.OriginY;
    Rect drawn = kNothingDrawn;
    // ColourIndex and OutlineIndex are members the blits read, so they must be set before each
    // blit call.
    OutlineIndex = layout->OutlineColour;
    bool bytes_ok = target->Pixels != nullptr && (target->BytesPerPixel == 3 || target->BytesPerPixel == 4);
    // The single pass needs the whole one-pixel ring around the glyph's corner inside the target;
    // otherwise each of the five blits clips on its own.
    if (Shadow && bytes_ok && PenInside(target, x - 1, y - 1) && x + 1 < target->Width && y + 1 < target->Height) {
      // Every copy's corner lies inside: one pass does all five blits.
      ColourIndex = layout->TextColour;
      BlitGlyphWithShadow(target, bitmap, metrics, x, y, layout->ShadowColour, drawn);
    } else {
      if (Shadow) {
        ColourIndex = layout->ShadowColour;
        static constexpr int32_t kOffsets[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (const auto& offset : kOffsets)
          BlitGlyph(target, bitmap, metrics, x + offset[0], y + offset[1], false, drawn);
      }
      ColourIndex = layout->TextColour;
      BlitGlyph(target, bitmap, metrics, x, y, Outline, drawn);
    }
    // Only the screen keeps dirty edges for PresentDirty.
    if (target == Screen.get() && drawn.left <= drawn.right)
      target->AddDirtyEdges(drawn.left, drawn.top, drawn.right, drawn.bottom);
  }
  layout->PenX += advance;
  return advance;
}

int32_t TDIBBox::DrawRuby(tagTXTLAYOUT* layout, std::string_view text, int32_t count, bool enabled) { return -1; }

// ---- Whole lines ----

void TDIBBox::DrawText(TDIBUnit* target, tagTXTLAYOUT* layout) {
  if (layout == nullptr) return;
  // Its result is not checked: with the pen outside, DrawChar draws nothing and EndText restores
  // nothing.
  BeginText(target, layout, 0, 0);
  const std::string& text = layout->Text;
  size_t n = text.size();
  // byte() reads 0 beyond the end, so lookaheads never read past the text and a 0 byte ends the
  // loop.
  auto byte = [&](size_t i) -> unsigned char { return i < n ? static_cast<unsigned char>(text[i]) : 0; };
  auto digit = [&](size_t i) { return byte(i) >= '1' && byte(i) <= '9'; };
  size_t i = 0;
  while (i < n && byte(i) != 0) {
    unsigned char c = byte(i);
    if (IsCp932LeadByte(c)) {
      if (byte(i + 1) == 0) break;  // a character cut off at the end of the text
      // CharsInLine counts only two-byte characters.
      layout->CharsInLine += 1;
      DrawChar(layout, c * 256u + byte(i + 1));
      i += 2;
    } else if ((c == '/' && (byte(i + 1) == 'c' || byte(i + 1) == 'p')) || (c == '[' && byte(i + 1) == 'L')) {
      i += 2;
    } else if (c == ']') {
      i += 1;
    } else if (c == '<') {
      // A "<" must be followed by two digits 1 to 9, else drawing stops there.
      if (!digit(i + 1) || !digit(i + 2)) break;
      size_t j = i + 3;
      // The ruby group is skipped, not drawn: "<12" with two ruby characters and ">" moves i by 3
      // + 4 + 1 = 8.
      for (int k = 0; k < kMaxRubyChars; ++k) {
        uint32_t code = byte(j) * 256u + byte(j + 1);
        if (byte(j + 1) == 0 || code < kRubyFirst || code > kRubyLast) break;
        j += 2;
      }
      if (byte(j) == '>') ++j;
      i = j;
    } else {
      DrawChar(layout, c);
      i += 1;
    }
  }
  EndText(layout);
}

void TDIBBox::DrawString(TDIBUnit* target, tagTXTLAYOUT* layout, std::string_view text) {
  TDIBUnit* unit = OrScreen(target);
  if (layout == nullptr || unit == nullptr || unit->Pixels == nullptr) return;
  int32_t bpp = unit->BytesPerPixel;
  if (bpp != 3 && bpp != 4) return;
  // The rasterizer is rebuilt only when the face changes, and kept between calls.
  if (!string_raster_ || !string_font_.SameFace(layout->Font)) {
    string_raster_ = std::make_unique<GlyphRasterizer>(layout->Font);
    string_font_ = layout->Font;
  }
  int32_t n = layout->Font.CharHeight();
  // Columns assume two bytes each for alignment, as StartText's wide / 2 does.
  int32_t columns = static_cast<int32_t>(text.size() / 2);
  int32_t column = layout->CharGap + n;
  int32_t pen_x = layout->X;
  if (layout->Align == 1) pen_x += (layout->Columns - columns) * column;
  if (layout->Align == 2) pen_x += (layout->Columns * column - columns * column) / 2;
  // The layout's own X and Y are used, without any frame offset.
  int32_t top = layout->Y;
  if (!PenInside(unit, pen_x, top)) return;
  const TFont* previous = SelectedFont;
  // The selected font is swapped only after the early returns, and restored at the end.
  SelectedFont = &layout->Font;
  // Glyphs stand on the baseline of the line's cell, as the text windows' characters do.
  int32_t baseline = top + string_raster_->Metrics().Ascent;
  const auto& ramp = GrayRamp();
  TextColour colour = PaletteAt(ColourIndex);
  const uint8_t channel[3] = {colour.Blue, colour.Green, colour.Red};
  Rect drawn = kNothingDrawn;
  for (size_t i = 0; i < text.size() && text[i] != 0;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t code = c;
    size_t length = 1;
    if (IsCp932LeadByte(c)) {
      if (i + 1 >= text.size() || text[i + 1] == 0) break;  // cut-off character
      code = c * 256u + static_cast<unsigned char>(text[i + 1]);
      length = 2;
    }
    i += length;
    GrayGlyph& glyph = string_glyph_;
    // A glyph the platform cannot render, or one larger than the scratch bitmap, ends the string.
    if (!string_raster_->Render(code, glyph) ||
        static_cast<size_t>(glyph.Pitch) * glyph.Metrics.InkHeight > GlyphScratch.size())
      break;
    const GlyphMetrics& m = glyph.Metrics;
    if (m.InkWidth > 0 && m.InkHeight > 0) {
      int32_t x = pen_x + m.OriginX;
      int32_t y = baseline - m.OriginY;
      // A glyph starting outside the unit ends the string; later glyphs would lie further right.
      if (!PenInside(unit, x, y)) break;
      int32_t w = std::min(m.InkWidth, unit->Width - x);
      int32_t h = std::min(m.InkHeight, unit->Height - y);
      for (int32_t r = 0; r < h; ++r) {
        const uint8_t* src = glyph.Levels.data() + static_cast<size_t>(r) * glyph.Pitch;
        uint8_t* dst = PixelRow(unit, y + r) + static_cast<ptrdiff_t>(x) * bpp;
        for (int32_t k = 0; k < w; ++k, dst += bpp) {
          uint8_t v = src[k];
          // Levels 0 and 1 are skipped; others go through the gray ramp to a blend weight a.
          if (v <= 1) continue;
          uint8_t a = ramp[v];
          for (int ch = 0; ch < 3; ++ch)
            dst[ch] = static_cast<uint8_t>(BlendTable[a][channel[ch]] + BlendTable[255 - a][dst[ch]]);
          // A 4-byte target keeps the blend weight as its alpha, not 255.
          if (bpp == 4) dst[3] = a;
        }
      }
      Widen(drawn, x, y, x + w - 1, y + h - 1);
    }
    // The pen moves by the rasterizer's advance, not by the layout's cell width.
    pen_x += m.CellAdvance;
  }
  if (unit == Screen.get() && drawn.left <= drawn.right)
    unit->AddDirtyEdges(drawn.left, drawn.top, drawn.right, drawn.bottom);
  SelectedFont = previous;
}

}  // namespace tessel
