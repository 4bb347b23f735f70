// Drawing, stepping, erasing and hit-testing of animation cells, patterns and running instances.
// The compositor forwards its animation operations here with its screen, background unit, blend
// table and cell rectangle.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/rect.h"
#include "formats/animation.h"
#include "formats/dib_unit.h"
#include "graphics/pixel_ops.h"

namespace tessel::anim {

// What animation drawing needs from its owner.
struct AnimCanvas {
  TDIBUnit* Screen = nullptr;      // target of null unit arguments and of running instances; marked dirty
  TDIBUnit* Background = nullptr;  // running instances restore the pixels under their last picture from it
  const BlendTable* Table = nullptr;
  Rect* CellRect = nullptr;          // receives the rectangle (inclusive) of the last 32-bit cell drawn
  std::function<uint32_t()> Random;  // for the random wait; a wait of 1 frame when unset
};

// One cell with its top-left corner at (x + cell x offset, y + cell y offset); nothing when the cell
// has no bitmap or that corner lies outside the unit; cut at the unit's right and bottom edges.
void DrawCell(const AnimCanvas& canvas, TDIBUnit* unit, const TBal* bal, int32_t x, int32_t y, int cell);
// Copies `from` into `unit` over the area that DrawCell would paint (8-bit cells with transparency:
// only where the index is not 0).
void RestoreCell(const AnimCanvas& canvas, TDIBUnit* unit, const TDIBUnit* from, int32_t x, int32_t y, int cell,
                 const TBal* bal);
// Every item of a pattern, from the last to the first, at (x + dx, y + dy).
void DrawPattern(const AnimCanvas& canvas, TDIBUnit* unit, const TBal* bal, int32_t x, int32_t y, int pattern);
// The same by name; only into a unit that stands for a device surface (the screen).
void DrawPatternByName(const AnimCanvas& canvas, TDIBUnit* unit, const TBal* bal, int32_t x, int32_t y,
                       std::string_view name);
void ErasePatternByName(const AnimCanvas& canvas, TDIBUnit* unit, const TDIBUnit* from, int32_t x, int32_t y,
                        std::string_view name, const TBal* bal);

// Hit tests compare with [left, left + width) x [top, top + height) of each cell, ignoring
// transparency.
bool HitCell(const TBal* bal, int cell, int32_t px, int32_t py, int32_t ox, int32_t oy);
bool HitPattern(const TBal* bal, int pattern, int32_t px, int32_t py, int32_t ox, int32_t oy);
int FindItemAt(const TBal* bal, int pattern, int32_t px, int32_t py);
bool HitAnimation(const SOANM& anim, int32_t px, int32_t py);

// The rectangle (right and bottom exclusive) holding every cell that the sequence's show commands
// paint with the instance at (x, y); {0, 0, 0, 0} when it shows nothing.
Rect SequenceBounds(const TBal* bal, int sequence, int32_t x, int32_t y);

// Advances a running instance by one frame, drawing into the screen. False when it is stopped
// (or holds); every call ends after a bounded number of commands.
bool StepAnimation(const AnimCanvas& canvas, SOANM& anim);
// Restores from the background the pixels under the shown picture, and forgets it.
void EraseAnimation(const AnimCanvas& canvas, SOANM& anim);
// EraseAnimation, then the sequence starts again from its first command.
void ResetAnimation(const AnimCanvas& canvas, SOANM& anim);

}  // namespace tessel::anim
