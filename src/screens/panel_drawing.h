// Drawing of the screens' own panels (the name dialog, notices): filled and bordered rectangles and
// strings in any colour, through the compositor, and the width of a CP932 string in a face.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "common/rect.h"
#include "graphics/text_layout.h"

namespace tessel {

class GlyphRasterizer;
class TDIBBox;
class TDIBUnit;
struct TextMetric;

// The face of the panels' texts: a proportional Japanese gothic (the form's Western face has no
// Japanese characters here); the gothic face stands in when it is not installed.
inline constexpr std::string_view kPanelFaceName = "IPAPGothic";

struct Colour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

void FillRect(TDIBBox& box, TDIBUnit* unit, const Rect& r, Colour colour);
// A rectangle with a border of `thickness` pixels around a filled inside.
void FillBordered(TDIBBox& box, TDIBUnit* unit, const Rect& r, int32_t thickness, Colour border, Colour inside);
// The string with its top-left corner at (x, y) of `unit`, in `colour`, in the layout's font.
void DrawTextIn(TDIBBox& box, TDIBUnit* unit, tagTXTLAYOUT& layout, int32_t x, int32_t y, std::string_view text,
                Colour colour);

// Widths of CP932 characters in one face, each measured once.
class TextMeasure {
 public:
  explicit TextMeasure(const TFont& font);
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  // The advance of one character (1 or 2 bytes); a character the face lacks keeps the room its
  // bytes would take.
  int32_t Advance(std::string_view character);
  int32_t Width(std::string_view cp932);
  const TextMetric& Metrics() const;

 private:
  std::unique_ptr<GlyphRasterizer> rasterizer_;
  std::unordered_map<uint32_t, int32_t> advances_;
};

}  // namespace tessel
