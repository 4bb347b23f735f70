// TDIBBox: the software compositor. Owns the screen back buffer and the registries of units, resident
// units, picture sets and animation files; clips every drawing operation and records the changed area
// of the screen for presentation.
//
// Sections: lifetime and presentation; unit registries; drawing and transitions; pen and shapes;
// state; text windows and glyph caches (compositor_text.cpp); animation drawing (compositor_anim.cpp).
//
// A null unit argument stands for the screen wherever an operation's comment says "defaults";
// an operation whose destination and source are the same unit (after defaulting) does nothing unless
// its comment says otherwise. The extra units of the blend, wipe and composite operations (`other`,
// `mask`, `out`) are read or written at the destination's coordinates and must cover the clipped
// destination area; when they do not, the operation does nothing.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/random.h"
#include "common/rect.h"
#include "formats/dib_unit.h"
#include "graphics/font_cache.h"
#include "graphics/pixel_ops.h"
#include "graphics/presented_copy.h"
#include "graphics/text_layout.h"
#include "platform/file_io.h"

namespace tessel {

class TMBF;
class TBal;
class MoviePlayer;
struct SOANM;
namespace platform {
class Presenter;
}

// Instruction sets the compositor's row kernels may use; every level gives the same bytes as Scalar.
enum class SimdLevel { Scalar = 0, Sse2 = 1, Ssse3 = 2, Avx2 = 3 };
// The best level this processor supports.
SimdLevel DetectSimdLevel();

// `name` with its single-byte ASCII letters upper-cased (the key of resident units); the second byte
// of a two-byte CP932 character is left alone.
std::string UpperCaseName(std::string_view name);
// The part of a CP932 path after its last "\" or "/".
std::string FileNamePart(std::string_view path);

// Pen styles understood by RoundRect: 0 draws the outline solid, 5 draws no outline.
inline constexpr int32_t kPenSolid = 0;
inline constexpr int32_t kPenNull = 5;

// The pen of RoundRect: style, width in pixels, colour as 0x00BBGGRR.
struct PenState {
  int32_t Style = kPenSolid;
  int32_t Width = 1;
  uint32_t Colour = 0;
};

// The brush of RoundRect; only the hollow brush exists (outlines are never filled).
struct BrushState {
  bool Hollow = true;
};

// An owned registry entry whose type may be incomplete here: the deleter is supplied by the code that
// creates the entry (where the type is complete).
template <class T>
using RegistryPtr = std::unique_ptr<T, void (*)(T*)>;

class TDIBBox {
 public:
  // Builds the blend table; no screen yet (CreateScreen). Tests may construct their own instances.
  TDIBBox();
  // Frees pen and brush, resident units, the screen, the units, then the text and animation state and
  // the picture sets.
  ~TDIBBox();
  TDIBBox(const TDIBBox&) = delete;
  TDIBBox& operator=(const TDIBBox&) = delete;

  // ---- Lifetime and presentation ----

  // Sets ScreenWidth/ScreenHeight and creates Screen as a blank 24-bit GDI-surface unit (replacing any
  // earlier screen).
  void CreateScreen(int32_t width, int32_t height);
  // UseMmx = enable and the processor has the vector unit of the constant cross-fade.
  void SetMmx(bool enable);
  // Presents the screen's dirty rectangle at the same position and empties it. Once the whole screen
  // has been presented (PresentAll), only the part of the rectangle holding pixels that changed since
  // they were last presented is presented, and nothing when none did.
  void PresentDirty(platform::Presenter& presenter);
  // Presents ScreenWidth x ScreenHeight of `unit` (null: the screen) from its top-left corner at 0, 0.
  void PresentAll(platform::Presenter& presenter, const TDIBUnit* unit = nullptr);

  // ---- Unit registries ----

  // Blank 24-bit unit named `name`, kept in Units.
  TDIBUnit* NewUnit(int32_t width, int32_t height, std::string_view name);
  // The same as a GDI surface.
  TDIBUnit* NewGdiUnit(int32_t width, int32_t height, std::string_view name);
  // Decodes a "BM" or "BC" picture at the handle's position (the handle stays open), kept in Units.
  // The unit is returned even when nothing could be decoded; callers check HasImage.
  TDIBUnit* LoadUnit(platform::FileHandle handle, std::string_view name);
  // The same with the entry's size, so that JPEG pictures decode too.
  TDIBUnit* LoadUnitSized(platform::FileHandle handle, uint32_t size, std::string_view name);
  // Destroys `unit` when it is in Units; otherwise nothing.
  void DeleteUnit(TDIBUnit* unit);

