// The backlog view's scroll bar: a menu of the menu manager from its picture set, or drawn plainly.
#include "scenario/backlog/backlog_scroll_bar.h"

#include <algorithm>

#include "formats/dib_unit.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"

namespace tessel {
namespace {

constexpr int kItems = 4;
constexpr int kSliderItem = 2;

// The plain look: a 40-pixel column at the right edge of the screen.
constexpr int kBarX = 748;
constexpr int kBarWidth = 40;
constexpr Rect kPlainItems[kItems] = {
    {kBarX, 520, kBarX + kBarWidth, 552},  // down
    {kBarX, 8, kBarX + kBarWidth, 40},     // up
    {kBarX, 44, kBarX + kBarWidth, 92},    // the knob at the top of its track
    {kBarX, 558, kBarX + kBarWidth, 590},  // close
};
constexpr int kPlainTrackLow = 44;
constexpr int kPlainTrackHigh = 468;        // knob top at the end of the track (groove ends at 516)
constexpr uint32_t kPlainFace = 0x605048;   // 0x00BBGGRR
constexpr uint32_t kPlainHover = 0xB09880;  // lighter face under the pointer
constexpr uint32_t kPlainGroove = 0x302820;

Rect PictureRect(const TDIBUnit& unit, int x, int y) { return Rect{x, y, x + unit.Width, y + unit.Height}; }

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

Rect Union(const Rect& a, const Rect& b) {
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

class PlainScrollBar final : public BacklogScrollBar {
 public:
  explicit PlainScrollBar(TDIBBox* box) : box_(box) {
    area_ = kPlainItems[0];
    for (const Rect& r : kPlainItems) area_ = Union(area_, r);
    area_ = Union(area_, Rect{kBarX, kPlainTrackLow, kBarX + kBarWidth, kPlainTrackHigh + ThumbHeight()});
  }

  void SetRange(int minimum, int maximum) override {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
  }
  void SetPosition(int position) override { position_ = std::clamp(position, minimum_, maximum_); }
  int Position() const override { return position_; }
  int Maximum() const override { return maximum_; }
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
    const int top = kPlainTrackLow + KnobOffset();
    return Rect{kBarX, top, kBarX + kBarWidth, top + ThumbHeight()};
  }

  void Draw() override {
    if (!shown_ || box_ == nullptr || !box_->Screen) return;
    TDIBUnit* screen = box_->Screen.get();
    if (background_ != nullptr) {
      box_->CopyRect(screen, area_.left, area_.top, background_, area_.left, area_.top, area_.right - area_.left,
                     area_.bottom - area_.top);
    }
    FillRect(Rect{kBarX + 14, kPlainTrackLow, kBarX + kBarWidth - 14, kPlainTrackHigh + ThumbHeight()}, kPlainGroove);
    for (int i = 0; i < kItems; ++i) {
      const bool hot = hovered_ == i || (i == kSliderItem && dragging_);
      FillRect(i == kSliderItem ? Thumb() : kPlainItems[i], hot ? kPlainHover : kPlainFace);
    }
  }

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
  static int ThumbHeight() { return kPlainItems[kSliderItem].bottom - kPlainItems[kSliderItem].top; }

  int KnobOffset() const {
    if (maximum_ == minimum_) return 0;
    return static_cast<int>((position_ - minimum_) * static_cast<int64_t>(kPlainTrackHigh - kPlainTrackLow) /
                            (maximum_ - minimum_));
  }

  void DragTo(int y) {
    if (maximum_ == minimum_) return;
    const int p = std::clamp(y - grab_y_, kPlainTrackLow, kPlainTrackHigh) - kPlainTrackLow;
    const int range = kPlainTrackHigh - kPlainTrackLow;
    const int position = minimum_ + (p * (maximum_ - minimum_) + range / 2) / range;
    if (position == position_) return;
    position_ = position;
    Draw();
    if (OnEvent) OnEvent(kScrollDragged);
  }

  int HitTest(int x, int y) const {
    for (int i = 0; i < kItems; ++i) {
      if (Inside(i == kSliderItem ? Thumb() : kPlainItems[i], x, y)) return i;
    }
    return -1;
  }

  void FillRect(const Rect& r, uint32_t colour) {
    for (int y = r.top; y < r.bottom; ++y) box_->HLine(box_->Screen.get(), r.left, y, r.right - r.left, colour);
  }

  TDIBBox* box_;
  TDIBUnit* background_ = nullptr;
  Rect area_;
  int minimum_ = 0;
  int maximum_ = 0;
  int position_ = 0;
  bool shown_ = false;
  int hovered_ = -1;
  bool dragging_ = false;
  int grab_y_ = 0;
};

// The bar as a menu: the menu's slider value is the position; its items report through OnEvent.
class MenuScrollBar final : public BacklogScrollBar {
 public:
  MenuScrollBar(TDIBBox& box, std::unique_ptr<TMenuMan> menu) : box_(box), menu_(std::move(menu)) {
    // Pictures are drawn straight onto the screen, whose bar area Draw restores first.
    menu_->background = nullptr;
    menu_->SetShown(false);
    menu_->OnCommand = [this](int item) {
      if (item >= 0 && item < kItems && item != kSliderItem && OnEvent) OnEvent(item);
    };
    menu_->OnSound = [this](int event) {
      if (OnSound) OnSound(event);
    };
    // The area Draw restores: every item picture at its own place (the knob's pictures mark both
    // ends of its track) and every free part.
    bool first = true;
    auto add = [&](const TDIBUnit* unit) {
      if (unit == nullptr) return;
      const Rect r = PictureRect(*unit, unit->PosX, unit->PosY);
      area_ = first ? r : Union(area_, r);
      first = false;
    };
    for (int i = 0; i < menu_->ItemCount(); ++i) {
      const tagMENUITEM& item = *menu_->Item(i);
      for (const TDIBUnit* unit : {item.S, item.D, item.N, item.F, item.O}) add(unit);
    }
    for (int i = 0; i < menu_->PartCount(); ++i) add(menu_->GetPartPicture(i));
  }

