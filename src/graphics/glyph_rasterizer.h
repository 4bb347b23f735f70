// Glyph rasteriser: CP932 characters rendered by FreeType as 65-level gray bitmaps with text and
// glyph metrics, from faces that fontconfig finds for a face name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FT_FaceRec_;
struct FT_SizeRec_;

namespace tessel {

// A logical font: face name (CP932 bytes) and height. A negative height is a character height of
// -Height pixels (the em size); a positive one is the cell height (ascent + descent).
struct TFont {
  std::string Name;
  int32_t Height = -11;
  int32_t Quality = 0;  // drawing mode; 2 asks for smoothed small text (informational here)

  // The character height N in pixels: -Height for a negative height, else Height.
  int32_t CharHeight() const { return Height < 0 ? -Height : Height; }
  // Same face name (byte for byte) and height: glyphs of the two fonts are interchangeable.
  bool SameFace(const TFont& other) const { return Name == other.Name && Height == other.Height; }
};

// Text metrics of a font at its size, in pixels.
struct TextMetric {
  int32_t Height = 0;  // Ascent + Descent
  int32_t Ascent = 0;
  int32_t Descent = 0;
};

// Metrics of one glyph: the ink box (black box), the offset of its top-left corner from the pen
// on the baseline (x to the right, y upwards) and the advance of the pen.
struct GlyphMetrics {
  int32_t InkWidth = 0;
  int32_t InkHeight = 0;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  int32_t CellAdvance = 0;
  bool operator==(const GlyphMetrics&) const = default;
};

// A rendered glyph: InkHeight rows of Pitch bytes (InkWidth rounded up to a multiple of 4), top row
// first, each byte a coverage level 0 ... 64.
struct GrayGlyph {
  GlyphMetrics Metrics;
  int32_t Pitch = 0;
  std::vector<uint8_t> Levels;
};

// Unicode code point of a CP932 character (a single byte, or lead byte * 256 + trail byte);
// 0 when the code is not a CP932 character.
uint32_t Cp932ToUnicode(uint32_t code);

// The font file fontconfig resolves a face name (CP932) to: "ＭＳ ゴシック" is the installed
// gothic face (IPAGothic), "ＭＳ 明朝" the mincho face (IPAMincho); any other name is matched as it
// is and falls back to the gothic face when no installed family carries it. Empty when not even
// the gothic face is installed.
struct FontFile {
  std::string Path;
  int Index = 0;
  bool operator==(const FontFile&) const = default;
};
FontFile ResolveFontFile(std::string_view face_name);

// A face name's font file as a lookup found it, with what tells whether the file is still that one.
struct KnownFontFile {
  std::string FaceName;  // CP932 bytes
  FontFile File;
  std::string Family;      // FreeType's family name of the face in the file
  uint64_t Size = 0;       // bytes
  int64_t ModifiedNs = 0;  // modification time, nanoseconds since the epoch
  bool operator==(const KnownFontFile&) const = default;
};
// Takes `known` as the file of its face name, so that no fontconfig lookup is made for it, when the
// file still has that size and modification time, FreeType opens it and its family is the one
// given. False, with nothing changed, when any of that fails or the face name is resolved already.
bool AdoptKnownFontFile(const KnownFontFile& known);
// Every face name resolved so far to a file that is still there, described as AdoptKnownFontFile
// checks it, in the order of the names' bytes.
std::vector<KnownFontFile> ResolvedFontFiles();

// One font at one pixel size. Faces are opened once per process and shared; each rasteriser has
// its own size.
class GlyphRasterizer {
 public:
  explicit GlyphRasterizer(const TFont& font);
  ~GlyphRasterizer();
  GlyphRasterizer(const GlyphRasterizer&) = delete;
  GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

  // False when no face could be opened at this size; then nothing renders and the metrics are
  // those of an empty font of the requested character height.
  bool Valid() const { return size_ != nullptr; }
  const TextMetric& Metrics() const { return metrics_; }
  int32_t PixelSize() const { return ppem_; }

  // Renders a CP932 character into `out` (reusing its storage). False when the face has no glyph
  // for it or it is not a character; `out` is then unspecified.
  bool Render(uint32_t code, GrayGlyph& out);

 private:
  FT_FaceRec_* face_ = nullptr;  // shared by every rasteriser of the same file
  FT_SizeRec_* size_ = nullptr;  // owned
  int32_t ppem_ = 0;
  TextMetric metrics_;
};

}  // namespace tessel
