// TFontCash: the glyph cache of one font (least-recently-used glyph bitmaps with a halo border),
// and the ramps and the 16-colour palette of text drawing.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/pixel_memory.h"
#include "graphics/glyph_rasterizer.h"

namespace tessel {

// Cached glyph pixels: 0 empty, 1 halo (an empty pixel touching ink), 2 ... 63 ink coverage.
inline constexpr uint8_t kHaloLevel = 1;
inline constexpr uint8_t kMinInkLevel = 2;

// Entry 0 = 0; entry i (1 ... 63) = r when r > 3 else 0, r = floor((i / 64)^0.6 * 64 + 0.5);
// entry 64 = 63. Maps 65-level coverage to cached ink values.
const std::array<uint8_t, 65>& LevelRamp();
// Entry 0 = 0; entry i = floor((i / 64)^0.3 * 255 + 0.5): alpha of the uncached string path.
const std::array<uint8_t, 65>& GrayRamp();

struct TextColour {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const TextColour&) const = default;
};
// The fixed text palette; an index outside 0 ... 15 uses its low four bits.
TextColour PaletteColour(int32_t index);
// All 16 entries of the fixed palette.
std::array<TextColour, 16> DefaultTextPalette();

class TFontCash {
 public:
  // One entry of the cache; Prev is the next more recent entry, Next the next less recent (-1 at
  // the ends).
  struct Entry {
    int32_t Index = 0;
    int32_t Code = -1;  // character held, -1 when none
    uint8_t* Bitmap = nullptr;
    int32_t Prev = -1;
    int32_t Next = -1;
    GlyphMetrics Metrics;
  };

  static constexpr int32_t kDefaultCapacity = 100;
  static constexpr int32_t kIndexSize = 32768;
  static constexpr int32_t kSupersampleBelow = 24;  // cell heights below this render at double size

  TFontCash();
  ~TFontCash();
  TFontCash(const TFontCash&) = delete;
  TFontCash& operator=(const TFontCash&) = delete;

  // Empties the cache and takes `font`: cell size from its text metrics, the double-size face
  // when the cell is below 24 pixels.
  void SetFont(const TFont& font);
  // For n > 0: new capacity (at most kIndexSize), all entries emptied.
  void SetCapacity(int32_t n);
  // Empties the cache. Its Capacity zeroed slots and entries, linked in index order (entry 0 most
  // recent), are made when the first glyph is looked up, so that a cache no text uses costs nothing.
  void Rebuild();
  // Forgets every cached glyph, so that each is rendered again on next use.
  void ClearIndex();

  // The cached bitmap of `code` (rendered first when absent) and its metrics. The bitmap holds
  // Metrics.InkHeight rows of (InkWidth + 3) & ~3 bytes; empty metrics when the character cannot
  // be rendered. Null only for codes that have no index slot, or when memory for the cache is
  // exhausted (the metrics are then empty).
  const uint8_t* Glyph(uint32_t code, GlyphMetrics* metrics_out);
  // Renders one glyph bitmap into `bitmap` (`capacity` bytes; the glyph is cut to fit the cell
  // and the buffer). False, with nothing written, when the character cannot be rendered.
  bool Render(uint32_t code, GlyphMetrics* metrics_out, uint8_t* bitmap, size_t capacity);

  // Bytes of one slot: (CellH + 2) rows of (CellW + 5) & ~3 bytes.
  size_t SlotBytes() const;
  // Slot of a code in Index: the code itself up to 256, code - 0x8000 above; -1 when outside.
  static int32_t IndexSlot(uint32_t code);
  // Entry codes from the most recent to the least recent (for inspection); -1 for an empty entry.
  std::vector<int32_t> RecencyOrder() const;

  std::string FontName;
  int32_t CellW = 0;
  int32_t CellH = 0;
  int32_t Capacity = kDefaultCapacity;
  std::vector<Entry> Entries;  // empty until the first lookup
  PixelMemory Bitmaps;         // Capacity slots of SlotBytes(); none until the first lookup
  std::vector<int32_t> Index;  // entry per slot, -1 when empty; empty until the first lookup
  int32_t MostRecent = -1;
  int32_t LeastRecent = -1;
  TFont Font;
  TFont BigFont;
  int32_t Supersample = 0;  // 2 when BigFont is used
  int64_t RenderCount = 0;  // glyphs rendered from outlines so far

 private:
  // Makes the slots, entries and index; false when memory is exhausted.
  bool AllocateStorage();
  void MoveToFront(int32_t entry);
  bool RenderNormal(const GrayGlyph& glyph, GlyphMetrics* metrics_out, uint8_t* bitmap, size_t capacity);
  bool RenderSupersampled(const GrayGlyph& big, GlyphMetrics* metrics_out, uint8_t* bitmap, size_t capacity);

  std::unique_ptr<GlyphRasterizer> raster_;
  std::unique_ptr<GlyphRasterizer> big_raster_;
  GrayGlyph work_;
};

}  // namespace tessel
