// Glyph cache of one font: rendering into bordered 64-level bitmaps, recency list, ramps, palette.
//
// Sections: ramps and palette; cache set-up; lookup; rendering.
#include "graphics/font_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessel {

// ---- Ramps and palette ----

const std::array<uint8_t, 65>& LevelRamp() {
  // Built once on first use; for example i = 32 gives floor(0.5^0.6 * 64 + 0.5) = floor(42.72) =
  // 42.
  static const std::array<uint8_t, 65> ramp = [] {
    std::array<uint8_t, 65> r{};
    for (int i = 1; i <= 63; ++i) {
      int v = static_cast<int>(std::floor(std::pow(i / 64.0, 0.6) * 64.0 + 0.5));
      r[i] = static_cast<uint8_t>(v > 3 ? v : 0);
    }
    // The top entry is held to 63 rather than the 64 the formula would give, because cached ink
    // values stop at 63.
    r[64] = 63;
    return r;
  }();
  return ramp;
}

const std::array<uint8_t, 65>& GrayRamp() {
  static const std::array<uint8_t, 65> ramp = [] {
    std::array<uint8_t, 65> r{};
    // For example i = 32 gives floor(0.5^0.3 * 255 + 0.5) = floor(207.62) = 207; entry 0 stays 0,
    // so empty coverage gives no alpha.
    for (int i = 1; i <= 64; ++i) r[i] = static_cast<uint8_t>(std::floor(std::pow(i / 64.0, 0.3) * 255.0 + 0.5));
    return r;
  }();
  return ramp;
}

TextColour PaletteColour(int32_t index) {
  static constexpr TextColour kPalette[16] = {
      {1, 1, 1},       {0, 0, 255},     {255, 0, 0},  {255, 0, 255},   {0, 255, 0},   {0, 255, 255},
      {255, 255, 0},   {255, 255, 255}, {24, 24, 24}, {255, 255, 0},   {255, 255, 0}, {63, 63, 255},
      {160, 160, 160}, {255, 255, 175}, {40, 40, 40}, {255, 255, 255},
  };
  // Masking with 15 keeps any index inside the table: 17 picks entry 1, and -1 picks entry 15.
  return kPalette[index & 15];
}

std::array<TextColour, 16> DefaultTextPalette() {
  std::array<TextColour, 16> palette;
  for (int32_t i = 0; i < 16; ++i) palette[static_cast<size_t>(i)] = PaletteColour(i);
  return palette;
}

// ---- Cache set-up ----

TFontCash::TFontCash() { Rebuild(); }
TFontCash::~TFontCash() = default;

void TFontCash::SetFont(const TFont& font) {
  // The index is emptied before the face changes, so that no bitmap drawn with the old face is
  // served again.
  ClearIndex();
  Font = font;
  FontName = font.Name;
  raster_ = std::make_unique<GlyphRasterizer>(font);
  // The cell is square, both sides taken from the face's height.
  CellW = CellH = raster_->Metrics().Height;
  big_raster_.reset();
  BigFont = TFont{};
  Supersample = 0;
  // For small cells the glyph is drawn from a face of twice the height and each 2 x 2 block is
  // averaged back down to one pixel.
  if (CellH < kSupersampleBelow) {
    BigFont = font;
    BigFont.Height = font.Height * 2;
    big_raster_ = std::make_unique<GlyphRasterizer>(BigFont);
    Supersample = 2;
  }
  Rebuild();
}

void TFontCash::SetCapacity(int32_t n) {
  if (n <= 0) return;
  // Capacity cannot exceed the number of index slots; Rebuild then drops the old storage, so the
  // next lookup allocates at the new size.
  Capacity = std::min(n, kIndexSize);
  Rebuild();
}

size_t TFontCash::SlotBytes() const {
  size_t rows = static_cast<size_t>(std::max(CellH, 0)) + 2;
  // A one-pixel border on each side, rounded up to a multiple of 4: a 16 x 16 cell gives 18 rows
  // of (16 + 5) & ~3 = 20 bytes, 360 bytes a slot.
  size_t row_bytes = static_cast<size_t>((std::max(CellW, 0) + 5) & ~3);
  return rows * row_bytes;
}

