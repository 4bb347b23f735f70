// TDIBBox drawing operations: clipping, copies, blends, rule transitions, effects and the rounded
// frame.
//
// Sections: helpers and clipping; placement copies (Draw, CopyAll, CopyRect, Grab, Darken,
// DarkenRect); cross-fade (Blend); rule transitions; Composite, MaskedCopy, ShapeCopy; effects
// (Mosaic, ShiftRow, Invert, Fill, HLine, DrawInCellRect); pen and RoundRect.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/compositor.h"
#include "graphics/compositor_kernels.h"

namespace tessel {
namespace {

// ---- Helpers and clipping ----

bool Usable(const TDIBUnit* unit) { return unit && unit->Pixels && unit->Width > 0 && unit->Height > 0; }
// Pixel sizes the colour operations walk (blue, green, red, maybe alpha).
bool IsColour(const TDIBUnit* unit) { return unit->BytesPerPixel == 3 || unit->BytesPerPixel == 4; }

// First byte of pixel (x, y); the caller has clipped.
inline uint8_t* Px(TDIBUnit* unit, int32_t x, int32_t y) {
  // Rows are stored bottom-up: row y lives at storage row Height - 1 - y, so with Height 10 row 0
  // is the last stored row and row 9 the first. Only x and y are scaled, by BytesPerPixel and
  // Stride. No bounds are checked here.
  return unit->Pixels + static_cast<size_t>(unit->Height - 1 - y) * unit->Stride +
         static_cast<size_t>(x) * unit->BytesPerPixel;
}

// Visible part of a placement, as Place computes it: where it starts in the placed unit, where it
// lands in the destination, and its size, which Place keeps above zero.
struct Area {
  int32_t srcX = 0, srcY = 0;  // top-left of the visible part in the placed unit
  int32_t dstX = 0, dstY = 0;  // top-left of the visible part in the destination
  int32_t width = 0, height = 0;
};

// A srcW x srcH area placed with its top-left corner at (x, y) on a dstW x dstH unit.
std::optional<Area> Place(int32_t dst_w, int32_t dst_h, int64_t src_w, int64_t src_h, int64_t x, int64_t y) {
  // Areas lying wholly outside are rejected first. The 64-bit sums keep x + src_w from
  // overflowing.
  if (x >= dst_w || y >= dst_h || x + src_w <= 0 || y + src_h <= 0) return std::nullopt;
  int64_t sx = 0, sy = 0, w = src_w, h = src_h;
  // A negative origin cuts the hidden part off the placed area's start. At x = -10 the visible
  // part starts at source column 10 and loses 10 columns of width.
  if (x < 0) {
    sx = -x;
    w += x;
    x = 0;
  }
  if (y < 0) {
    sy = -y;
    h += y;
    y = 0;
  }
  // Then the far edges are cut to the destination. A 40x30 area at (-10, 45) on a 100x50 unit ends
  // with width 30 and height 50 - 45 = 5.
  if (x + w > dst_w) w = dst_w - x;
  if (y + h > dst_h) h = dst_h - y;
  // Catches sizes that were empty or negative to begin with, such as DarkenRect with right left of
  // left, which the first test lets through.
  if (w <= 0 || h <= 0) return std::nullopt;
  return Area{static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(x),
              static_cast<int32_t>(y),  static_cast<int32_t>(w),  static_cast<int32_t>(h)};
}

// `unit` covers the area's destination rectangle (for units read or written at the destination's
// coordinates without clipping of their own).
bool Covers(const TDIBUnit* unit, const Area& a) {
  // Only the far edges are checked, since Place never returns a negative destination origin.
  return unit->Width >= a.dstX + a.width && unit->Height >= a.dstY + a.height;
}

// One row of an opaque copy between units of the same size or of 3 and 4 bytes a pixel.
inline void CopyRow(uint8_t* dst, const uint8_t* src, int32_t pixels, int32_t dst_bpp, int32_t src_bpp) {
  // Equal pixel sizes copy raw bytes. A 3/4-byte mix goes through ConvertCopy, and Copyable limits
  // callers to those two cases.
  if (dst_bpp == src_bpp)
    CopyBytes(dst, src, static_cast<size_t>(pixels) * dst_bpp);
  else
    ConvertCopy(dst, src, pixels, dst_bpp, src_bpp);
}

// One row of halved channels: packed 3-byte rows through the row kernel, others through HalveCopy.
inline void HalveRowOf(SimdLevel level, uint8_t* dst, const uint8_t* src, int32_t pixels, int32_t dst_bpp,
                       int32_t src_bpp) {
  // The row kernel counts bytes rather than pixels, hence pixels * 3.
  if (dst_bpp == 3 && src_bpp == 3)
    kernels::HalveRow(level, src, dst, pixels * 3);
  else
    HalveCopy(dst, src, pixels, dst_bpp, src_bpp);
}

// Units an opaque copy can join.
bool Copyable(const TDIBUnit* dst, const TDIBUnit* src) {
  // Any equal pixel size can be joined, and so can any mix of 3 and 4 bytes.
  return dst->BytesPerPixel == src->BytesPerPixel || (IsColour(dst) && IsColour(src));
}

}  // namespace

// Records dirty edges only when the destination is the screen unit. Writes to other units are not
// recorded.
void TDIBBox::MarkScreen(TDIBUnit* dst, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (dst && dst == Screen.get()) Screen->AddDirtyEdges(left, top, right, bottom);
}

// Touches the full screen area, from (0, 0) to its last pixel inclusive, when the destination is
// the screen.
void TDIBBox::TouchScreen(const TDIBUnit* dst) {
  if (dst && dst == Screen.get()) Screen->Touch(0, 0, Screen->Width - 1, Screen->Height - 1);
}

// Besides returning the placement, stores it on the units as src->ClipSrc and ClipPos and
// dst->ClipDst, with right and bottom exclusive. Later readers of those fields see these values.
// mark decides whether the whole placed rectangle is marked dirty on the screen.
std::optional<TDIBBox::Placement> TDIBBox::ClipPlace(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y, bool mark) {
  auto a = Place(dst->Width, dst->Height, src->Width, src->Height, x, y);
  if (!a) return std::nullopt;
  src->ClipSrc = Rect{a->srcX, a->srcY, a->srcX + a->width, a->srcY + a->height};
  src->ClipPos = Point{a->dstX, a->dstY};
  dst->ClipDst = Rect{a->dstX, a->dstY, a->dstX + a->width, a->dstY + a->height};
  if (mark) MarkScreen(dst, a->dstX, a->dstY, a->dstX + a->width, a->dstY + a->height);
  return Placement{a->srcX, a->srcY, a->dstX, a->dstY, a->width, a->height};
}

// ---- Placement copies ----

void TDIBBox::Draw(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y) {
  // Copies src onto dst at (x, y). The copy is opaque, or blended by the source's per-pixel alpha.
  // The placement's clip fields are stored on both units, and the screen is marked.
  dst = OrScreen(dst);
  src = OrScreen(src);
  // A unit is never drawn onto itself.
  if (!Usable(dst) || !Usable(src) || dst == src) return;
  // Alpha drawing needs a 4-byte source flagged HasAlpha and only a colour destination. Opaque
  // drawing needs pixel sizes CopyRow can join.
  const bool alpha = src->HasAlpha && src->BytesPerPixel == 4;
  if (alpha ? !IsColour(dst) : !Copyable(dst, src)) return;
  auto p = ClipPlace(dst, src, x, y);
  if (!p) return;
  const int32_t db = dst->BytesPerPixel, sb = src->BytesPerPixel;
  for (int32_t j = 0; j < p->height; ++j) {
    const uint8_t* s = Px(src, p->srcX, p->srcY + j);
    uint8_t* d = Px(dst, p->dstX, p->dstY + j);
    // There are three row paths. Opaque rows copy. Alpha onto a 3-byte destination uses the sprite
    // kernel, with the destination row passed as both under and out. Alpha onto a 4-byte
    // destination calls BlendAlpha with db - 3, which is 1 there.
    if (!alpha)
      CopyRow(d, s, p->width, db, sb);
    else if (db == 3)
      kernels::SpriteOverRow(Simd, BlendTable, s, d, d, p->width);
    else
      BlendAlpha(d, s, p->width, db - 3, BlendTable);
  }
}

// Like Draw, but for opaque pixels of equal size it copies and marks only the pixels that differ
// from what dst already holds, row by row.
void TDIBBox::DrawChanged(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y, const Rect* within) {
  dst = OrScreen(dst);
  src = OrScreen(src);
  if (!Usable(dst) || !Usable(src) || dst == src) return;
  // Alpha sources and unequal pixel sizes cannot be compared byte for byte. They go through Draw,
  // which copies and marks the whole placement.
  if ((src->HasAlpha && src->BytesPerPixel == 4) || dst->BytesPerPixel != src->BytesPerPixel) {
    Draw(dst, src, x, y);
    return;
  }
  // No marking here, because each row marks only the span it changes.
  auto p = ClipPlace(dst, src, x, y, false);
  if (!p) return;
  // The destination columns and rows looked at.
  int32_t left = p->dstX, top = p->dstY, right = p->dstX + p->width, bottom = p->dstY + p->height;
  // within narrows the columns and rows. Its right and bottom are taken as exclusive, like the
  // placement's.
  if (within != nullptr) {
    left = std::max(left, within->left);
    top = std::max(top, within->top);
    right = std::min(right, within->right);
    bottom = std::min(bottom, within->bottom);
  }
  if (right <= left || bottom <= top) return;
  const size_t bpp = static_cast<size_t>(dst->BytesPerPixel);
  for (int32_t row = top; row < bottom; ++row) {
    // Destination column left maps back to the source by the placement's offset: with srcX 5 and
    // dstX 20, left 25 reads source column 10.
    const uint8_t* s = Px(src, p->srcX + left - p->dstX, p->srcY + row - p->dstY);
    uint8_t* d = Px(dst, left, row);
    // Rows that are already equal are skipped without writing or marking.
    const std::optional<ByteSpan> span = DifferingBytes(s, d, static_cast<size_t>(right - left) * bpp);
    if (!span) continue;
    // The differing byte span is widened to whole pixels. With 3 bytes a pixel, bytes 7 to 13
    // become pixels 2 to 4, so 9 bytes are copied from byte 6.
    const size_t first = span->first / bpp, last = span->last / bpp;
    CopyBytes(d + first * bpp, s + first * bpp, (last - first + 1) * bpp);
    // Marks only the changed pixels of this row, with inclusive column edges.
    MarkScreen(dst, left + static_cast<int32_t>(first), row, left + static_cast<int32_t>(last), row);
  }
}

// Needs two units of identical size, bit count and pixel size. The whole screen is touched when
// dst is the screen.
void TDIBBox::CopyAll(TDIBUnit* dst, TDIBUnit* src) {
  src = OrScreen(src);
  if (!Usable(dst) || !Usable(src) || dst == src) return;
  if (dst->Width != src->Width || dst->Height != src->Height || dst->BitCount() != src->BitCount() ||
      dst->BytesPerPixel != src->BytesPerPixel)
    return;
  TouchScreen(dst);
  // Equal strides allow one copy of every row together with its padding. Otherwise each row's
  // pixels are copied on their own.
  if (dst->Stride == src->Stride) {
    std::memcpy(dst->Pixels, src->Pixels, static_cast<size_t>(dst->Stride) * dst->Height);
    return;
  }
  const size_t row = static_cast<size_t>(dst->Width) * dst->BytesPerPixel;
  for (int32_t y = 0; y < dst->Height; ++y) std::memcpy(Px(dst, 0, y), Px(src, 0, y), row);
}

// Copies a width x height block between given corners without placement. The size is cut at both
// units' far edges, while a negative corner rejects the call.
void TDIBBox::CopyRect(TDIBUnit* dst, int32_t dst_x, int32_t dst_y, TDIBUnit* src, int32_t src_x, int32_t src_y,
                       int32_t width, int32_t height) {
  dst = OrScreen(dst);
  src = OrScreen(src);
  if (!Usable(dst) || !Usable(src) || dst == src || !Copyable(dst, src)) return;
  int64_t w = width, h = height;
  // Example: a dst 100 wide with dst_x 90 and width 20 cuts w to 10. A src 50 wide with src_x 45
  // then cuts it to 5.
  if (dst_x >= dst->Width || dst_y >= dst->Height) return;
  w = std::min<int64_t>(w, int64_t{dst->Width} - dst_x);
  h = std::min<int64_t>(h, int64_t{dst->Height} - dst_y);
  if (src_x >= src->Width || src_y >= src->Height) return;
  w = std::min<int64_t>(w, int64_t{src->Width} - src_x);
  h = std::min<int64_t>(h, int64_t{src->Height} - src_y);
  // A zero or negative width or height left after cutting also stops here.
  if (dst_x < 0 || dst_y < 0 || src_x < 0 || src_y < 0 || w <= 0 || h <= 0) return;
  // AddDirtyRect takes height before width, as HLine and RoundRect also call it.
  if (dst == Screen.get()) Screen->AddDirtyRect(dst_x, dst_y, static_cast<int32_t>(h), static_cast<int32_t>(w));
  for (int32_t j = 0; j < h; ++j)
    CopyRow(Px(dst, dst_x, dst_y + j), Px(src, src_x, src_y + j), static_cast<int32_t>(w), dst->BytesPerPixel,
            src->BytesPerPixel);
}

// Copies the part of from whose top-left is (x, y) into target, starting at target's own top-left,
// as much as fits.
void TDIBBox::Grab(TDIBUnit* target, TDIBUnit* from, int32_t x, int32_t y) {
  target = OrScreen(target);
  from = OrScreen(from);
  if (!Usable(target) || !Usable(from) || target == from || !Copyable(target, from)) return;
  // `from` placed at (-x, -y) on the target shows exactly the area to take.
  auto a = Place(target->Width, target->Height, from->Width, from->Height, -int64_t{x}, -int64_t{y});
  // Example: from 200x100, target 50x40 and (x, y) = (30, 20) place from at (-30, -20), giving
  // source (30, 20), destination (0, 0) and a 50x40 area. A negative x shifts the copy right in
  // target instead, leaving target's first columns untouched.
  if (!a) return;
  TouchScreen(target);
  for (int32_t j = 0; j < a->height; ++j)
    CopyRow(Px(target, a->dstX, a->dstY + j), Px(from, a->srcX, a->srcY + j), a->width, target->BytesPerPixel,
            from->BytesPerPixel);
}

// Writes src halved per byte onto dst at the placement, so each channel becomes half of the
// source's value rather than a mix with the destination.
void TDIBBox::Darken(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y) {
  dst = OrScreen(dst);
  src = OrScreen(src);
  if (!Usable(dst) || !Usable(src) || dst == src || !IsColour(dst) || !IsColour(src)) return;
  auto p = ClipPlace(dst, src, x, y);
  if (!p) return;
  for (int32_t j = 0; j < p->height; ++j)
    HalveRowOf(Simd, Px(dst, p->dstX, p->dstY + j), Px(src, p->srcX, p->srcY + j), p->width, dst->BytesPerPixel,
               src->BytesPerPixel);
}

// Halves src into dst over the inclusive rectangle (left, top)-(right, bottom), reading both units
// at the same coordinates. That is why they must be the same size.
void TDIBBox::DarkenRect(TDIBUnit* dst, TDIBUnit* src, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  dst = OrScreen(dst);
  src = OrScreen(src);
  if (!Usable(dst) || !Usable(src) || dst == src || !IsColour(dst) || !IsColour(src)) return;
  if (dst->Width != src->Width || dst->Height != src->Height) return;
  // Inclusive edges give a size of right - left + 1, so left 10 and right 19 cover 10 columns.
  auto a = Place(dst->Width, dst->Height, int64_t{right} - left + 1, int64_t{bottom} - top + 1, left, top);
  if (!a) return;
  // Only ClipDst is set, since no source unit is placed.
  dst->ClipDst = Rect{a->dstX, a->dstY, a->dstX + a->width, a->dstY + a->height};
  MarkScreen(dst, a->dstX, a->dstY, a->dstX + a->width, a->dstY + a->height);
  for (int32_t j = 0; j < a->height; ++j)
    HalveRowOf(Simd, Px(dst, a->dstX, a->dstY + j), Px(src, a->dstX, a->dstY + j), a->width, dst->BytesPerPixel,
               src->BytesPerPixel);
}

// ---- Cross-fade ----

void TDIBBox::Blend(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* other, int32_t x, int32_t y, int32_t level, int32_t mode) {
  // dst gets src and other mixed by level. src is placed at (x, y), while other is read at the
  // destination's own coordinates.
  dst = OrScreen(dst);
  if (!Usable(dst) || !Usable(src) || !Usable(other) || dst == src) return;
  if (!IsColour(dst) || !IsColour(src) || !IsColour(other)) return;
  auto a = Place(dst->Width, dst->Height, src->Width, src->Height, x, y);
  // other must reach the placed area's far edges.
  if (!a || !Covers(other, *a)) return;
  // Repeats the placement to store the clip fields and mark the screen. It succeeds, because Place
  // already succeeded with the same numbers.
  auto p = ClipPlace(dst, src, x, y);
  // Levels index the blend table.
  level = std::clamp(level, 0, 255);
  // Modes 1 and 2 touch every second pixel of a row, count = width / 2 of them. The first column
  // alternates with the source row's parity: width 6 writes columns 0, 2 and 4 on even rows and 1,
  // 3 and 5 on odd ones.
  const bool checker = mode == 1 || mode == 2;
  const int32_t count = checker ? p->width / 2 : p->width;
  const int32_t step = checker ? 2 : 1;
  const int32_t db = dst->BytesPerPixel, sb = src->BytesPerPixel, ob = other->BytesPerPixel;
  // ta weights src by level and tb weights other by 255 - level. The two lookups are added per
  // channel.
  const uint8_t* ta = BlendTable[level];
  const uint8_t* tb = BlendTable[255 - level];

  if (src->FileAlpha) {
    // Per-pixel alpha only decides whether a pixel takes part; the blend itself uses the level.
    for (int32_t j = 0; j < p->height; ++j) {
      const int32_t sy = p->srcY + j;
      // Parity follows the source row, as in the other checker paths.
      const int32_t start = checker ? (sy & 1) : 0;
      for (int32_t k = 0; k < count; ++k) {
        const int32_t i = start + k * step;
        const uint8_t* s = Px(src, p->srcX + i, sy);
        const uint8_t* o = Px(other, p->dstX + i, p->dstY + j);
        uint8_t* d = Px(dst, p->dstX + i, p->dstY + j);
        const uint8_t alpha = s[3];
        // Pixels whose alpha is zero, or whose table entry at (level, alpha) is zero, take other
        // unchanged. The fourth byte of a 4-byte destination is never written on this path.
        if (alpha == 0 || BlendTable[level][alpha] == 0) {
          d[0] = o[0];
          d[1] = o[1];
          d[2] = o[2];
        } else {
          for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(ta[s[c]] + tb[o[c]]);
        }
      }
    }
    return;
  }

  if (db == 3 && sb == 3 && ob == 3) {
    // Whole rows through the row kernels; a checkerboard writes through a byte pattern per row parity.
    std::vector<uint8_t> patterns;
    // Each pattern row marks the 3 bytes of every selected pixel with 0xFF. With width 4, parity 0
    // selects bytes 0-2 and 6-8, and parity 1 selects bytes 3-5 and 9-11.
    if (checker) {
      const size_t row_bytes = static_cast<size_t>(p->width) * 3;
      patterns.assign(row_bytes * 2, 0);
      for (int32_t parity = 0; parity < 2; ++parity)
        for (int32_t k = 0; k < count; ++k)
          std::memset(&patterns[parity * row_bytes + static_cast<size_t>(parity + k * 2) * 3], 0xFF, 3);
    }
    for (int32_t j = 0; j < p->height; ++j) {
      const uint8_t* s = Px(src, p->srcX, p->srcY + j);
      const uint8_t* o = Px(other, p->dstX, p->dstY + j);
      uint8_t* d = Px(dst, p->dstX, p->dstY + j);
      // A null select lets the kernel write every byte.
      const uint8_t* select = checker ? &patterns[((p->srcY + j) & 1) * static_cast<size_t>(p->width) * 3] : nullptr;
      // UseMmx picks the kernel that weights by multiplying and shifting instead of looking values
      // up in the blend table.
      if (UseMmx)
        kernels::BlendMmxRow(Simd, s, o, d, p->width * 3, level, select);
      else
        kernels::BlendTableRow(Simd, BlendTable, s, o, d, p->width * 3, level, select);
    }
    return;
  }

  // A one-pixel-wide checker has count 0 and writes nothing.
  if (count <= 0) return;
  for (int32_t j = 0; j < p->height; ++j) {
    const int32_t start = checker ? ((p->srcY + j) & 1) : 0;
    // Pointers start at the row's first selected column, and pixel strides multiplied by step skip
    // every other pixel.
    const uint8_t* s = Px(src, p->srcX + start, p->srcY + j);
    const uint8_t* o = Px(other, p->dstX + start, p->dstY + j);
    uint8_t* d = Px(dst, p->dstX + start, p->dstY + j);
    if (UseMmx)
      BlendConstantMmx(s, d, o, sb * step, db * step, ob * step, level, count);
    else
      BlendWithTables(ta, tb, s, d, o, sb * step, db * step, ob * step, count);
  }
}

// ---- Rule transitions ----

void TDIBBox::RuleWipe(TDIBUnit* dst, TDIBUnit* src, int32_t threshold, TDIBUnit* mask, TDIBUnit* other, bool below) {
  // Hard transition: each pixel of dst takes src or other whole, chosen by comparing the one-byte
  // mask with threshold. src and mask are both placed at the origin, and mask must be at least the
  // visible size.
  dst = OrScreen(dst);
  if (!Usable(dst) || !Usable(src) || !Usable(mask) || !Usable(other) || dst == src) return;
  if (!IsColour(dst) || !IsColour(src) || !IsColour(other) || mask->BytesPerPixel != 1) return;
  auto a = Place(dst->Width, dst->Height, src->Width, src->Height, 0, 0);
  if (!a || !Covers(other, *a) || mask->Width < a->width || mask->Height < a->height) return;
  auto p = ClipPlace(dst, src, 0, 0);
  // Both tests become "src where (mask <= limit) == srcWhenAtMost".
  const uint32_t t = static_cast<uint32_t>(threshold);
  uint8_t limit = 255;
  bool src_when_at_most = true;
  // Below with threshold 100 gives limit 99, so src goes where mask < 100. Threshold 0 keeps limit
  // 255 with src_when_at_most false, so other goes everywhere. Above 255, limit stays 255 and src
  // goes everywhere. A negative threshold turns into a large unsigned value and acts like one
  // above 255.
  if (below) {
    if (t == 0)
      src_when_at_most = false;  // nothing is below 0
    else if (t <= 255)
      limit = static_cast<uint8_t>(t - 1);
  } else {
    // Above with threshold 100 gives limit 100, so src goes where mask > 100. From 255 up the
    // limit stays 255, no mask value exceeds it, and other fills dst.
    src_when_at_most = false;
    if (t < 255) limit = static_cast<uint8_t>(t);
  }
  const bool packed = dst->BytesPerPixel == 3 && src->BytesPerPixel == 3 && other->BytesPerPixel == 3;
  for (int32_t j = 0; j < p->height; ++j) {
    const uint8_t* m = Px(mask, 0, j);
    const uint8_t* s = Px(src, p->srcX, p->srcY + j);
    const uint8_t* o = Px(other, p->dstX, p->dstY + j);
    uint8_t* d = Px(dst, p->dstX, p->dstY + j);
    if (packed) {
      kernels::WipeRow(Simd, s, o, m, d, p->width, limit, src_when_at_most);
      continue;
    }
    // Mixed pixel sizes copy three bytes a pixel, and a fourth destination byte keeps its value.
    for (int32_t i = 0; i < p->width; ++i) {
      const uint8_t* from =
          ((m[i] <= limit) == src_when_at_most) ? s + i * src->BytesPerPixel : o + i * other->BytesPerPixel;
      std::memcpy(d + i * dst->BytesPerPixel, from, 3);
    }
  }
}

// Source goes where the mask lies below threshold.
void TDIBBox::WipeBelow(TDIBUnit* dst, TDIBUnit* src, int32_t threshold, TDIBUnit* mask, TDIBUnit* other) {
  RuleWipe(dst, src, threshold, mask, other, true);
}

// Source goes where the mask lies above threshold.
void TDIBBox::WipeAbove(TDIBUnit* dst, TDIBUnit* src, int32_t threshold, TDIBUnit* mask, TDIBUnit* other) {
  RuleWipe(dst, src, threshold, mask, other, false);
}

// Soft transition: each pixel mixes src and other, with weight mask + offset (clamped to 0..255)
// for src and 255 minus that for other. The placement and size rules are the same as RuleWipe's.
void TDIBBox::SoftWipe(TDIBUnit* dst, TDIBUnit* src, int32_t offset, TDIBUnit* mask, TDIBUnit* other) {
  dst = OrScreen(dst);
  if (!Usable(dst) || !Usable(src) || !Usable(mask) || !Usable(other) || dst == src) return;
  if (!IsColour(dst) || !IsColour(src) || !IsColour(other) || mask->BytesPerPixel != 1) return;
  auto a = Place(dst->Width, dst->Height, src->Width, src->Height, 0, 0);
  if (!a || !Covers(other, *a) || mask->Width < a->width || mask->Height < a->height) return;
  auto p = ClipPlace(dst, src, 0, 0);
  // Beyond +-255 every mask value clamps the same way.
  offset = std::clamp(offset, -255, 255);
  const bool packed = dst->BytesPerPixel == 3 && src->BytesPerPixel == 3 && other->BytesPerPixel == 3;
  for (int32_t j = 0; j < p->height; ++j) {
    const uint8_t* m = Px(mask, 0, j);
    const uint8_t* s = Px(src, p->srcX, p->srcY + j);
    const uint8_t* o = Px(other, p->dstX, p->dstY + j);
    uint8_t* d = Px(dst, p->dstX, p->dstY + j);
    if (packed) {
      kernels::SoftWipeRow(Simd, BlendTable, s, o, m, d, p->width, offset);
      continue;
    }
    for (int32_t i = 0; i < p->width; ++i) {
      // Example: mask 200 with offset -100 gives c = 100, so each channel is BlendTable[100][src]
      // + BlendTable[155][other].
      const int32_t c = std::clamp(m[i] + offset, 0, 255);
      const uint8_t* sp = s + i * src->BytesPerPixel;
      const uint8_t* op = o + i * other->BytesPerPixel;
      uint8_t* dp = d + i * dst->BytesPerPixel;
      for (int k = 0; k < 3; ++k) dp[k] = static_cast<uint8_t>(BlendTable[c][sp[k]] + BlendTable[255 - c][op[k]]);
    }
  }
}

// ---- Composite, MaskedCopy, ShapeCopy ----

void TDIBBox::Composite(TDIBUnit* out, TDIBUnit* under, int32_t x, int32_t y, TDIBUnit* sprite) {
  // Puts sprite over under and writes the result to out, which may be a different unit. Placement
  // is computed on under, and out need only cover the placed area.
  out = OrScreen(out);
  under = OrScreen(under);
  sprite = OrScreen(sprite);
  if (!Usable(out) || !Usable(under) || !Usable(sprite) || under == sprite || out == sprite) return;
  if (sprite->BytesPerPixel != 4 || !IsColour(out) || !IsColour(under)) return;
  auto a = Place(under->Width, under->Height, sprite->Width, sprite->Height, x, y);
  if (!a || !Covers(out, *a)) return;
  // Clip fields are set on sprite and under, while the dirty mark goes to out.
  sprite->ClipSrc = Rect{a->srcX, a->srcY, a->srcX + a->width, a->srcY + a->height};
  sprite->ClipPos = Point{a->dstX, a->dstY};
  under->ClipDst = Rect{a->dstX, a->dstY, a->dstX + a->width, a->dstY + a->height};
  MarkScreen(out, a->dstX, a->dstY, a->dstX + a->width, a->dstY + a->height);
  const bool packed = out->BytesPerPixel == 3 && under->BytesPerPixel == 3;
  for (int32_t j = 0; j < a->height; ++j) {
    const uint8_t* s = Px(sprite, a->srcX, a->srcY + j);
    const uint8_t* u = Px(under, a->dstX, a->dstY + j);
    uint8_t* o = Px(out, a->dstX, a->dstY + j);
    // The packed kernel needs 3-byte under and out. The sprite is always 4 bytes here.
    if (packed) {
      kernels::SpriteOverRow(Simd, BlendTable, s, u, o, a->width);
      continue;
    }
    for (int32_t i = 0; i < a->width; ++i) {
      const uint8_t* sp = s + i * 4;
      const uint8_t* up = u + i * under->BytesPerPixel;
      uint8_t* op = o + i * out->BytesPerPixel;
      // Alpha 0 copies under. Any other alpha mixes with BlendTable[alpha] and BlendTable[255 -
      // alpha].
      const uint8_t alpha = sp[3];
      for (int k = 0; k < 3; ++k)
        op[k] = alpha ? static_cast<uint8_t>(BlendTable[alpha][sp[k]] + BlendTable[255 - alpha][up[k]]) : up[k];
    }
  }
}

// Copies src into dst at the same coordinates, over the area where mask is placed at (x, y). dst
// and src must be the same size.
void TDIBBox::MaskedCopy(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y, TDIBUnit* mask) {
  dst = OrScreen(dst);
  src = OrScreen(src);
  mask = OrScreen(mask);
  if (!Usable(dst) || !Usable(src) || !Usable(mask) || dst == src || src == mask) return;
  if (!IsColour(dst) || !IsColour(src) || dst->Width != src->Width || dst->Height != src->Height) return;
  auto p = ClipPlace(dst, mask, x, y);
  if (!p) return;
  // A 4-byte mask with FileAlpha limits the copy to pixels whose mask alpha is nonzero. Any other
  // mask copies its whole placed rectangle.
  const bool by_alpha = mask->FileAlpha && mask->BytesPerPixel == 4;
  for (int32_t j = 0; j < p->height; ++j) {
    const uint8_t* m = Px(mask, p->srcX, p->srcY + j);
    const uint8_t* s = Px(src, p->dstX, p->dstY + j);
    uint8_t* d = Px(dst, p->dstX, p->dstY + j);
    if (!by_alpha) {
      CopyRow(d, s, p->width, dst->BytesPerPixel, src->BytesPerPixel);
      continue;
    }
    // Copies three bytes a pixel, so a fourth destination byte is kept.
    for (int32_t i = 0; i < p->width; ++i)
      if (m[i * 4 + 3] != 0) std::memcpy(d + i * dst->BytesPerPixel, s + i * src->BytesPerPixel, 3);
  }
}

// shape gives only the rectangle to copy, through its placement at (x, y), and its pixels are
// never read. src is read at dst's coordinates, so the two must be the same size.
void TDIBBox::ShapeCopy(TDIBUnit* dst, TDIBUnit* src, int32_t x, int32_t y, TDIBUnit* shape) {
  dst = OrScreen(dst);
  src = OrScreen(src);
  shape = OrScreen(shape);
  if (!Usable(dst) || !Usable(src) || !Usable(shape) || dst == src || !Copyable(dst, src)) return;
  if (dst->Width != src->Width || dst->Height != src->Height) return;
  auto p = ClipPlace(dst, shape, x, y);
  if (!p) return;
  for (int32_t j = 0; j < p->height; ++j)
    CopyRow(Px(dst, p->dstX, p->dstY + j), Px(src, p->dstX, p->dstY + j), p->width, dst->BytesPerPixel,
            src->BytesPerPixel);
}

// ---- Effects ----

namespace {

// Same size, bit count and pixel size, as the row-for-row effects need.
bool SameShape(const TDIBUnit* a, const TDIBUnit* b) {
  return a->Width == b->Width && a->Height == b->Height && a->BitCount() == b->BitCount() &&
         a->BytesPerPixel == b->BytesPerPixel;
}

}  // namespace

// Fills dst with blocks, each in a single source pixel's colour. That pixel is the leftmost of the
// block's columns, taken from a sample row that runs ahead of the block rows.
void TDIBBox::Mosaic(TDIBUnit* dst, TDIBUnit* src, int32_t block_size) {
  dst = OrScreen(dst);
  src = OrScreen(src);
  if (!Usable(dst) || !Usable(src) || dst == src || !SameShape(dst, src) || block_size <= 1) return;
  TouchScreen(dst);
  const int32_t n = block_size, bpp = dst->BytesPerPixel, width = dst->Width, height = dst->Height;
  // The first column block is n / 2 + 1 wide and the rest are n wide. With n = 4 and width 10,
  // blocks span columns 0-2, 3-6 and 7-9.
  const int32_t first = n / 2 + 1;
  // The sample row moves on by the width of the row's last block before cutting: n, or the first
  // block's width when that block is the only one.
  const int32_t advance = width < n / 2 + 2 ? first : n;
  const size_t row_bytes = static_cast<size_t>(width) * bpp;
  int64_t sample = 0;
  // The sample row for each band is the band's index times advance, held at the last row. With n =
  // 4 on a 10x10 unit, bands at rows 0, 4 and 8 sample rows 0, 4 and 8.
  for (int64_t top = 0; top < height; top += n, sample += advance) {
    const uint8_t* s = Px(src, 0, static_cast<int32_t>(std::min<int64_t>(sample, height - 1)));
    uint8_t* d = Px(dst, 0, static_cast<int32_t>(top));
    for (int64_t left = 0, w = first; left < width; left += w, w = n) {
      const int64_t end = std::min<int64_t>(left + w, width);
      uint8_t colour[4];
      // Copies only bpp bytes of the sample pixel; for 3-byte pixels the spare fourth byte is set
      // below.
      std::memcpy(colour, s + left * bpp, bpp);
      if (bpp == 3) {
        // Four-byte stores overlap the next pixel, which its own store then overwrites; the row's
        // last pixel is written bytewise so that nothing beyond the row is touched.
        colour[3] = 0;
        const int64_t wide = std::min<int64_t>(end, width - 1);
        for (int64_t i = left; i < wide; ++i) std::memcpy(d + i * 3, colour, 4);
        for (int64_t i = std::max(left, wide); i < end; ++i) std::memcpy(d + i * 3, colour, 3);
      } else {
        for (int64_t i = left; i < end; ++i) std::memcpy(d + i * bpp, colour, bpp);
      }
    }
    // The band's first row is finished, so its remaining rows are copies of it, cut at the unit's
    // height.
    const int64_t bottom = std::min<int64_t>(top + n, height);
    for (int64_t row = top + 1; row < bottom; ++row) std::memcpy(Px(dst, 0, static_cast<int32_t>(row)), d, row_bytes);
  }
}

// Rotates one row of src into the same row of dst, leaving every other row untouched.
void TDIBBox::ShiftRow(TDIBUnit* dst, TDIBUnit* src, int32_t offset, int32_t row) {
  dst = OrScreen(dst);
  src = OrScreen(src);
  if (!Usable(dst) || !Usable(src) || dst == src || !SameShape(dst, src)) return;
  if (row < 0 || row >= dst->Height) return;
  TouchScreen(dst);
  const int32_t width = dst->Width, bpp = dst->BytesPerPixel;
  // The shift is brought into 0..width-1. Width 10 with offset -3 gives -3 % 10 = -3, then 7, so
  // dst takes source pixels 7-9 followed by 0-6.
  int32_t shift = offset % width;
  if (shift < 0) shift += width;
  // Destination pixel i takes source pixel (i + shift) mod width.
  const uint8_t* s = Px(src, 0, row);
  uint8_t* d = Px(dst, 0, row);
  std::memcpy(d, s + static_cast<size_t>(shift) * bpp, static_cast<size_t>(width - shift) * bpp);
  // With shift 0 this second copy has size zero.
  std::memcpy(d + static_cast<size_t>(width - shift) * bpp, s, static_cast<size_t>(shift) * bpp);
}

// Inverts the three colour bytes of every pixel. The fourth byte of 4-byte pixels is kept.
void TDIBBox::Invert(TDIBUnit* unit) {
  unit = OrScreen(unit);
  if (!Usable(unit) || !IsColour(unit)) return;
  TouchScreen(unit);
  const int32_t bpp = unit->BytesPerPixel;
  for (int32_t y = 0; y < unit->Height; ++y) {
    uint8_t* p = Px(unit, 0, y);
    if (bpp == 3) {
      for (int32_t i = 0, n = unit->Width * 3; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
    } else {
      for (int32_t i = 0; i < unit->Width; ++i)
        for (int k = 0; k < 3; ++k) p[i * 4 + k] = static_cast<uint8_t>(~p[i * 4 + k]);
    }
  }
}

// Builds the first row, then copies it to the others. 4-byte pixels get 0 in their fourth byte.
void TDIBBox::Fill(TDIBUnit* unit, uint8_t red, uint8_t green, uint8_t blue) {
  unit = OrScreen(unit);
  if (!Usable(unit) || !IsColour(unit)) return;
  TouchScreen(unit);
  const int32_t bpp = unit->BytesPerPixel;
  const uint8_t pixel[4] = {blue, green, red, 0};
  uint8_t* first = Px(unit, 0, 0);
  for (int32_t i = 0; i < unit->Width; ++i) std::memcpy(first + i * bpp, pixel, bpp);
  for (int32_t y = 1; y < unit->Height; ++y) std::memcpy(Px(unit, 0, y), first, static_cast<size_t>(unit->Width) * bpp);
}

// Draws count pixels rightward from (x, y), cut at the right edge. A start outside the unit draws
// nothing.
void TDIBBox::HLine(TDIBUnit* dst, int32_t x, int32_t y, int32_t count, uint32_t colour) {
  const bool defaulted = dst == nullptr;
  dst = OrScreen(dst);
  if (!Usable(dst) || !IsColour(dst)) return;
  if (x < 0 || y < 0 || x >= dst->Width || y >= dst->Height) return;
  count = std::min(count, dst->Width - x);
  if (count <= 0) return;
  TouchScreen(dst);
  // Byte order from colour: 0x00112233 writes 0x33, 0x11, 0x22, which are bits 0-7, 16-23 and
  // 8-15.
  const uint8_t bytes[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 16),
                            static_cast<uint8_t>(colour >> 8)};
  uint8_t* d = Px(dst, x, y);
  for (int32_t i = 0; i < count; ++i) std::memcpy(d + i * dst->BytesPerPixel, bytes, 3);
  // A dirty rectangle of height 1 and width count is added only when dst was passed as null.
  if (defaulted) dst->AddDirtyRect(x, y, 1, count);
}

// Blends a 4-byte unit onto the screen at (x, y), limited to both CellRect and the screen.
void TDIBBox::DrawInCellRect(TDIBUnit* unit, int32_t x, int32_t y) {
  TDIBUnit* screen = Screen.get();
  if (!Usable(screen) || !IsColour(screen) || !Usable(unit) || unit == screen || unit->BytesPerPixel != 4) return;
  // The unit's area and CellRect, both with inclusive edges, and the screen.
  const int64_t left = std::max<int64_t>({x, CellRect.left, 0});
  const int64_t top = std::max<int64_t>({y, CellRect.top, 0});
  const int64_t right = std::min<int64_t>({int64_t{x} + unit->Width - 1, CellRect.right, screen->Width - 1});
  const int64_t bottom = std::min<int64_t>({int64_t{y} + unit->Height - 1, CellRect.bottom, screen->Height - 1});
  // Example: x 10 on a 20-wide unit spans columns 10-29. A CellRect of 15-25 cuts it to 15-25, so
  // w = 11 and the unit is read from its column 5.
  if (right < left || bottom < top) return;
  TouchScreen(screen);
  const int32_t w = static_cast<int32_t>(right - left + 1);
  for (int64_t row = top; row <= bottom; ++row) {
    const uint8_t* s = Px(unit, static_cast<int32_t>(left - x), static_cast<int32_t>(row - y));
    uint8_t* d = Px(screen, static_cast<int32_t>(left), static_cast<int32_t>(row));
    // On a 4-byte screen BlendAlpha gets 1, as in Draw.
    if (screen->BytesPerPixel == 3)
      kernels::SpriteOverRow(Simd, BlendTable, s, d, d, w);
    else
      BlendAlpha(d, s, w, 1, BlendTable);
  }
}

// ---- Pen and RoundRect ----

void TDIBBox::SetPen(int32_t style, int32_t width, uint32_t colour) { Pen = PenState{style, width, colour}; }

// RoundRect does nothing until both a pen and a brush have been set.
void TDIBBox::SetHollowBrush() { Brush = BrushState{true}; }

namespace {

// Whether the pixel centre (cx, cy) lies inside the rounded rectangle [x0, x1) x [y0, y1) whose
// corners are quarter ellipses of radii rx, ry.
bool InsideRounded(double cx, double cy, double x0, double y0, double x1, double y1, double rx, double ry) {
  if (cx < x0 || cx >= x1 || cy < y0 || cy >= y1) return false;
  // Radii are cut to half the sides, so a corner never spans more than half the figure.
  rx = std::min(rx, (x1 - x0) / 2);
  ry = std::min(ry, (y1 - y0) / 2);
  // A zero radius gives square corners.
  if (rx <= 0 || ry <= 0) return true;
  // The centre is clamped into the rectangle shrunk by the radii and then measured against the
  // corner ellipse. With x0 0, x1 10, rx 3 and cx 1.5, ex is 3 and dx is -0.5.
  const double ex = cx < x0 + rx ? x0 + rx : (cx > x1 - rx ? x1 - rx : cx);
  const double ey = cy < y0 + ry ? y0 + ry : (cy > y1 - ry ? y1 - ry : cy);
  const double dx = (cx - ex) / rx, dy = (cy - ey) / ry;
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

// Draws only the outline, in the pen's colour, straight onto the screen. No fill is drawn.
void TDIBBox::RoundRect(const Rect& rect, int32_t ellipse_width, int32_t ellipse_height) {
  TDIBUnit* screen = Screen.get();
  if (!Usable(screen) || !IsColour(screen) || !Pen || !Brush) return;
  // The dirty rectangle, 2 pixels larger on every side, is added before the checks below, so it is
  // recorded even when nothing is drawn. Height comes before width.
  screen->AddDirtyRect(rect.left - 2, rect.top - 2, rect.bottom - rect.top + 4, rect.right - rect.left + 4);
  if (Pen->Style == kPenNull || Pen->Width <= 0 || rect.right <= rect.left || rect.bottom <= rect.top) return;
  // The pen is centred on the outline of the figure [left, right) x [top, bottom): it covers the band
  // between the figure grown by width / 2 and shrunk by the rest of the width.
  const int32_t grow = Pen->Width / 2, shrink = Pen->Width - Pen->Width / 2;
  // Corner radii are half the ellipse sizes. Outer radii grow by grow, and inner radii shrink by
  // shrink but not below 0.
  const double rx = ellipse_width / 2.0, ry = ellipse_height / 2.0;
  const double ox0 = static_cast<double>(rect.left) - grow, oy0 = static_cast<double>(rect.top) - grow;
  const double ox1 = static_cast<double>(rect.right) + grow, oy1 = static_cast<double>(rect.bottom) + grow;
  const double ix0 = static_cast<double>(rect.left) + shrink, iy0 = static_cast<double>(rect.top) + shrink;
  const double ix1 = static_cast<double>(rect.right) - shrink, iy1 = static_cast<double>(rect.bottom) - shrink;
  const double inner_rx = std::max(rx - shrink, 0.0), inner_ry = std::max(ry - shrink, 0.0);
  // Colour bytes take bits 16-23 first, then 8-15, then 0-7.
  const uint8_t colour[3] = {static_cast<uint8_t>(Pen->Colour >> 16), static_cast<uint8_t>(Pen->Colour >> 8),
                             static_cast<uint8_t>(Pen->Colour)};
  // The rows and columns searched are the outer figure cut to the screen.
  const int64_t x0 = std::max<int64_t>(int64_t{rect.left} - grow, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{rect.right} + grow, screen->Width);
  const int64_t y0 = std::max<int64_t>(int64_t{rect.top} - grow, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{rect.bottom} + grow, screen->Height);
  // A pen as wide as the figure leaves no inner figure, so every pixel of the outer figure is
  // drawn.
  const bool has_inside = ix1 > ix0 && iy1 > iy0;
  // On a row through the inner figure, the pixels between its corner arcs are inside it: they are
  // skipped without testing, so the work per row is the width of the two corners.
  const double corner = has_inside ? std::min(inner_rx, (ix1 - ix0) / 2) : 0.0;
  // Pixel px is skipped when its centre px + 0.5 lies between ix0 + corner and ix1 - corner. With
  // ix0 2, ix1 18 and corner 3, pixels 5 to 14 are skipped.
  const int64_t inside_from = static_cast<int64_t>(std::ceil(ix0 + corner - 0.5));
  const int64_t inside_to = static_cast<int64_t>(std::floor(ix1 - corner - 0.5)) + 1;
  for (int32_t py = static_cast<int32_t>(y0); py < y1; ++py) {
    const double cy = py + 0.5;
    const bool row_inside = has_inside && cy >= iy0 && cy < iy1 && inside_from < inside_to;
    for (int64_t px = x0; px < x1; ++px) {
      if (row_inside && px >= inside_from && px < inside_to) {
        // Jumps so that the loop's increment lands on inside_to.
        px = inside_to - 1;
        continue;
      }
      const double cx = static_cast<double>(px) + 0.5;
      // Drawn pixels lie inside the outer figure and outside the inner one.
      if (!InsideRounded(cx, cy, ox0, oy0, ox1, oy1, rx + grow, ry + grow)) continue;
      if (has_inside && InsideRounded(cx, cy, ix0, iy0, ix1, iy1, inner_rx, inner_ry)) continue;
      std::memcpy(Px(screen, static_cast<int32_t>(px), py), colour, 3);
    }
  }
}

}  // namespace tessel
