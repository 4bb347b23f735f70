// FreeType glyph rendering with fontconfig face lookup; CP932 characters go through a Unicode
// table filled with iconv one lead byte at a time.
//
// Sections: CP932 table; face lookup and the shared face registry (with the faces known from an
// earlier run); GlyphRasterizer.
#include "graphics/glyph_rasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <iconv.h>
#include <sys/stat.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "common/text.h"

namespace tessel {
namespace {

// ---- CP932 table ----

// Unicode of every code 0 ... 0xFFFF (single bytes in row 0, lead * 256 + trail in the lead byte's
// row), 0 where none. A row is converted with iconv the first time one of its codes is asked for:
// a page of text needs a few rows, and the whole table took 8,000 conversions at the first glyph.
class Cp932Rows {
 public:
  uint16_t Get(uint32_t code) {
    const uint32_t row = code >> 8;
    std::call_once(converted_[row], [this, row] { Convert(row); });
    return table_[row][code & 0xFF];
  }

 private:
  void Convert(uint32_t row) {
    const bool single = row == 0;
    if (!single && !IsCp932LeadByte(static_cast<unsigned char>(row))) return;  // no characters
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (uint32_t c = single ? 1 : 0x40; c <= (single ? 0xFF : 0xFC); ++c) {
      if (single ? IsCp932LeadByte(static_cast<unsigned char>(c)) : c == 0x7F) continue;
      const char bytes[2] = {static_cast<char>(single ? c : row), static_cast<char>(c)};
      table_[row][c] = ConvertOne(cd, single ? bytes + 1 : bytes, single ? 1 : 2);
    }
    iconv_close(cd);
  }

  static uint16_t ConvertOne(iconv_t cd, const char* in, size_t len) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t src_left = len;
    uint8_t out[16] = {};
    char* dst = reinterpret_cast<char*>(out);
    size_t dst_left = sizeof(out);
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) || src_left != 0 ||
        sizeof(out) - dst_left != 4)
      return 0;
    uint32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
    return cp <= 0xFFFF ? static_cast<uint16_t>(cp) : 0;
  }

  uint16_t table_[256][256] = {};  // zero pages until a row is converted
  std::once_flag converted_[256];
};

// ---- Face lookup and the shared face registry ----

std::string FamilyOf(FcPattern* pattern, int n) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, n, &family) != FcResultMatch || family == nullptr) return {};
  return reinterpret_cast<const char*>(family);
}

// Loads fontconfig's configuration once; it is released at exit (fontconfig keeps parts of it where
// a leak checker cannot see them).
bool FontconfigReady() {
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit([] { FcFini(); });
    return true;
  }();
  return ready;
}

// Asks fontconfig for a family (UTF-8). With `exact`, only a font one of whose family names is the
// requested one (ignoring ASCII case) is accepted.
FontFile MatchFamily(const std::string& family, bool exact) {
  FontFile result;
  if (!FontconfigReady()) return result;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return result;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult match_result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &match_result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return result;
  bool accepted = !exact;
  for (int n = 0; !accepted; ++n) {
    std::string name = FamilyOf(match, n);
    if (name.empty()) break;
    accepted = EqualsIgnoreAsciiCase(name, family);
  }
  FcChar8* file = nullptr;
  int index = 0;
  if (accepted && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
    result.Path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) result.Index = index;
  }
  FcPatternDestroy(match);
  return result;
}

// Every face opened by this process, by file; faces live as long as the process (the compositor
// that uses them is itself a process-wide object destroyed late).
class FaceRegistry {
 public:
  static FaceRegistry& Get() {
    static FaceRegistry* registry = new FaceRegistry;  // never destroyed, see above
    return *registry;
  }

  FT_Face Open(const FontFile& file) {
    if (file.Path.empty() || library_ == nullptr) return nullptr;
    auto key = std::make_pair(file.Path, file.Index);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.Path.c_str(), file.Index, &face) != 0) face = nullptr;
    if (face != nullptr && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
      FT_Done_Face(face);
      face = nullptr;
    }
    if (face != nullptr && !FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      face = nullptr;
    }
    faces_[key] = face;  // failures are remembered too
    return face;
  }

  bool Adopt(const KnownFontFile& known) {
    if (names_.count(known.FaceName) != 0 || known.File.Path.empty()) return false;
    const std::optional<KnownFontFile> now = Describe(known.FaceName, known.File);
    if (!now || *now != known) return false;
    names_[known.FaceName] = known.File;
    return true;
  }

  std::vector<KnownFontFile> Resolved() {
    std::vector<KnownFontFile> files;
    for (const auto& [name, file] : names_) {
      if (auto known = Describe(name, file)) files.push_back(std::move(*known));
    }
    return files;
  }

  const FontFile& Resolve(std::string_view face_name) {
    std::string key(face_name);
    auto it = names_.find(key);
    if (it != names_.end()) return it->second;
    static const std::string gothic = Utf8ToCp932("ＭＳ ゴシック").value_or("");
    static const std::string mincho = Utf8ToCp932("ＭＳ 明朝").value_or("");
    FontFile file;
    if (key == mincho) file = MatchFamily("IPAMincho", true);
    if (file.Path.empty() && key != gothic && key != mincho && !key.empty()) {
      if (auto utf8 = Cp932ToUtf8(key)) file = MatchFamily(*utf8, true);
    }
    if (file.Path.empty()) file = MatchFamily("IPAGothic", true);
    return names_[key] = file;
  }

 private:
  FaceRegistry() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }

  // The file as it is now: size, modification time and the family of its face; none when it cannot
  // be read or opened as a face.
  std::optional<KnownFontFile> Describe(const std::string& face_name, const FontFile& file) {
    struct stat st;
    if (file.Path.empty() || ::stat(file.Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FT_Face face = Open(file);
    if (face == nullptr || face->family_name == nullptr) return std::nullopt;
    KnownFontFile known;
    known.FaceName = face_name;
    known.File = file;
    known.Family = face->family_name;
    known.Size = static_cast<uint64_t>(st.st_size);
    known.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return known;
  }

  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces_;
  std::map<std::string, FontFile> names_;
};

// Rounded a * b / c for non-negative values.
int32_t ScaleRounded(int64_t a, int64_t b, int64_t c) { return c > 0 ? static_cast<int32_t>((a * b + c / 2) / c) : 0; }

constexpr int32_t kMaxPixelSize = 1024;

}  // namespace