void TFontCash::Rebuild() {
  // Swapping with empty vectors frees their memory, not just their contents; an empty Index is
  // what tells Glyph that storage must be made again.
  std::vector<Entry>().swap(Entries);
  std::vector<int32_t>().swap(Index);
  Bitmaps.reset();
  MostRecent = LeastRecent = -1;
}

bool TFontCash::AllocateStorage() {
  const size_t slot = SlotBytes();
  // Zero pages from the system: only the slots that glyphs are drawn into take memory.
  Bitmaps = AllocatePixels(slot * Capacity);
  if (!Bitmaps) return false;
  Entries.assign(Capacity, Entry{});
  // Entries are chained in index order, entry 0 the most recent, so the first misses take the last
  // entries first.
  for (int32_t i = 0; i < Capacity; ++i) {
    Entry& e = Entries[i];
    e.Index = i;
    e.Bitmap = Bitmaps.get() + slot * i;
    e.Prev = i - 1;
    e.Next = i + 1 < Capacity ? i + 1 : -1;
  }
  MostRecent = 0;
  LeastRecent = Capacity - 1;
  // Index is filled last: if the pixel allocation fails it stays empty, and the next lookup tries
  // again.
  Index.assign(kIndexSize, -1);
  return true;
}

void TFontCash::ClearIndex() {
  if (Index.empty()) return;  // nothing cached yet
  Index.assign(kIndexSize, -1);
  // Codes are reset too, so that a later eviction does not unmap an index slot for a glyph that is
  // no longer cached; the recency chain is kept.
  for (Entry& e : Entries) e.Code = -1;
}

int32_t TFontCash::IndexSlot(uint32_t code) {
  // Examples: 65 maps to 65, 300 to -1, 0x8000 + 300 to 300, and 0x10000 to -1 because 0x10000 -
  // 0x8000 is not below 32768.
  if (code <= 256) return static_cast<int32_t>(code);
  if (code < 0x8000 + 257 || code - 0x8000 >= static_cast<uint32_t>(kIndexSize)) return -1;
  return static_cast<int32_t>(code - 0x8000);
}

std::vector<int32_t> TFontCash::RecencyOrder() const {
  // Before storage exists, the result is the Capacity empty entries a fresh allocation would start
  // with.
  if (Entries.empty()) return std::vector<int32_t>(static_cast<size_t>(std::max(Capacity, 0)), -1);
  std::vector<int32_t> codes;
  // The walk stops after as many steps as there are entries, even if the links were to form a
  // loop.
  for (int32_t i = MostRecent; i >= 0 && codes.size() < Entries.size(); i = Entries[i].Next)
    codes.push_back(Entries[i].Code);
  return codes;
}

// ---- Lookup ----

void TFontCash::MoveToFront(int32_t entry) {
  // The most recent entry is already at the front; returning here also keeps the unlink below from
  // reading Prev of -1.
  if (entry == MostRecent) return;
  Entry& e = Entries[entry];
  // Unlink (it is not the most recent, so it has a Prev).
  Entries[e.Prev].Next = e.Next;
  if (e.Next >= 0)
    Entries[e.Next].Prev = e.Prev;
  else
    LeastRecent = e.Prev;
  e.Prev = -1;
  e.Next = MostRecent;
  Entries[MostRecent].Prev = entry;
  MostRecent = entry;
}