  // Decodes the picture and closes the handle; position 0, 0; named `name` upper-cased; kept in
  // ResidentUnits.
  TDIBUnit* LoadResident(platform::FileHandle handle, std::string_view name);
  // Opens a loose file (its name's case is ignored when the exact path does not exist; "\" separates
  // folders as "/" does), decodes it, position 0, 0, named by its upper-cased file name. None when
  // the file cannot be opened.
  TDIBUnit* LoadResidentFile(std::string_view path);
  // First resident unit whose name equals `name` upper-cased; none when absent.
  TDIBUnit* FindResident(std::string_view name);
  void FreeResidents();

  // Reads a picture set from the handle (which it closes), remembering `archive_path` for parts
  // decoded later; named by the file-name part of `name`; kept in PictureSets. `size` is the bytes
  // the set may occupy from the handle's position (an archive entry's EntrySize; 0: to the end of
  // the file); nothing past them is read.
  TMBF* LoadPictureSet(std::string_view archive_path, platform::FileHandle handle, uint32_t size,
                       std::string_view name);
  // First set whose name equals `name` exactly (case matters).
  TMBF* FindPictureSet(std::string_view name);
  // Destroys `set` when it is in PictureSets.
  void FreePictureSet(TMBF* set);

  // Animation files; defined with the animation drawing in compositor_anim.cpp.
  // Reads an animation file from the handle (which is closed), names it, keeps it in Balloons.
  // `size` bounds the reads as for LoadPictureSet.
  TBal* LoadBalloon(platform::FileHandle handle, uint32_t size, std::string_view name);
  // First animation file whose name equals `name` exactly.
  TBal* FindBalloon(std::string_view name);

  // ---- Drawing and transitions ----