uint32_t Cp932ToUnicode(uint32_t code) {
  if (code > 0xFFFF) return 0;
  static Cp932Rows rows;  // constant-initialised: no set-up cost before the first use
  return rows.Get(code);
}

FontFile ResolveFontFile(std::string_view face_name) { return FaceRegistry::Get().Resolve(face_name); }

bool AdoptKnownFontFile(const KnownFontFile& known) { return FaceRegistry::Get().Adopt(known); }

std::vector<KnownFontFile> ResolvedFontFiles() { return FaceRegistry::Get().Resolved(); }

// ---- GlyphRasterizer ----

GlyphRasterizer::GlyphRasterizer(const TFont& font) {
  int32_t requested = font.CharHeight();
  metrics_ = {requested, requested, 0};
  if (requested <= 0 || requested > kMaxPixelSize) return;
  FT_Face face = FaceRegistry::Get().Open(ResolveFontFile(font.Name));
  if (face == nullptr) return;

  // The horizontal-header ascender and descender: for the Japanese faces they add up to one em,
  // so a full-width character's cell is as high as it is wide.
  int32_t units = face->units_per_EM;
  int32_t ascent_units = face->ascender;
  int32_t descent_units = -face->descender;
  if (units <= 0 || ascent_units + descent_units <= 0) return;
  // A positive height is the cell height: the em size is scaled down from it.
  int32_t ppem = font.Height < 0 ? requested : ScaleRounded(requested, units, ascent_units + descent_units);
  if (ppem <= 0) return;

  FT_Size size = nullptr;
  if (FT_New_Size(face, &size) != 0) return;
  if (FT_Activate_Size(size) != 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) {
    FT_Done_Size(size);
    return;
  }
  face_ = face;
  size_ = size;
  ppem_ = ppem;
  metrics_.Ascent = ScaleRounded(ascent_units > 0 ? ascent_units : 0, ppem, units);
  metrics_.Descent = ScaleRounded(descent_units > 0 ? descent_units : 0, ppem, units);
  metrics_.Height = metrics_.Ascent + metrics_.Descent;
}

GlyphRasterizer::~GlyphRasterizer() {
  if (size_ != nullptr) FT_Done_Size(size_);
}

bool GlyphRasterizer::Render(uint32_t code, GrayGlyph& out) {
  if (size_ == nullptr) return false;
  uint32_t unicode = Cp932ToUnicode(code);
  if (unicode == 0) return false;
  FT_UInt index = FT_Get_Char_Index(face_, unicode);
  if (index == 0) return false;
  if (FT_Activate_Size(size_) != 0) return false;
  // Unhinted outlines: the same shapes whatever the interpreter version, smooth gray levels.
  if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_NORMAL) != 0) return false;
  FT_GlyphSlot slot = face_->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  int32_t width = static_cast<int32_t>(bitmap.width);
  int32_t rows = static_cast<int32_t>(bitmap.rows);
  if (width > 0 && rows > 0 && (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < width)) return false;
  if (width <= 0 || rows <= 0) width = rows = 0;
  out.Metrics.InkWidth = width;
  out.Metrics.InkHeight = rows;
  out.Metrics.OriginX = slot->bitmap_left;
  out.Metrics.OriginY = slot->bitmap_top;
  out.Metrics.CellAdvance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
  out.Pitch = (width + 3) & ~3;
  out.Levels.assign(static_cast<size_t>(out.Pitch) * rows, 0);
  int32_t max_level = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    uint8_t* dst = out.Levels.data() + static_cast<size_t>(y) * out.Pitch;
    for (int32_t x = 0; x < width; ++x) dst[x] = static_cast<uint8_t>((src[x] * 64 + max_level / 2) / max_level);
  }
  return true;
}

}  // namespace tessel
