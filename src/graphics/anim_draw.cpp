// Animation drawing: cells (8-bit with colour table, 32-bit with alpha), patterns, restoring from
// a background, hit tests, and the per-frame stepping of running instances.
#include "graphics/anim_draw.h"

#include <algorithm>
#include <cstring>

namespace tessel::anim {
namespace {

// The part of a cell that lands inside a unit: cell pixel (0, 0) goes to (left, top); `width` x
// `height` pixels are visible.
struct CellPlacement {
  const AnimCellImage* image = nullptr;
  // When set, an 8-bit cell draws its index-0 pixels instead of skipping them.
  bool opaque = false;
  int32_t left = 0, top = 0;
  // The cell's unclipped size; width and height below are cut at the unit's right and bottom edges
  // only, since Place refuses a corner left of or above the unit.
  int32_t fullWidth = 0, fullHeight = 0;
  int32_t width = 0, height = 0;
};

bool UsableTarget(const TDIBUnit* unit) {
  // Only units of 3 or 4 bytes per pixel serve as targets or as restore sources.
  return unit && unit->Pixels && unit->Width > 0 && unit->Height > 0 &&
         (unit->BytesPerPixel == 3 || unit->BytesPerPixel == 4);
}

uint8_t* Row(TDIBUnit* unit, int32_t y) {
  // Rows are stored bottom-up: in a unit 100 rows high, row 0 starts at byte 99 * Stride.
  return unit->Pixels + static_cast<size_t>(unit->Height - 1 - y) * static_cast<size_t>(unit->Stride);
}
const uint8_t* Row(const TDIBUnit* unit, int32_t y) {
  return unit->Pixels + static_cast<size_t>(unit->Height - 1 - y) * static_cast<size_t>(unit->Stride);
}

// Places the cell; false when nothing is drawn (no bitmap, or the top-left corner outside the unit).
bool Place(const TBal* bal, int cell, int32_t x, int32_t y, const TDIBUnit* unit, CellPlacement& out) {
  if (!bal || !UsableTarget(unit)) return false;
  int32_t left, top, right, bottom;
  if (!bal->CellBounds(cell, x, y, left, top, right, bottom)) return false;
  // A cell whose top-left corner lies off the unit is not drawn at all, even where part of it
  // would show.
  if (left < 0 || top < 0 || left >= unit->Width || top >= unit->Height) return false;
  out.image = bal->Cells.Image(cell);
  out.opaque = bal->Cells.Opaque(cell);
  out.left = left;
  out.top = top;
  out.fullWidth = right - left;
  out.fullHeight = bottom - top;
  // Example: a unit 640 wide, left 600 and a cell 64 wide give width 40.
  out.width = std::min(out.fullWidth, unit->Width - left);
  out.height = std::min(out.fullHeight, unit->Height - top);
  return true;
}

void MarkIfScreen(const AnimCanvas& canvas, TDIBUnit* unit, const CellPlacement& p) {
  // Only the screen unit collects dirty edges, given inclusive: the last visible column is left +
  // width - 1.
  if (unit == canvas.Screen) unit->AddDirtyEdges(p.left, p.top, p.left + p.width - 1, p.top + p.height - 1);
}

// Row y of the cell (0 at the top).
const uint8_t* CellRow(const TBal* bal, const CellPlacement& p, int32_t y) {
  // Cell pixels are bottom-up too, inside bal->Cells.Data from the image's PixelOffset.
  return bal->Cells.Data.data() + p.image->PixelOffset +
         static_cast<size_t>(p.image->Height - 1 - y) * static_cast<size_t>(p.image->Stride);
}

TDIBUnit* Target(const AnimCanvas& canvas, TDIBUnit* unit) { return unit ? unit : canvas.Screen; }

// Position plus an item offset, saturated (a saturated position is far outside every unit).
int32_t Offset(int32_t position, int32_t delta) {
  // Summed in 64 bits: INT32_MAX plus 10 clamps to INT32_MAX, which Place then refuses as outside
  // the unit.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{position} + delta, INT32_MIN, INT32_MAX));
}

}  // namespace

void DrawCell(const AnimCanvas& canvas, TDIBUnit* unit, const TBal* bal, int32_t x, int32_t y, int cell) {
  unit = Target(canvas, unit);
  CellPlacement p;
  if (!Place(bal, cell, x, y, unit, p)) return;
  const int bpp = unit->BytesPerPixel;
  if (p.image->BitsPerPixel == 32) {
    // Without a blend table a 32-bit cell draws nothing and marks nothing dirty.
    if (!canvas.Table) return;
    const BlendTable& table = *canvas.Table;
    for (int32_t row = 0; row < p.height; ++row) {
      const uint8_t* src = CellRow(bal, p, row);
      uint8_t* dst = Row(unit, p.top + row) + static_cast<size_t>(p.left) * bpp;
      // Source pixels are 4 bytes with alpha last; only three target bytes are written, so a
      // 4-byte unit's fourth byte stays as it was.
      for (int32_t col = 0; col < p.width; ++col, src += 4, dst += bpp) {
        const uint8_t a = src[3];
        // Alpha 255 copies, alpha 0 leaves the target, and anything between adds the table entry
        // for a and the source channel to the entry for 255 - a and the target channel.
        if (a == 255) {
          dst[0] = src[0];
          dst[1] = src[1];
          dst[2] = src[2];
        } else if (a != 0) {
          for (int k = 0; k < 3; ++k) dst[k] = static_cast<uint8_t>(table[a][src[k]] + table[255 - a][dst[k]]);
        }
      }
    }
    // The reported rectangle is the whole unclipped cell with inclusive corners, and only 32-bit
    // cells set it.
    if (canvas.CellRect) *canvas.CellRect = Rect{p.left, p.top, p.left + p.fullWidth - 1, p.top + p.fullHeight - 1};
  } else {
    // Palette entries are 4 bytes each, of which the first three are copied.
    const uint8_t* palette = bal->Cells.Data.data() + p.image->PaletteOffset;
    for (int32_t row = 0; row < p.height; ++row) {
      const uint8_t* src = CellRow(bal, p, row);
      uint8_t* dst = Row(unit, p.top + row) + static_cast<size_t>(p.left) * bpp;
      for (int32_t col = 0; col < p.width; ++col, ++src, dst += bpp) {
        if (*src == 0 && !p.opaque) continue;
        const uint8_t* entry = palette + static_cast<size_t>(*src) * 4;
        dst[0] = entry[0];
        dst[1] = entry[1];
        dst[2] = entry[2];
      }
    }
  }
  MarkIfScreen(canvas, unit, p);
}

void RestoreCell(const AnimCanvas& canvas, TDIBUnit* unit, const TDIBUnit* from, int32_t x, int32_t y, int cell,
                 const TBal* bal) {
  unit = Target(canvas, unit);
  // Restoring a unit from itself is skipped.
  if (!UsableTarget(from) || from == unit) return;
  CellPlacement p;
  if (!Place(bal, cell, x, y, unit, p)) return;
  // `from` is read at the same position; cut at its edges as well.
  if (p.left >= from->Width || p.top >= from->Height) return;
  p.width = std::min(p.width, from->Width - p.left);
  p.height = std::min(p.height, from->Height - p.top);
  const int dst_bpp = unit->BytesPerPixel;
  const int src_bpp = from->BytesPerPixel;
  // Transparent 8-bit cells only painted where the index is not 0; everything else painted the
  // whole rectangle (opaque 8-bit cells included, so that their index-0 pixels are restored too).
  const bool by_index = p.image->BitsPerPixel == 8 && !p.opaque;
  // 3-byte units restored whole: rows copied at once.
  const bool whole_rows = !by_index && dst_bpp == 3 && src_bpp == 3;
  for (int32_t row = 0; row < p.height; ++row) {
    // index stays null for 32-bit and opaque cells, so their whole rectangle is copied, pixels
    // left transparent by alpha included.
    const uint8_t* index = by_index ? CellRow(bal, p, row) : nullptr;
    const uint8_t* src = Row(from, p.top + row) + static_cast<size_t>(p.left) * src_bpp;
    uint8_t* dst = Row(unit, p.top + row) + static_cast<size_t>(p.left) * dst_bpp;
    if (whole_rows) {
      std::memcpy(dst, src, static_cast<size_t>(p.width) * 3);
      continue;
    }
    for (int32_t col = 0; col < p.width; ++col, src += src_bpp, dst += dst_bpp) {
      if (index && index[col] == 0) continue;
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
  }
  MarkIfScreen(canvas, unit, p);
}

void DrawPattern(const AnimCanvas& canvas, TDIBUnit* unit, const TBal* bal, int32_t x, int32_t y, int pattern) {
  if (!bal) return;
  const AnimPattern* p = bal->Pattern(pattern);
  if (!p) return;
  // Items are drawn last to first, so item 0 ends on top; FindItemAt searches first to last and so
  // finds that topmost item.
  for (size_t i = p->Items.size(); i-- > 0;) {
    const AnimPatternItem& item = p->Items[i];
    DrawCell(canvas, unit, bal, Offset(x, item.Dx), Offset(y, item.Dy), item.Cell);
  }
}

void DrawPatternByName(const AnimCanvas& canvas, TDIBUnit* unit, const TBal* bal, int32_t x, int32_t y,
                       std::string_view name) {
  unit = Target(canvas, unit);
  // Unlike DrawPattern, this requires the target to have a GdiSurface.
  if (!bal || !unit || !unit->GdiSurface) return;
  DrawPattern(canvas, unit, bal, x, y, bal->FindPattern(name));
}

void ErasePatternByName(const AnimCanvas& canvas, TDIBUnit* unit, const TDIBUnit* from, int32_t x, int32_t y,
                        std::string_view name, const TBal* bal) {
  if (!bal) return;
  const AnimPattern* p = bal->Pattern(bal->FindPattern(name));
  if (!p) return;
  for (const AnimPatternItem& item : p->Items)
    RestoreCell(canvas, unit, from, Offset(x, item.Dx), Offset(y, item.Dy), item.Cell, bal);
}

bool HitCell(const TBal* bal, int cell, int32_t px, int32_t py, int32_t ox, int32_t oy) {
  int32_t left, top, right, bottom;
  if (!bal || !bal->CellBounds(cell, ox, oy, left, top, right, bottom)) return false;
  // Bounds are half-open: with left 10 and right 20, px 19 hits and px 20 misses.
  return px >= left && px < right && py >= top && py < bottom;
}

bool HitPattern(const TBal* bal, int pattern, int32_t px, int32_t py, int32_t ox, int32_t oy) {
  if (!bal) return false;
  const AnimPattern* p = bal->Pattern(pattern);
  if (!p) return false;
  for (const AnimPatternItem& item : p->Items) {
    if (HitCell(bal, item.Cell, px, py, Offset(ox, item.Dx), Offset(oy, item.Dy))) return true;
  }
  return false;
}

int FindItemAt(const TBal* bal, int pattern, int32_t px, int32_t py) {
  if (!bal) return -1;
  const AnimPattern* p = bal->Pattern(pattern);
  if (!p) return -1;
  for (size_t i = 0; i < p->Items.size(); ++i) {
    // Items are tested at their own offsets only, so px and py count from the pattern's origin.
    if (HitCell(bal, p->Items[i].Cell, px, py, p->Items[i].Dx, p->Items[i].Dy)) return static_cast<int>(i);
  }
  return -1;
}

bool HitAnimation(const SOANM& anim, int32_t px, int32_t py) {
  // A stopped instance (negative Position) or one showing nothing is never hit; the test uses the
  // last drawn command, not Current.
  if (!anim.Bal || anim.Position < 0 || !anim.Shown) return false;
  const AnimCommand& c = anim.Shown->Command;
  if (c.Opcode() == kAnimShowCell) return HitCell(anim.Bal, c.Argument(), px, py, anim.X, anim.Y);
  if (c.Opcode() == kAnimShowPattern) return HitPattern(anim.Bal, c.Argument(), px, py, anim.X, anim.Y);
  return false;
}

Rect SequenceBounds(const TBal* bal, int sequence, int32_t x, int32_t y) {
  const AnimSequence* s = bal ? bal->Sequence(sequence) : nullptr;
  if (!s) return Rect{};
  Rect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  auto add = [&](int cell, int32_t cx, int32_t cy) {
    int32_t left, top, right, bottom;
    if (!bal->CellBounds(cell, cx, cy, left, top, right, bottom)) return;
    bounds = Rect{std::min(bounds.left, left), std::min(bounds.top, top), std::max(bounds.right, right),
                  std::max(bounds.bottom, bottom)};
  };
  for (const AnimCommand& c : s->Commands) {
    if (c.Opcode() == kAnimShowCell) {
      add(c.Argument(), x, y);
    } else if (c.Opcode() == kAnimShowPattern) {
      if (const AnimPattern* p = bal->Pattern(c.Argument())) {
        for (const AnimPatternItem& item : p->Items) add(item.Cell, Offset(x, item.Dx), Offset(y, item.Dy));
      }
    }
  }
  // If no cell added bounds, or every one had zero width, left is not below right and an empty
  // Rect is returned.
  return bounds.left < bounds.right ? bounds : Rect{};
}

void EraseAnimation(const AnimCanvas& canvas, SOANM& anim) {
  if (anim.Shown && anim.Bal) {
    const AnimCommand& c = anim.Shown->Command;
    if (c.Opcode() == kAnimShowCell) {
      // A null target restores into the screen, from the canvas background at the positions the
      // command was drawn at.
      RestoreCell(canvas, nullptr, canvas.Background, anim.X, anim.Y, c.Argument(), anim.Bal);
    } else if (c.Opcode() == kAnimShowPattern) {
      if (const AnimPattern* p = anim.Bal->Pattern(c.Argument())) {
        for (const AnimPatternItem& item : p->Items) {
          RestoreCell(canvas, nullptr, canvas.Background, Offset(anim.X, item.Dx), Offset(anim.Y, item.Dy), item.Cell,
                      anim.Bal);
        }
      }
    }
  }
  anim.Shown.reset();
}

void ResetAnimation(const AnimCanvas& canvas, SOANM& anim) {
  EraseAnimation(canvas, anim);
  // The next step starts from the first command with no wait pending.
  anim.Position = 0;
  anim.Wait = 0;
}

bool StepAnimation(const AnimCanvas& canvas, SOANM& anim) {
  const TBal* bal = anim.Bal;
  // True means the instance used this frame; a Position of -1 marks it stopped for good.
  if (!bal || anim.Position < 0) return false;
  const AnimSequence* sequence = bal->Sequence(anim.Sequence);
  if (!sequence) return false;
  const auto& commands = sequence->Commands;
  const int32_t n = static_cast<int32_t>(commands.size());
  if (anim.Position >= n) {
    anim.Position = -1;
    return false;
  }
  // An instance parked on a hold returns false on later calls yet keeps its Position, so it stays
  // shown and can still be hit.
  if (commands[static_cast<size_t>(anim.Position)].Opcode() == kAnimHold) return false;
  // Wait counts frames still owed: a show with WaitFrames 3 sets Wait to 3, the decrement leaves
  // 2, so the next two calls only count down and the command lasts three frames.
  if (anim.Wait > 0) {
    --anim.Wait;
    return true;
  }

  // A step reads at most a jump, then the sequence from its start up to the next command that
  // ends the step. Reading continues without end only when the first command is itself a jump
  // back to 0, which can never show anything: such a sequence stops.
  bool jumped = false;
  for (;;) {
    if (anim.Position >= n) {
      anim.Position = -1;
      return false;
    }
    const AnimCommand& c = commands[static_cast<size_t>(anim.Position)];
    anim.Current = c;
    anim.Wait = c.WaitFrames();
    switch (c.Opcode()) {
      case kAnimEnd:
        anim.Position = -1;
        return false;
      case kAnimShowCell:
      case kAnimShowPattern: {
        // When the very same command is shown again, for example after a jump back to a lone show
        // at 0, it is drawn over without first restoring the background.
        const bool same = anim.Shown && anim.Shown->Sequence == anim.Sequence && anim.Shown->Position == anim.Position;
        if (!same) EraseAnimation(canvas, anim);
        anim.Shown = ShownCommand{anim.Sequence, anim.Position, c};
        if (c.Opcode() == kAnimShowCell) {
          DrawCell(canvas, nullptr, bal, anim.X, anim.Y, c.Argument());
        } else {
          DrawPattern(canvas, nullptr, bal, anim.X, anim.Y, c.Argument());
        }
        ++anim.Position;
        --anim.Wait;
        return true;
      }
      case kAnimJump:
        // A jump naming its own position or one past the end, or a second jump within one step,
        // stops the instance; the argument is only checked here.
        if (c.Argument() == anim.Position || c.Argument() >= n || jumped) {
          anim.Position = -1;
          return false;
        }
        jumped = true;
        anim.Position = 0;  // the sequence restarts from its first command
        // The jump's own wait is served as frames before the restart.
        if (anim.Wait > 0) {
          --anim.Wait;
          return true;
        }
        continue;
      case kAnimHold:
        return true;
      case kAnimErase:
      case kAnimErase2:
        EraseAnimation(canvas, anim);
        ++anim.Position;
        --anim.Wait;
        return true;
      case kAnimRandomWait: {
        const uint32_t r = canvas.Random ? canvas.Random() : 0;
        // Example: argument 5 and r 12 give 12 % 5 + 1 = 3, left at 2 after the decrement, so two
        // calls only count down; with no Random or an argument of 0 or less nothing is waited.
        anim.Wait = static_cast<int32_t>(c.Argument() > 0 ? r % c.Argument() : 0) + 1;
        ++anim.Position;
        --anim.Wait;
        return true;
      }
      default:
        // Unknown commands hold the instance on themselves; the step ends even with a wait of 0.
        if (anim.Wait > 0) --anim.Wait;
        return true;
    }
  }
}

}  // namespace tessel::anim