  // Places src with its top-left corner at (x, y) in dst: per-pixel alpha blending when src has
  // alpha, otherwise an opaque copy converting pixel sizes. Defaults: dst, src. Marks.
  void Draw(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y);
  // Draw of a picture saved from dst earlier (opaque, same pixel size) that writes and marks only the
  // pixels of each row that differ from what dst holds: the same pixels as Draw, a smaller dirty
  // rectangle when most of the picture is still there. With `within` (dst coordinates, right and
  // bottom exclusive), only that part is looked at: the caller knows nothing changed elsewhere.
  // Other units are drawn by Draw.
  void DrawChanged(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y, const Rect* within = nullptr);
  // Copies all pixel bytes when dst and src have the same width, height and bit count. Defaults: src.
  void CopyAll(TDIBUnit* dst, TDIBUnit* src);
  // Copies a width x height rectangle, converting pixel sizes. Defaults: dst, src. Marks.
  void CopyRect(TDIBUnit* dst, int32_t dst_x, int32_t dst_y, TDIBUnit* src, int32_t src_x, int32_t src_y, int32_t width,
                int32_t height);
  // Fills the whole of `target` from the area of `from` whose top-left corner is (x, y), clipped.
  // Defaults: target, from.
  void Grab(TDIBUnit* target, TDIBUnit* from, int32_t x, int32_t y);
  // Places src at (x, y) in dst with every channel halved. Defaults: dst, src. Marks.
  void Darken(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y);
  // dst = src halved inside the rectangle with inclusive corners, in coordinates shared by the two
  // units (which have the same size). Defaults: dst, src. Marks.
  void DarkenRect(TDIBUnit* dst, TDIBUnit* src, int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Cross-fade inside the area of src placed at (x, y): dst = src x level + other x (255 - level),
  // `other` read at the destination position. Mode 1 or 2 blends a checkerboard half of the pixels.
  // Defaults: dst. Marks.
  void Blend(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* other, int32_t x, int32_t y, int32_t level, int32_t mode);
  // Rule transition with src at (0, 0): src where the 8-bit mask value is below `threshold` (unsigned
  // comparison), elsewhere `other`. Defaults: dst. Marks.
  void WipeBelow(TDIBUnit* dst, TDIBUnit* src, int32_t threshold, TDIBUnit* mask, TDIBUnit* other);
  // The same with src where the mask value is above `threshold`.
  void WipeAbove(TDIBUnit* dst, TDIBUnit* src, int32_t threshold, TDIBUnit* mask, TDIBUnit* other);
  // Soft rule transition: c = mask + offset clamped to 0..255; dst = table[c][src] +
  // table[255 - c][other]. Defaults: dst. Marks.
  void SoftWipe(TDIBUnit* dst, TDIBUnit* src, int32_t offset, TDIBUnit* mask, TDIBUnit* other);
  // Writes into `out` the 32-bit sprite laid at (x, y) over `under`, leaving `under` unchanged.
  // Defaults: out, under, sprite. Marks when `out` is the screen.
  void Composite(TDIBUnit* out, TDIBUnit* under, int32_t x, int32_t y, TDIBUnit* sprite);
  // Inside the area of `mask` placed at (x, y), copies src into dst (same size, same position) where
  // the mask's alpha is not 0; a mask without file alpha copies the whole area. Defaults: all three.
  void MaskedCopy(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y, TDIBUnit* mask);
  // Copies src into dst (same size, same position) over the area of `shape` placed at (x, y).
  // Defaults: all three.
  void ShapeCopy(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y, TDIBUnit* shape);
  // Block mosaic of src into dst (same size and bit count; nothing for blockSize <= 1). Defaults: both.
  void Mosaic(TDIBUnit* dst, TDIBUnit* src, int32_t block_size);
  // Row `row` of dst = row `row` of src rotated left by `offset` pixels. Defaults: both.
  void ShiftRow(TDIBUnit* dst, TDIBUnit* src, int32_t offset, int32_t row);
  // Every blue, green and red byte c becomes 255 - c. Defaults: unit. Does not mark.
  void Invert(TDIBUnit* unit);
  // Every pixel set to the colour (4-byte units get alpha 0). Defaults: unit. Does not mark.
  void Fill(TDIBUnit* unit, uint8_t red, uint8_t green, uint8_t blue);
  // `count` pixels from (x, y) to the right: bytes colour bits 0-7, 16-23, 8-15. Nothing when (x, y)
  // lies outside dst; the run is cut at the row's end. Defaults: dst, and marks only then.
  void HLine(TDIBUnit* dst, int32_t x, int32_t y, int32_t count, uint32_t colour);
  // Alpha-blends the 32-bit unit at (x, y) onto the screen, restricted to CellRect. Does not mark.
  void DrawInCellRect(TDIBUnit* unit, int32_t x, int32_t y);

  // ---- Pen and shapes ----

  // Replaces the pen (style kPenSolid or kPenNull, width in pixels, colour 0x00BBGGRR).
  void SetPen(int32_t style, int32_t width, uint32_t colour);
  // Replaces the brush by a hollow brush.
  void SetHollowBrush();
  // Outline of a rounded rectangle (right and bottom exclusive, corners ellipseWidth x ellipseHeight)
  // drawn with the pen, centred on the outline, into the screen; marks the rectangle grown by 2 on
  // every side. Nothing without screen, pen or brush.
  void RoundRect(const Rect& rect, int32_t ellipse_width, int32_t ellipse_height);

  // ---- State ----

  int32_t ScreenWidth = 0;
  int32_t ScreenHeight = 0;
  std::vector<std::unique_ptr<TDIBUnit>> Units;          // the scenario's units, owned
  std::vector<std::unique_ptr<TDIBUnit>> ResidentUnits;  // system pictures, found by upper-cased name
  std::vector<RegistryPtr<TMBF>> PictureSets;            // loaded picture sets, owned
  std::vector<RegistryPtr<TBal>> Balloons;               // loaded animation files, owned
  std::unique_ptr<TDIBUnit> Screen;                      // the 24-bit back buffer
  TDIBUnit* AnimBackground = nullptr;                    // where running animations restore from; not owned
  bool UseMmx = false;                                   // constant cross-fades use BlendConstantMmx arithmetic
  MoviePlayer* Movie = nullptr;  // its playing is the external activity the scenario waits on; not owned
  // Entry [a][x] = (a * x + 127) / 255.
  alignas(64) uint8_t BlendTable[256][256];
  Rect CellRect;  // inclusive; area of the last 32-bit animation cell drawn
  std::optional<PenState> Pen;
  std::optional<BrushState> Brush;
  // Row kernels used by the drawing operations; DetectSimdLevel() by default. Every level gives the
  // same bytes; tests lower it to compare with the scalar reference.
  SimdLevel Simd = SimdLevel::Scalar;

  // ---- Text windows and glyph caches (compositor_text.cpp) ----

  // Layouts: NewLayout adds a zeroed layout (empty name, default font, Id = its index) and measures
  // it. LayoutAt is none outside the range; FindLayout compares names exactly.
  tagTXTLAYOUT* NewLayout();
  int32_t LayoutCount() const { return static_cast<int32_t>(Layouts.size()); }
  tagTXTLAYOUT* LayoutAt(int32_t index);
  tagTXTLAYOUT* FindLayout(std::string_view name);
  // CurrentLayout = the first layout (index 0), else `fallback` (null: DefaultLayout) with index -1.
  void SelectDefaultLayout(tagTXTLAYOUT* fallback);
  // Reads the font's text metrics into Descent/CellWidth/CellHeight and computes Rect.
  void ComputeLayoutRect(tagTXTLAYOUT* layout);

  // Glyph caches. SetupMainCache replaces MainCache by a cache of MainFont; layouts with MainFont's
  // face and height then use it (layouts left on the old main cache keep it as their own).
  void SetupMainCache(int32_t capacity);
  // The layout uses MainCache when the fonts match, else the cache of another layout with the same
  // font, else a new cache of its own with `capacity` entries.
  void AttachCache(tagTXTLAYOUT* layout, int32_t capacity);
  // New face for the layout; its cache (and so every layout sharing it) is emptied and re-made.
  void SetLayoutFont(tagTXTLAYOUT* layout, std::string_view face_name);
  // Every glyph of MainCache is rendered again on next use.
  void FlushMainCache();

  // Text drawing. StartText prepares `text` on row `row` (clamped) at the layout's alignment.
  void StartText(tagTXTLAYOUT* layout, int32_t row, std::string_view text);
  // Moves the pen by (dx, dy) and records the target (null: the screen); false, and nothing may be
  // drawn, when the pen lies outside it.
  bool BeginText(TDIBUnit* target, tagTXTLAYOUT* layout, int32_t dx, int32_t dy);
  // Draws one character (single byte, or lead * 256 + trail) at the pen with shadow or outline as
  // switched, advances the pen and returns the advance; 0 without a BeginText.
  int32_t DrawChar(tagTXTLAYOUT* layout, uint32_t code);
  void EndText(tagTXTLAYOUT* layout);
  // Next row: CharsInLine 0, PenX = LineStartX, PenY += LineGap + font size.
  void NewLine(tagTXTLAYOUT* layout);
  // Draws the layout's Text on one line, passing over "/c", "/p", "[L", "]" and ruby groups; a "<"
  // that does not start a ruby group ends the text.
  void DrawText(TDIBUnit* target, tagTXTLAYOUT* layout);
  // One line straight from glyph outlines (no cache, shadow or markup) in ColourIndex, at the
  // layout's X/Y and alignment. Defaults: target.
  void DrawString(TDIBUnit* target, tagTXTLAYOUT* layout, std::string_view text);
  // Ruby above the pen: the text windows carry no ruby glyph sheet; draws nothing, returns -1.
  int32_t DrawRuby(tagTXTLAYOUT* layout, std::string_view text, int32_t count, bool enabled);
  // Screen x of a column and y of a row of the layout's grid.
  int32_t ColumnX(const tagTXTLAYOUT* layout, int32_t column) const;
  int32_t RowY(const tagTXTLAYOUT* layout, int32_t row) const;

  TFont MainFont;                                        // the main text font (height -28 in the game)
  std::unique_ptr<TFontCash> MainCache;                  // cache of MainFont
  std::vector<std::unique_ptr<tagTXTLAYOUT>> Layouts;    // all text windows
  std::vector<std::unique_ptr<TFontCash>> LayoutCaches;  // caches made for layouts (shared by font)
  tagTXTLAYOUT DefaultLayout{"Default"};
  tagTXTLAYOUT* CurrentLayout = &DefaultLayout;
  int32_t CurrentLayoutIndex = -1;
  std::vector<uint8_t> GlyphScratch = std::vector<uint8_t>(4096);  // glyphs drawn without a cache entry
  // The text palette; starts as the fixed palette, a restored game brings its own.
  std::array<TextColour, 16> TextPalette = DefaultTextPalette();
  TextColour PaletteAt(int32_t index) const { return TextPalette[static_cast<size_t>(index & 15)]; }
  int32_t ColourIndex = 15;             // colour of the next glyph blit and of DrawString
  int32_t OutlineIndex = 0;             // colour of halo pixels in outline mode
  bool Shadow = true;                   // four-way shadow under every glyph
  bool Outline = false;                 // halo pixels in the outline colour
  bool AntiAlias = false;               // set at start-up; text is always drawn through the glyph caches
  const TFont* SelectedFont = nullptr;  // font of the text being drawn (BeginText/EndText)

 private:
  // Frees the layout caches no layout uses any more.
  void ReleaseUnusedCaches();
  // Draws one cached glyph bitmap with its top-left corner at (x, y); adds what it drew to `drawn`.
  void BlitGlyph(TDIBUnit* target, const uint8_t* bitmap, const GlyphMetrics& metrics, int32_t x, int32_t y,
                 bool outline, Rect& drawn);
  std::unique_ptr<GlyphRasterizer> string_raster_;  // DrawString's font, kept while it stays the same
  TFont string_font_;
  GrayGlyph string_glyph_;
  // The glyph with the four shadow copies and the glyph itself blended in one pass (all five
  // corners inside the target).
  void BlitGlyphWithShadow(TDIBUnit* target, const uint8_t* bitmap, const GlyphMetrics& metrics, int32_t x, int32_t y,
                           int32_t shadow_index, Rect& drawn);
  // For one colour channel value c: entry [v * 256 + x] = the channel x after blending ink value v
  // in c (x itself for v = 0 and 1). Built on first use.
  const uint8_t* InkTable(uint8_t channel_value);
  std::vector<std::unique_ptr<uint8_t[]>> ink_tables_;
  std::vector<uint8_t> padded_glyph_;
  std::vector<uint8_t> blit_scratch_;
  // The screen as the window shows it, to present only what changed.
  PresentedCopy presented_;

 public:
  // ---- Animation drawing (compositor_anim.cpp) ----

  // A null unit means the screen, which is marked where drawn. Cells and patterns out of range, and
  // files or units that are none, draw nothing.
  // One cell with its top-left corner at (x + cell x offset, y + cell y offset); nothing when that
  // corner lies outside the unit; cut at the right and bottom edges. 32-bit cells set CellRect.
  void DrawCell(TDIBUnit* unit, TBal* bal, int32_t x, int32_t y, int32_t cell);
  // Copies `from` (read at the same position) into unit over the area DrawCell would paint.
  void RestoreCell(TDIBUnit* unit, TDIBUnit* from, int32_t x, int32_t y, int32_t cell, TBal* bal);
  // Every item of the pattern, last to first, at (x + dx, y + dy).
  void DrawPattern(TDIBUnit* unit, TBal* bal, int32_t x, int32_t y, int32_t pattern);
  // The same by name; draws only into a GDI-surface unit (the screen).
  void DrawPatternByName(TDIBUnit* unit, TBal* bal, int32_t x, int32_t y, std::string_view name);
  // RestoreCell for every item of the named pattern.
  void ErasePatternByName(TDIBUnit* unit, TDIBUnit* from, int32_t x, int32_t y, std::string_view name, TBal* bal);
  // Hit tests against the cells' rectangles (transparency ignored).
  bool HitCell(TBal* bal, int32_t cell, int32_t px, int32_t py, int32_t ox, int32_t oy);
  bool HitPattern(TBal* bal, int32_t pattern, int32_t px, int32_t py, int32_t ox, int32_t oy);
  // The first item of the pattern whose cell contains the point, or -1.
  int32_t FindItemAt(TBal* bal, int32_t pattern, int32_t px, int32_t py);
  // The point lies in the picture the instance shows; false when nothing is shown or it is stopped.
  bool HitAnimation(SOANM* anim, int32_t px, int32_t py);
  // Advances a running instance by one frame, drawing into the screen; false when stopped or held.
  bool StepAnimation(SOANM* anim);
  // Restores from AnimBackground the pixels under the instance's shown picture and forgets it.
  void EraseAnimation(SOANM* anim);
  // EraseAnimation, then the instance starts again from its first command.
  void ResetAnimation(SOANM* anim);
  // The engine's random generator: the random waits of sequences and the frame driver's draw per
  // frame. Seeded by the owner (Random.Seed) so that a run repeats.
  EngineRandom Random;
  // Replaces Random for the random waits when set (tests).
  uint32_t (*AnimRandom)() = nullptr;

 private:
  // Result of placing a w x h area at (x, y) in a unit: the visible part, in both units' coordinates.
  struct Placement {
    int32_t srcX = 0, srcY = 0;  // top-left of the visible part in the placed unit
    int32_t dstX = 0, dstY = 0;  // top-left in the destination
    int32_t width = 0, height = 0;
  };
  TDIBUnit* OrScreen(TDIBUnit* unit) const { return unit ? unit : Screen.get(); }
  // The shared clipping: records ClipSrc/ClipPos in src and ClipDst in dst and, with `mark`, marks
  // the screen when dst is the screen. Empty when nothing is visible.
  std::optional<Placement> ClipPlace(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y, bool mark = true);
  void MarkScreen(TDIBUnit* dst, int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The operations that write without marking still count the screen as touched (all of it).
  void TouchScreen(const TDIBUnit* dst);
  void RuleWipe(TDIBUnit* dst, TDIBUnit* src, int32_t threshold, TDIBUnit* mask, TDIBUnit* other, bool below);
};

}  // namespace tessel