const uint8_t* TFontCash::Glyph(uint32_t code, GlyphMetrics* metrics_out) {
  GlyphMetrics empty;
  int32_t s = IndexSlot(code);
  if (s < 0 || Capacity <= 0 || (Index.empty() && !AllocateStorage())) {
    if (metrics_out) *metrics_out = empty;
    return nullptr;
  }
  int32_t hit = Index[s];
  // A hit needs the slot to point at an entry that still holds this very code.
  if (hit >= 0 && Entries[hit].Code == static_cast<int32_t>(code)) {
    MoveToFront(hit);
  } else {
    // On a miss the least recent entry is reused and moved to the front, and its old code's slot
    // is unmapped if it still points here.
    hit = LeastRecent;
    MoveToFront(hit);
    Entry& e = Entries[hit];
    if (e.Code >= 0) {
      int32_t old_slot = IndexSlot(static_cast<uint32_t>(e.Code));
      if (old_slot >= 0 && Index[old_slot] == hit) Index[old_slot] = -1;
    }
    if (!Render(code, &e.Metrics, e.Bitmap, SlotBytes())) {
      // The slot keeps no trace of the glyph it held before.
      e.Metrics = empty;
      std::memset(e.Bitmap, 0, SlotBytes());
    }
    // A failed render is cached as well, with empty metrics and a blank slot, so it is not tried
    // again until the index is cleared.
    e.Code = static_cast<int32_t>(code);
    Index[s] = hit;
  }
  if (metrics_out) *metrics_out = Entries[hit].Metrics;
  return Entries[hit].Bitmap;
}

// ---- Rendering ----

bool TFontCash::Render(uint32_t code, GlyphMetrics* metrics_out, uint8_t* bitmap, size_t capacity) {
  // When supersampling, outlines come from the double-height face; work_ is scratch space shared
  // by every render.
  GlyphRasterizer* raster = Supersample == 2 ? big_raster_.get() : raster_.get();
  if (raster == nullptr || bitmap == nullptr || !raster->Render(code, work_)) return false;
  // Counted once the outline is rasterized, before it is converted into a cached bitmap.
  ++RenderCount;
  GlyphMetrics metrics;
  bool ok = Supersample == 2 ? RenderSupersampled(work_, &metrics, bitmap, capacity)
                             : RenderNormal(work_, &metrics, bitmap, capacity);
  if (ok && metrics_out) *metrics_out = metrics;
  return ok;
}

bool TFontCash::RenderNormal(const GrayGlyph& glyph, GlyphMetrics* metrics_out, uint8_t* bitmap, size_t capacity) {
  const auto& ramp = LevelRamp();
  // The ink box is cut to the cell (and the buffer), so that a glyph always fits its slot.
  int32_t w = std::min(glyph.Metrics.InkWidth, std::max(CellW, 0));
  int32_t h = std::min(glyph.Metrics.InkHeight, std::max(CellH, 0));
  int32_t out_w = w + 2;
  // Rows hold two border columns, rounded up to a multiple of 4: a width of 10 gives out_w 12 and
  // (10 + 5) & ~3 = 12 bytes.
  int32_t row_bytes = (w + 5) & ~3;
  int32_t max_rows = static_cast<int32_t>(std::min<size_t>(capacity / row_bytes, INT32_MAX));
  if (max_rows < 2) return false;
  // Two rows are kept for the top and bottom border, so out_h * row_bytes never exceeds capacity.
  h = std::min(h, max_rows - 2);
  int32_t out_h = h + 2;
  std::memset(bitmap, 0, static_cast<size_t>(out_h) * row_bytes);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = glyph.Levels.data() + static_cast<size_t>(y) * glyph.Pitch;
    // Source pixel (x, y) lands at (x + 1, y + 1), leaving the border ring blank for the halo.
    uint8_t* dst = bitmap + static_cast<size_t>(y + 1) * row_bytes + 1;
    for (int32_t x = 0; x < w; ++x) dst[x] = ramp[src[x]];
  }
  // Halo: empty pixels with ink to the left, right, above or below.
  for (int32_t y = 0; y < out_h; ++y) {
    uint8_t* row = bitmap + static_cast<size_t>(y) * row_bytes;
    const uint8_t* above = y > 0 ? row - row_bytes : nullptr;
    const uint8_t* below = y + 1 < out_h ? row + row_bytes : nullptr;
    for (int32_t x = 0; x < out_w; ++x) {
      if (row[x] != 0) continue;
      // Neighbours must be at least kMinInkLevel, so halo pixels set earlier in this pass do not
      // spread further.
      bool touches = (x > 0 && row[x - 1] >= kMinInkLevel) || (x + 1 < out_w && row[x + 1] >= kMinInkLevel) ||
                     (above && above[x] >= kMinInkLevel) || (below && below[x] >= kMinInkLevel);
      if (touches) row[x] = kHaloLevel;
    }
  }
  *metrics_out = glyph.Metrics;
  // The reported size is the bordered size, which is also what fixes the row width the caller must
  // use.
  metrics_out->InkWidth = out_w;
  metrics_out->InkHeight = out_h;
  return true;
}