  void SetRange(int minimum, int maximum) override {
    maximum = std::max(minimum, maximum);
    // Each bound is clamped against the other: the one that keeps them ordered goes first.
    if (minimum > menu_->GetMaximum(kSliderItem)) {
      menu_->SetMaximum(kSliderItem, maximum);
      menu_->SetMinimum(kSliderItem, minimum);
    } else {
      menu_->SetMinimum(kSliderItem, minimum);
      menu_->SetMaximum(kSliderItem, maximum);
    }
    menu_->SetValue(kSliderItem, menu_->GetValue(kSliderItem));
  }
  void SetPosition(int position) override { menu_->SetValue(kSliderItem, position); }
  int Position() const override { return menu_->GetValue(kSliderItem); }
  int Maximum() const override { return menu_->GetMaximum(kSliderItem); }
  void SetShown(bool shown) override {
    menu_->SetShown(shown);
    // A hidden bar forgets its drag and its focus; the next move finds the focus again.
    menu_->MouseUp();
    menu_->SetLocked(false);
  }
  bool Shown() const override { return menu_->Shown(); }
  void SetBackground(TDIBUnit* background) override { background_ = background; }

  Rect Thumb() const override {
    const tagMENUITEM& knob = *menu_->Item(kSliderItem);
    const TDIBUnit* picture = knob.N != nullptr ? knob.N : knob.F;
    const int top = knob.track_low + knob.knob_offset;
    return PictureRect(*picture, picture->PosX, top);
  }

  void Draw() override {
    if (!menu_->Shown() || !box_.Screen) return;
    if (background_ != nullptr) {
      box_.CopyRect(box_.Screen.get(), area_.left, area_.top, background_, area_.left, area_.top,
                    area_.right - area_.left, area_.bottom - area_.top);
    }
    menu_->DrawPart(kGroovePart);
    menu_->Draw();
  }

  bool MouseMove(int x, int y) override {
    if (!menu_->Shown()) return false;
    const int before = Position();
    const bool changed = menu_->OnMouseMove(0, x, y);
    if (Position() != before) {
      if (OnEvent) OnEvent(kScrollDragged);  // the owner redraws the view with the bar
    } else if (changed) {
      Draw();
    }
    return changed || menu_->Focus() >= 0;
  }

  bool MouseDown(int button, int x, int y) override {
    if (!menu_->Shown()) return false;
    // The press acts on the item under it, also when no move brought the pointer there.
    if (menu_->MouseMove(x, y)) Draw();
    return menu_->MouseDown(button, 0, x, y);
  }

  void MouseUp() override { menu_->MouseUp(); }

 private:
  static constexpr const char* kGroovePart = "TRACK";

  TDIBBox& box_;
  std::unique_ptr<TMenuMan> menu_;
  TDIBUnit* background_ = nullptr;
  Rect area_;
};

// Items 0, 1 and 3 buttons the pointer can hit, item 2 a vertical slider.
bool HasScrollBarItems(const TMenuMan& menu) {
  if (menu.ItemCount() < kItems) return false;
  for (int i = 0; i < kItems; ++i) {
    const tagMENUITEM& item = *menu.Item(i);
    if (item.N == nullptr && item.F == nullptr) return false;
    if (((item.kind & kItemVertical) != 0) != (i == kSliderItem)) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<BacklogScrollBar> MakePlainBacklogScrollBar(TDIBBox* box) {
  return std::make_unique<PlainScrollBar>(box);
}

std::unique_ptr<BacklogScrollBar> MakeMenuBacklogScrollBar(TDIBBox* box, std::unique_ptr<TMenuMan> menu) {
  if (box == nullptr || menu == nullptr || !HasScrollBarItems(*menu)) return nullptr;
  return std::make_unique<MenuScrollBar>(*box, std::move(menu));
}

}  // namespace tessel
