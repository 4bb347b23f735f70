// The compositor's animation files (Balloons) and its animation drawing, which runs on the screen,
// AnimBackground, the blend table and CellRect.
#include <algorithm>

#include "formats/animation.h"
#include "graphics/anim_draw.h"
#include "graphics/compositor.h"

namespace tessel {
namespace {

anim::AnimCanvas Canvas(TDIBBox& box) {
  anim::AnimCanvas canvas;
  canvas.Screen = box.Screen.get();
  canvas.Background = box.AnimBackground;
  canvas.Table = &box.BlendTable;
  canvas.CellRect = &box.CellRect;
  if (box.AnimRandom) {
    canvas.Random = box.AnimRandom;
  } else {
    canvas.Random = [&box] { return box.Random.Next(); };
  }
  return canvas;
}

// The registry holds one reference; instances that still use the file keep it alive.
void ReleaseBal(TBal* bal) { bal->Release(); }

}  // namespace

TBal* TDIBBox::LoadBalloon(platform::FileHandle handle, uint32_t size, std::string_view name) {
  RegistryPtr<TBal> bal(new TBal, &ReleaseBal);
  // A damaged file keeps what could be read; one that is not an animation file at all leaves the
  // handle open, which is closed here as the caller expects. Either way the (possibly empty) file is
  // registered, so that its users find it and draw nothing. Reads stay inside the entry's `size`.
  bool closed = false;
  bal->Load(handle, size, &closed);
  if (!closed) platform::Close(handle);
  bal->Name = std::string(name);
  Balloons.push_back(std::move(bal));
  return Balloons.back().get();
}

TBal* TDIBBox::FindBalloon(std::string_view name) {
  auto it = std::find_if(Balloons.begin(), Balloons.end(), [&](const RegistryPtr<TBal>& b) { return b->Name == name; });
  return it == Balloons.end() ? nullptr : it->get();
}

void TDIBBox::DrawCell(TDIBUnit* unit, TBal* bal, int32_t x, int32_t y, int32_t cell) {
  anim::DrawCell(Canvas(*this), unit, bal, x, y, cell);
}

void TDIBBox::RestoreCell(TDIBUnit* unit, TDIBUnit* from, int32_t x, int32_t y, int32_t cell, TBal* bal) {
  anim::RestoreCell(Canvas(*this), unit, from, x, y, cell, bal);
}

void TDIBBox::DrawPattern(TDIBUnit* unit, TBal* bal, int32_t x, int32_t y, int32_t pattern) {
  anim::DrawPattern(Canvas(*this), unit, bal, x, y, pattern);
}

void TDIBBox::DrawPatternByName(TDIBUnit* unit, TBal* bal, int32_t x, int32_t y, std::string_view name) {
  anim::DrawPatternByName(Canvas(*this), unit, bal, x, y, name);
}

void TDIBBox::ErasePatternByName(TDIBUnit* unit, TDIBUnit* from, int32_t x, int32_t y, std::string_view name,
                                 TBal* bal) {
  anim::ErasePatternByName(Canvas(*this), unit, from, x, y, name, bal);
}

bool TDIBBox::HitCell(TBal* bal, int32_t cell, int32_t px, int32_t py, int32_t ox, int32_t oy) {
  return anim::HitCell(bal, cell, px, py, ox, oy);
}

bool TDIBBox::HitPattern(TBal* bal, int32_t pattern, int32_t px, int32_t py, int32_t ox, int32_t oy) {
  return anim::HitPattern(bal, pattern, px, py, ox, oy);
}

int32_t TDIBBox::FindItemAt(TBal* bal, int32_t pattern, int32_t px, int32_t py) {
  return anim::FindItemAt(bal, pattern, px, py);
}

bool TDIBBox::HitAnimation(SOANM* instance, int32_t px, int32_t py) {
  return instance && anim::HitAnimation(*instance, px, py);
}

bool TDIBBox::StepAnimation(SOANM* instance) { return instance && anim::StepAnimation(Canvas(*this), *instance); }

void TDIBBox::EraseAnimation(SOANM* instance) {
  if (instance) anim::EraseAnimation(Canvas(*this), *instance);
}

void TDIBBox::ResetAnimation(SOANM* instance) {
  if (instance) anim::ResetAnimation(Canvas(*this), *instance);
}

}  // namespace tessel
