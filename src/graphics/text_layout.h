// tagTXTLAYOUT: one text window of the compositor (font, grid, spacing, alignment, colours, frame
// picture and pen), and the table of the game's text windows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/rect.h"
#include "formats/dib_unit.h"
#include "graphics/font_cache.h"
#include "graphics/glyph_rasterizer.h"

namespace tessel {

class TArcLoad;
class TDIBBox;

struct tagTXTLAYOUT {
  tagTXTLAYOUT() = default;
  explicit tagTXTLAYOUT(std::string_view name) : Name(name) {}

  std::string Name;  // CP932, compared exactly
  TFont Font;        // Height is -size
  int32_t X = 0;     // text origin; relative to FrameX/FrameY when the window has a frame
  int32_t Y = 0;
  int32_t Rows = 0;     // lines
  int32_t Columns = 0;  // full-width characters per line
  int32_t LineGap = 0;  // extra pixels between lines (may be negative)
  int32_t CharGap = 0;  // extra pixels between characters (may be negative)
  int32_t CharsInLine = 0;
  int32_t Row = 0;
  int32_t WideCount = 0;  // two-byte characters in Text
  int32_t LineStartX = 0;
  int32_t PenX = 0;  // top-left corner of the next character cell
  int32_t PenY = 0;
  int32_t CellWidth = 0;  // text-metric height: the full-width advance and the cell height
  int32_t CellHeight = 0;
  int32_t Align = 0;       // 0 left; 1 start at column Columns - WideCount / 2; 2 centred
  int16_t Id = 0;          // index in the compositor's Layouts
  int16_t TextColour = 0;  // palette indices
  int16_t ShadowColour = 0;
  int16_t OutlineColour = 0;
  ::tessel::Rect Rect;        // area of the text, from ComputeLayoutRect; right and bottom exclusive
  TDIBUnit* Frame = nullptr;  // frame picture (a resident unit, not owned), or none
  int32_t FrameX = 0;         // frame position on the screen
  int32_t FrameY = 0;
  std::unique_ptr<TDIBUnit> OwnUnit;  // canvas of the layout; with it the frame offset is not applied
  std::string Text;                   // the text being shown (CP932)
  int32_t Descent = 0;                // text-metric descent of Font
  TDIBUnit* Target = nullptr;         // unit drawn into between BeginText and EndText, else none
  const TFont* SavedFont = nullptr;   // font that BeginText replaced
  TFontCash* Cache = nullptr;         // glyph cache used for this window (kept by the compositor)
  bool OwnsCache = false;             // the cache was made for this layout

  // Members of the message window; the text drawing only clears or frees them.
  std::string NameText;                // the name box text
  std::string SubText;                 // a second text of the message window
  std::unique_ptr<TDIBUnit> FaceUnit;  // face picture beside the text, owned
  TDIBUnit* NamePicture = nullptr;     // speaker name picture (a picture-set part, not owned)
  TDIBUnit* NamePicture2 = nullptr;    // second name picture (not owned)
  bool InUse = false;
  int32_t CharIndex = 0;
};

// One row of the table of the game's text windows.
struct TextWindowSpec {
  const char* Name;  // UTF-8; converted to CP932 when created
  int32_t Size;
  int32_t X, Y;
  int32_t Columns, Rows;
  int32_t CharGap, LineGap;
  int32_t Align;
  int16_t ShadowColour, OutlineColour;
  const char* FramePicture;  // file name, or null for none
  int32_t FrameX, FrameY;
  int32_t CacheCapacity;
};

// The nine text windows of the game in creation order. "ノベル" is the novel-style box: no frame,
// the page over the whole picture, so a saved novel-style passage comes back in it.
inline constexpr TextWindowSpec kTextWindows[] = {
    {"イベント", 20, 266, 46, 26, 3, 0, 6, 0, 14, 8, "MainWin.bmp", 0, 425, 1024},
    {"イベント名前", 20, 266, 443, 12, 1, 0, 6, 0, 14, 8, nullptr, 0, 0, 1024},
    {"選択パネル", 22, 40, 9, 20, 1, 0, 0, 2, 14, 8, "N_SEL.BMP", 0, 0, 1024},
    {"選択パネルF", 22, 40, 9, 20, 1, 0, 0, 2, 14, 8, "F_SEL.BMP", 0, 0, 1024},
    {"History", 24, 20, 30, 25, 20, 0, 1, 0, 0, 8, nullptr, 0, 0, 1024},
    {"設定", 20, 168, 170, 12, 1, 1, 3, 0, 14, 8, nullptr, 0, 0, 32},
    {"FileT", 22, 244, 15, 18, 2, 0, 2, 0, 14, 8, nullptr, 0, 0, 1024},
    {"FileM", 18, 234, 72, 26, 3, -1, 2, 0, 14, 8, nullptr, 0, 0, 1024},
    {"ノベル", 22, 60, 60, 30, 14, 0, 12, 0, 14, 8, nullptr, 0, 0, 1024},
};

// Creates the game's text windows in `box`, in table order, each with the face `font_name` (CP932)
// at its size: a frame picture is taken from the resident units, else loaded from "DATA\" + name in
// `main_archive` (may be null), else from the loose file "DATA\" + name (a window whose picture is
// found nowhere has no frame); each window is measured and given its glyph cache.
void CreateTextWindows(TDIBBox& box, std::string_view font_name, TArcLoad* main_archive);

}  // namespace tessel
