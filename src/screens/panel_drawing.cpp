/*
 * Drawing helpers for the screen panels, built on TDIBBox. Filled and bordered rectangles are
 * drawn as horizontal lines. Strings are drawn in any colour by briefly lending an entry of the
 * text palette. TextMeasure measures CP932 characters with a glyph rasterizer and caches each
 * character's advance by its code.
 */
#include "screens/panel_drawing.h"

#include "common/text.h"
#include "graphics/compositor.h"
#include "graphics/glyph_rasterizer.h"

namespace tessel {
namespace {

// HLine's colour word: blue in bits 0-7, red in 8-15, green in 16-23.
uint32_t LineColour(Colour c) {
  // For example, red 255, green 0 and blue 0 give 0x0000FF00.
  return static_cast<uint32_t>(c.blue) | static_cast<uint32_t>(c.red) << 8 | static_cast<uint32_t>(c.green) << 16;
}

// Moves each edge inward by `by`, for example {0, 0, 10, 10} by 2 gives {2, 2, 8, 8}.
Rect Shrunk(const Rect& r, int32_t by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

}  // namespace

void FillRect(TDIBBox& box, TDIBUnit* unit, const Rect& r, Colour colour) {
  // One HLine per row. A rectangle whose bottom is not below its top draws nothing.
  for (int32_t y = r.top; y < r.bottom; ++y) box.HLine(unit, r.left, y, r.right - r.left, LineColour(colour));
}

void FillBordered(TDIBBox& box, TDIBUnit* unit, const Rect& r, int32_t thickness, Colour border, Colour inside) {
  FillRect(box, unit, r, border);
  FillRect(box, unit, Shrunk(r, thickness), inside);
}

// The compositor draws strings in a colour of its text palette: one entry is lent for the string.
void DrawTextIn(TDIBBox& box, TDIBUnit* unit, tagTXTLAYOUT& layout, int32_t x, int32_t y, std::string_view text,
                Colour colour) {
  constexpr int32_t kLentEntry = 15;
  // The palette entry and the colour index are saved and restored afterwards, so the caller's text
  // colour state is the same after the call.
  const TextColour saved = box.TextPalette[kLentEntry];
  const int32_t saved_index = box.ColourIndex;
  box.TextPalette[kLentEntry] = {colour.red, colour.green, colour.blue};
  box.ColourIndex = kLentEntry;
  // The layout's position is overwritten on each call; callers pass the position each time.
  layout.X = x;
  layout.Y = y;
  box.DrawString(unit, &layout, text);
  box.TextPalette[kLentEntry] = saved;
  box.ColourIndex = saved_index;
}

TextMeasure::TextMeasure(const TFont& font) : rasterizer_(std::make_unique<GlyphRasterizer>(font)) {}

TextMeasure::~TextMeasure() = default;

const TextMetric& TextMeasure::Metrics() const { return rasterizer_->Metrics(); }

int32_t TextMeasure::Advance(std::string_view character) {
  const auto c = static_cast<unsigned char>(character[0]);
  // The code is lead byte * 256 + trail byte for a two-byte character, or the byte itself
  // otherwise; it is both the glyph code and the cache key.
  const uint32_t code = character.size() == 2 ? c * 256u + static_cast<unsigned char>(character[1]) : c;
  auto it = advances_.find(code);
  if (it != advances_.end()) return it->second;
  GrayGlyph glyph;
  const int32_t advance = rasterizer_->Render(code, glyph)
                              ? glyph.Metrics.CellAdvance
                              : rasterizer_->PixelSize() * static_cast<int32_t>(character.size()) / 2;
  advances_.emplace(code, advance);
  return advance;
}

int32_t TextMeasure::Width(std::string_view cp932) {
  int32_t width = 0;
  for (size_t at = 0; at < cp932.size();) {
    // Same split as in SplitCp932Characters: a lead byte with no trail byte counts as a one-byte
    // character.
    const size_t size = IsCp932LeadByte(static_cast<unsigned char>(cp932[at])) && at + 1 < cp932.size() ? 2 : 1;
    width += Advance(cp932.substr(at, size));
    at += size;
  }
  return width;
}

}  // namespace tessel
