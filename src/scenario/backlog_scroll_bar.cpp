// The backlog view's scroll bar drawn from the parts of its picture set, or plainly without one.
#include "scenario/backlog_scroll_bar.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "graphics/compositor.h"
#include "graphics/dib_unit.h"
#include "graphics/picture_set.h"

namespace tessel {
namespace {

// Item indices double as event numbers: a press on item 0, 1 or 3 is reported through OnEvent as
// that index, which matches kScrollDownOneLine, kScrollUpOneLine and kScrollClose, and item 2
// reports only kScrollDragged.
constexpr int kItems = 4;
constexpr int kSliderItem = 2;

// The plain look: a 40-pixel column at the right edge of the screen.
constexpr int kBarX = 748;
constexpr int kBarWidth = 40;
// Each rectangle is used for an item whose set gives it no normal picture; right and bottom are
// exclusive.
constexpr Rect kPlainItems[kItems] = {
    {kBarX, 520, kBarX + kBarWidth, 552},  // down
    {kBarX, 8, kBarX + kBarWidth, 40},     // up
    {kBarX, 44, kBarX + kBarWidth, 92},    // the knob at the top of its track
    {kBarX, 558, kBarX + kBarWidth, 590},  // close
};
// The knob's top moves from 44 to 468; with the knob 48 pixels tall (92 - 44), its bottom reaches
// 468 + 48 = 516.
constexpr int kPlainTrackLow = 44;
constexpr int kPlainTrackHigh = 468;        // knob top at the end of the track (groove ends at 516)
constexpr uint32_t kPlainFace = 0x605048;   // 0x00BBGGRR
constexpr uint32_t kPlainHover = 0xB09880;  // lighter face under the pointer
constexpr uint32_t kPlainGroove = 0x302820;

// The pictures of one item, from the N, F and S parts; an item without `normal` is cleared whole
// by TakeParts. Only the slider reads `selected`, to find the ends of its track.
struct Item {
  TDIBUnit* normal = nullptr;
  TDIBUnit* focus = nullptr;
  TDIBUnit* selected = nullptr;
};

// `unit` must not be null.
Rect PictureRect(const TDIBUnit* unit, int x, int y) { return Rect{x, y, x + unit->Width, y + unit->Height}; }

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

Rect Union(const Rect& a, const Rect& b) {
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

class ScrollBar final : public BacklogScrollBar {
 public:
  // The order matters: parts are taken first, then the item rectangles, then the track, and the
  // restore area last, because each step reads the ones before.
  ScrollBar(TDIBBox* box, TMBF* set) : box_(box) {
    if (set != nullptr) TakeParts(*set);
    for (int i = 0; i < kItems; ++i)
      rects_[i] = items_[i].normal ? PictureRect(items_[i].normal, items_[i].normal->PosX, items_[i].normal->PosY)
                                   : kPlainItems[i];
    const Item& slider = items_[kSliderItem];
    if (slider.normal != nullptr) {
      // The artist places the knob's pictures at the two ends of its track.
      int low = 2000, high = -2000;
      for (const TDIBUnit* unit : {slider.selected, slider.normal, slider.focus}) {
        if (unit == nullptr) continue;
        low = std::min(low, unit->PosY);
        high = std::max(high, unit->PosY);
      }
      track_low_ = low;
      track_high_ = high;
    }
    // The restore area covers every item, the knob's whole sweep (track top to track end plus knob
    // height), the base and the groove, so Draw can repaint anything it drew before.
    area_ = rects_[0];
    for (const Rect& r : rects_) area_ = Union(area_, r);
    area_ = Union(area_, Rect{rects_[kSliderItem].left, track_low_, rects_[kSliderItem].right,
                              track_high_ + rects_[kSliderItem].bottom - rects_[kSliderItem].top});
    if (base_ != nullptr) area_ = Union(area_, PictureRect(base_, base_->PosX, base_->PosY));
    if (groove_ != nullptr) area_ = Union(area_, PictureRect(groove_, groove_->PosX, groove_->PosY));
  }

  void SetRange(int minimum, int maximum) override {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
  }
  void SetPosition(int position) override { position_ = std::clamp(position, minimum_, maximum_); }
  int Position() const override { return position_; }
  int Maximum() const override { return maximum_; }
  // Hiding drops hover and drag, so showing the bar again starts without a stale highlight or a
  // drag still held.
  void SetShown(bool shown) override {
    shown_ = shown;
    if (!shown) {
      hovered_ = -1;
      dragging_ = false;
    }
  }
  bool Shown() const override { return shown_; }
  void SetBackground(TDIBUnit* background) override { background_ = background; }

  Rect Thumb() const override {
    const Rect& knob = rects_[kSliderItem];
    const int top = track_low_ + KnobOffset();
    return Rect{knob.left, top, knob.right, top + knob.bottom - knob.top};
  }

  // Layers go background, base, groove, items. The plain groove is filled only when there is
  // neither a groove part nor a knob picture. A hot item uses its focus picture when it has one
  // and its normal picture otherwise.
  void Draw() override {
    if (!shown_ || box_ == nullptr || !box_->Screen) return;
    TDIBUnit* screen = box_->Screen.get();
    if (background_ != nullptr) {
      box_->CopyRect(screen, area_.left, area_.top, background_, area_.left, area_.top, area_.right - area_.left,
                     area_.bottom - area_.top);
    }
    if (base_ != nullptr) box_->Draw(screen, base_, base_->PosX, base_->PosY);
    if (groove_ != nullptr) {
      box_->Draw(screen, groove_, groove_->PosX, groove_->PosY);
    } else if (items_[kSliderItem].normal == nullptr) {
      const Rect& knob = rects_[kSliderItem];
      FillRect(Rect{knob.left + 14, track_low_, knob.right - 14, track_high_ + knob.bottom - knob.top}, kPlainGroove);
    }
    for (int i = 0; i < kItems; ++i) {
      const bool hot = hovered_ == i || (i == kSliderItem && dragging_);
      const Rect r = i == kSliderItem ? Thumb() : rects_[i];
      TDIBUnit* picture = hot && items_[i].focus != nullptr ? items_[i].focus : items_[i].normal;
      if (picture != nullptr) {
        box_->Draw(screen, picture, r.left, r.top);
      } else {
        FillRect(r, hot ? kPlainHover : kPlainFace);
      }
    }
  }

  // While dragging, every move goes to DragTo whatever x is. Otherwise the bar redraws only when
  // the hovered item changes, and the focus sound plays only when the pointer enters an item, not
  // when it leaves one.
  bool MouseMove(int x, int y) override {
    if (!shown_) return false;
    if (dragging_) {
      DragTo(y);
      return true;
    }
    const int hit = HitTest(x, y);
    if (hit != hovered_) {
      hovered_ = hit;
      if (hit >= 0 && OnSound) OnSound(1);
      Draw();
    }
    return hit >= 0;
  }

  // Only button 0 acts. A press on the knob starts a drag and keeps the offset from the knob's
  // top, so the knob does not jump to the pointer.
  bool MouseDown(int button, int x, int y) override {
    dragging_ = false;
    if (!shown_ || button != 0) return false;
    const int hit = HitTest(x, y);
    if (hit < 0) return false;
    if (hit == kSliderItem) {
      dragging_ = true;
      grab_y_ = y - Thumb().top;
      return true;
    }
    if (OnSound) OnSound(0);
    if (OnEvent) OnEvent(hit);
    return true;
  }

  void MouseUp() override { dragging_ = false; }

 private:
  // A part name is a kind letter, an optional V or H for a slider, one more character, then the
  // item name. Example: "NV_KNOB" gives letter N and item "KNOB". A new item name takes the next
  // free index in order of first appearance.
  void TakeParts(TMBF& set) {
    std::array<std::string, kItems> names;
    int count = 0;
    base_ = set.Base.get();
    for (int p = 0; p < set.PartCount(); ++p) {
      const std::string_view name = set.Parts[p].Name;
      if (name.size() < 3) continue;
      const char letter = name[0];
      if (letter == 'P') {
        if (name.substr(2) == "TRACK" && groove_ == nullptr) groove_ = set.Part(p);
        continue;
      }
      // D and O parts still claim an item index by their name, but only N, F and S pictures are
      // kept.
      if (std::string_view("SDNFO").find(letter) == std::string_view::npos) continue;
      const bool slider = name[1] == 'V' || name[1] == 'H';
      const std::string_view item_name = name.substr(slider ? 3 : 2);
      int index = 0;
      while (index < count && names[index] != item_name) ++index;
      if (index == count) {
        if (count == kItems) continue;  // items past the fourth mean nothing to the bar
        names[count++] = std::string(item_name);
      }
      TDIBUnit* unit = set.Part(p);
      if (letter == 'N') items_[index].normal = unit;
      if (letter == 'F') items_[index].focus = unit;
      if (letter == 'S') items_[index].selected = unit;
    }
    // An item without a normal picture keeps the plain look as a whole.
    for (Item& item : items_) {
      // Clearing also drops a lone focus picture, so the item falls back to its plain rectangle
      // and plain fill.
      if (item.normal == nullptr) item = Item{};
    }
  }

  // Position maps linearly onto the track, truncated; int64 keeps the product from overflowing.
  // Example: range 0..100, track 44..468 (424), position 50: 50 * 424 / 100 = 212, so the knob top
  // is at 256.
  int KnobOffset() const {
    if (maximum_ == minimum_ || track_high_ <= track_low_) return 0;
    return static_cast<int>((position_ - minimum_) * static_cast<int64_t>(track_high_ - track_low_) /
                            (maximum_ - minimum_));
  }

  // This is the inverse of KnobOffset, rounded to the nearest position. Example: range 0..100,
  // track 44..468, knob top at 256 gives p = 212 and (21200 + 212) / 424 = 50.
  void DragTo(int y) {
    if (maximum_ == minimum_ || track_high_ <= track_low_) return;
    const int p = std::clamp(y - grab_y_, track_low_, track_high_) - track_low_;
    const int range = track_high_ - track_low_;
    const int position = minimum_ + (p * (maximum_ - minimum_) + range / 2) / range;
    if (position == position_) return;
    position_ = position;
    Draw();
    if (OnEvent) OnEvent(kScrollDragged);
  }

  // Items are tried in index order and the first hit wins; the slider is tested at its current
  // thumb. The opacity test uses coordinates relative to the rectangle's top-left corner.
  int HitTest(int x, int y) const {
    for (int i = 0; i < kItems; ++i) {
      const Rect r = i == kSliderItem ? Thumb() : rects_[i];
      if (!Inside(r, x, y)) continue;
      // A picture's transparent pixels are not part of the button.
      const TDIBUnit* picture = items_[i].normal;
      if (picture != nullptr && !picture->IsOpaqueAt(x - r.left, y - r.top)) continue;
      return i;
    }
    return -1;
  }

  void FillRect(const Rect& r, uint32_t colour) {
    for (int y = r.top; y < r.bottom; ++y) box_->HLine(box_->Screen.get(), r.left, y, r.right - r.left, colour);
  }

  TDIBBox* box_;
  std::array<Item, kItems> items_{};
  std::array<Rect, kItems> rects_{};
  TDIBUnit* base_ = nullptr;
  TDIBUnit* groove_ = nullptr;
  TDIBUnit* background_ = nullptr;
  Rect area_;
  // These plain track ends stay unless the slider has a normal picture.
  int track_low_ = kPlainTrackLow;
  int track_high_ = kPlainTrackHigh;
  int minimum_ = 0;
  int maximum_ = 0;
  int position_ = 0;
  bool shown_ = false;
  int hovered_ = -1;
  bool dragging_ = false;
  // The distance from the knob's top to the press point, held for the whole drag.
  int grab_y_ = 0;
};

}  // namespace

// A null `set` leaves every item plain.
std::unique_ptr<BacklogScrollBar> MakeBacklogScrollBar(TDIBBox* box, TMBF* set) {
  return std::make_unique<ScrollBar>(box, set);
}

}  // namespace tessel
