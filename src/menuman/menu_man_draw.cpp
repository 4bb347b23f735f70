// TMenuMan drawing: the base picture, each item's picture for its state, the focused item's overlay,
// a slider's knob erased from its old place, and free parts on request.
#include "graphics/compositor.h"
#include "menuman/menu_man.h"

namespace tessel {

Point TMenuMan::DrawnPosition(const tagMENUITEM& item, const TDIBUnit& picture) const {
  Point at{picture.PosX, picture.PosY};
  if (item.kind & kItemVertical) {
    at.y = item.track_low + item.knob_offset;
  } else if (item.kind & kItemHorizontal) {
    at.x = item.track_low + item.knob_offset;
  }
  return at;
}

// Onto the screen, or laid over the clean background picture when asked and one is set (only a
// picture with alpha can be laid over it; any other covers its area anyway).
void TMenuMan::Put(TDIBUnit* picture, int32_t x, int32_t y, bool over_background) {
  if (over_background && background && picture->BytesPerPixel == 4) {
    box_.Composite(nullptr, background, x, y, picture);
  } else {
    box_.Draw(nullptr, picture, x, y);
  }
}

// Erases a knob's old place: the base picture's pixels under the knob's non-transparent pixels go
// back to the screen, instead of a redraw of the whole base.
void TMenuMan::CopyBackKnob(TDIBUnit* knob, int32_t x, int32_t y) {
  TDIBUnit* screen = box_.Screen.get();
  if (!screen) return;
  if (base_->PosX == 0 && base_->PosY == 0 && base_->Width == screen->Width && base_->Height == screen->Height) {
    box_.MaskedCopy(nullptr, base_, x, y, knob);
  } else {
    // A base smaller than the screen shares no coordinates with it: its rectangle under the knob.
    box_.CopyRect(nullptr, x, y, base_, x - base_->PosX, y - base_->PosY, knob->Width, knob->Height);
  }
}

void TMenuMan::Draw() {
  if (!shown_ || !active_) return;
  if (base_ && loaded_) Put(base_, base_->PosX, base_->PosY, true);
  const bool over_background = background && !base_;
  for (int i = 0; i < ItemCount(); ++i) {
    tagMENUITEM& item = items_[static_cast<size_t>(i)];
    if (!item.shown) continue;
    item.focused = (i == focus_);
    TDIBUnit* picture = nullptr;
    if (!item.enabled) {
      picture = item.D;
    } else if (item.held) {
      picture = item.S;
    } else if (auto_redraw && item.focused) {
      picture = item.checked ? item.S : item.F;
      if (!picture) picture = item.N;
    } else if (item.selected) {
      picture = item.S;
    } else {
      picture = item.checked ? item.S : item.N;
    }
    if (picture) {
      const Point at = DrawnPosition(item, *picture);
      if (item.IsSlider() && base_ && item.last_x >= 0) CopyBackKnob(picture, item.last_x, item.last_y);
      Put(picture, at.x, at.y, over_background);
      item.last_x = at.x;
      item.last_y = at.y;
      item.dirty = 0;
    }
    if (item.focused && item.O) {
      Put(item.O, item.O->PosX, item.O->PosY, over_background);
      item.dirty = 0;
    }
  }
  if (OnDraw) OnDraw(*this);
}

void TMenuMan::DrawBase() {
  if (base_) box_.Draw(nullptr, base_, base_->PosX, base_->PosY);
}

void TMenuMan::DrawPart(std::string_view part_name) {
  for (const tagPARTSITEM& part : parts_) {
    if (part.name != part_name) continue;
    if (part.picture) box_.Draw(nullptr, part.picture, part.picture->PosX, part.picture->PosY);
    return;
  }
}

void TMenuMan::DrawPartToBase(std::string_view part_name) {
  if (!base_) return;
  for (const tagPARTSITEM& part : parts_) {
    if (part.name != part_name) continue;
    // Part positions are screen positions; the base picture sits at its own.
    if (part.picture)
      box_.Draw(base_, part.picture, part.picture->PosX - base_->PosX, part.picture->PosY - base_->PosY);
    return;
  }
}

}  // namespace tessel