bool TFontCash::RenderSupersampled(const GrayGlyph& big, GlyphMetrics* metrics_out, uint8_t* bitmap, size_t capacity) {
  const auto& ramp = LevelRamp();
  int32_t cell = std::max(CellW, 0);
  // The output always spans the full cell width, because the big glyph is placed inside the cell
  // by its own origin.
  int32_t out_w = cell + 2;
  int32_t row_bytes = (cell + 5) & ~3;
  int32_t max_rows = static_cast<int32_t>(std::min<size_t>(capacity / row_bytes, INT32_MAX));
  if (max_rows < 2) return false;
  // Rows are halved from the big glyph and cut to the cell and the buffer.
  int32_t h = std::min({big.Metrics.InkHeight / 2, std::max(CellH, 0), max_rows - 2});
  int32_t out_h = h + 2;
  std::memset(bitmap, 0, static_cast<size_t>(out_h) * row_bytes);
  // The big glyph stands in a work area 2 * CellW wide at its origin x; each output pixel averages
  // a 2 x 2 block of it.
  auto level_at = [&](int32_t wx, int32_t wy) -> int32_t {
    int32_t gx = wx - big.Metrics.OriginX;
    if (gx < 0 || gx >= big.Metrics.InkWidth) return 0;
    // Columns outside the big glyph's ink read as empty.
    return big.Levels[static_cast<size_t>(wy) * big.Pitch + gx];
  };
  for (int32_t j = 0; j < h; ++j) {
    uint8_t* dst = bitmap + static_cast<size_t>(j + 1) * row_bytes + 1;
    for (int32_t i = 0; i < cell; ++i) {
      int32_t sum = level_at(2 * i, 2 * j) + level_at(2 * i + 1, 2 * j) + level_at(2 * i, 2 * j + 1) +
                    level_at(2 * i + 1, 2 * j + 1);
      // Four levels of at most 64 average to at most 64, within the ramp; for example 64, 64, 0, 0
      // gives 128 / 4 = 32, which maps to 42.
      dst[i] = std::min<uint8_t>(ramp[sum / 4], 63);
    }
  }
  // Halo to the right of and below ink.
  for (int32_t y = 0; y < out_h; ++y) {
    uint8_t* row = bitmap + static_cast<size_t>(y) * row_bytes;
    const uint8_t* above = y > 0 ? row - row_bytes : nullptr;
    for (int32_t x = 0; x < out_w; ++x) {
      if (row[x] != 0) continue;
      // Only the left neighbour and the pixel above are tested, so halos appear only to the right
      // of and below ink; the test above uses > kHaloLevel, which is ink.
      if ((x > 0 && row[x - 1] >= kMinInkLevel) || (above && above[x] > kHaloLevel)) row[x] = kHaloLevel;
    }
  }
  metrics_out->InkWidth = out_w;
  metrics_out->InkHeight = out_h;
  // The horizontal offset is already in the pixels, so OriginX is 0; the other measures are halved
  // to the cell's scale.
  metrics_out->OriginX = 0;
  metrics_out->OriginY = big.Metrics.OriginY / 2;
  metrics_out->CellAdvance = big.Metrics.CellAdvance / 2;
  return true;
}

}  // namespace tessel
