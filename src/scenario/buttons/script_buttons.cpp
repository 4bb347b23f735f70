// Choices, script buttons and link words: the button list with the looks each button is drawn
// from (text boxes, ".bal" files, picture sets), focus by mouse and keys, clicks that jump to a
// target, and the underlined hot zones of link words. A button whose resource cannot be found is
// dropped; a restored one whose resource is gone stays in the list but draws nothing and cannot
// be focused. Without a compositor no button is made.
#include "scenario/buttons/script_buttons.h"

#include <algorithm>
#include <utility>

#include "formats/animation.h"
#include "formats/archive.h"
#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/records/run_state.h"
#include "scenario/records/variables.h"
#include "scenario/sound/scenario_sound.h"

namespace tessel {

// What a button is drawn from, and the screen under it.
struct ButtonLook {
  // Owned renderings of a text button's label on its frames, one per look.
  std::unique_ptr<TDIBUnit> normal, focus;  // kind 0: the rendered looks
  // This is grabbed once in Add; DrawLook and Erase draw it back to clear the button's old look.
  std::unique_ptr<TDIBUnit> under;          // the screen under `area` when the button was drawn
  Rect area{};                              // what the looks cover (right and bottom exclusive)
  std::unique_ptr<SOANM> animation;         // kind 2
  TBal* bal = nullptr;                      // kinds 1, 2, 3 (the compositor's)
  TMBF* set = nullptr;                      // kind 4 (the compositor's)
  // Set only when MakeLook or MakeTextLooks succeeds. An unusable button still holds its index but
  // is skipped for drawing, erasing, hovering and key focus.
  bool usable = false;
};

namespace {

constexpr uint32_t kHotZoneColour = 0xFFFF00;  // yellow underline of a hovered link word
// Sequence 0 is the idle loop. RestartAnimation leaves the running sequence alone when the ".bal"
// lacks the one asked for.
constexpr int kFocusSequence = 1;              // animated buttons: hover and click animations
constexpr int kClickSequence = 2;

bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Empty rectangles never enlarge the union, so joining into an empty start just takes the first
// real rectangle instead of stretching it to the origin.
void Join(Rect& into, const Rect& r) {
  if (Empty(r)) return;
  if (Empty(into)) {
    into = r;
    return;
  }
  into = Rect{std::min(into.left, r.left), std::min(into.top, r.top), std::max(into.right, r.right),
              std::max(into.bottom, r.bottom)};
}

// The area a pattern's cells cover at (x, y).
Rect PatternRect(const TBal& bal, int pattern_index, int x, int y) {
  // The result stays empty when the pattern is missing or none of its cells reports bounds.
  Rect area{};
  const AnimPattern* pattern = bal.Pattern(pattern_index);
  if (pattern == nullptr) return area;
  for (const AnimPatternItem& item : pattern->Items) {
    Rect cell{};
    if (bal.CellBounds(item.Cell, x + item.Dx, y + item.Dy, cell.left, cell.top, cell.right, cell.bottom))
      Join(area, cell);
  }
  return area;
}

Rect UnitRect(const TDIBUnit& unit, int x, int y) { return Rect{x, y, x + unit.Width, y + unit.Height}; }

// A usable picture-set part: its picture decoded.
TDIBUnit* SetPart(TMBF* set, int index) {
  // Buttons use part 1 as the normal look and part 0 as the focus look. An index past the part
  // count, or a part whose picture is not decoded, gives null.
  TDIBUnit* part = set != nullptr && index < set->PartCount() ? set->Part(index) : nullptr;
  return part != nullptr && part->HasImage ? part : nullptr;
}

// An animated button plays `sequence` from its start, when its ".bal" has one.
void RestartAnimation(ButtonLook& look, int sequence) {
  // Needs a kind-2 look with both `bal` and `animation` set. Zeroing Position and Wait makes the
  // sequence start at once from its first frame.
  if (look.bal->Sequence(sequence) == nullptr) return;
  look.animation->Sequence = sequence;
  look.animation->Position = 0;
  look.animation->Wait = 0;
}

// The frame picture of a text box copied, with `text` drawn in colour `colour` where `layout` puts
// it.
std::unique_ptr<TDIBUnit> RenderLook(TDIBBox& box, const TDIBUnit& frame, tagTXTLAYOUT* layout, std::string_view text,
                                     int colour) {
  // The frame is cloned so the text box's own picture stays clean. The box's colour index is
  // restored afterwards so later text keeps its colour.
  std::unique_ptr<TDIBUnit> unit = frame.Clone();
  const int32_t saved = box.ColourIndex;
  box.ColourIndex = colour;
  box.DrawString(unit.get(), layout, text);
  box.ColourIndex = saved;
  return unit;
}

}  // namespace

ScriptButtons::ScriptButtons(const ButtonParts& parts) : parts_(parts) {}
ScriptButtons::~ScriptButtons() = default;

// Requests are handed over once: the pending set is returned and reset to empty.
ButtonRequests ScriptButtons::TakeRequests() { return std::exchange(requests_, {}); }

// ---- records

void ScriptButtons::Choice(std::string_view label, std::string_view target) {
  // Choices take the text boxes "SELECT1", "SELECT2" and so on by their count. Example: with two
  // buttons already listed, the next choice uses "SELECT3". A choice past the limit, or one
  // without a box, is silently dropped.
  TDIBBox* box = box_;
  if (box == nullptr || buttons_.size() >= static_cast<size_t>(kMaxScriptButtons)) return;
  tagSBUTTON button;
  button.resource = "SELECT" + std::to_string(buttons_.size() + 1);
  button.label = std::string(label);
  button.target = std::string(target);
  const tagTXTLAYOUT* layout = box->FindLayout(button.resource);
  if (layout == nullptr) return;
  ButtonLook look;
  if (!MakeTextLooks(button, look, button.resource, layout->FrameX, layout->FrameY)) return;
  Add(std::move(button), std::move(look));
}

// The cursor set here places text buttons made by Define, each one moving it by (dx, dy). Example:
// Layout(0, 0, 0, 40) puts three text buttons at the box's frame Y, then +40, then +80.
void ScriptButtons::Layout(int x, int y, int dx, int dy) {
  layout_x_ = x;
  layout_y_ = y;
  layout_dx_ = dx;
  layout_dy_ = dy;
  text_button_names_.clear();
  TDIBBox* box = box_;
  if (box != nullptr && parts_.pictures.WorkUnit() != nullptr) {
    box->Draw(nullptr, parts_.pictures.WorkUnit(), 0, 0);
    // The copy wiped the message window off the screen: it counts as hidden until its next page,
    // so a save made now restores without it, as the screen shows.
    requests_.window_wiped = true;
  }
  Redraw();
}

// Only the first button with this label goes. It is erased before its entries are removed, because
// Erase reads its look. `clicked_` shifts down when a button before it is removed.
void ScriptButtons::Remove(std::string_view name) {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].label != name) continue;
    Erase(static_cast<int>(i));
    buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(i));
    looks_.erase(looks_.begin() + static_cast<std::ptrdiff_t>(i));
    focused_ = last_focused_ = -1;
    if (clicked_ == static_cast<int>(i)) clicked_ = -1;
    if (clicked_ > static_cast<int>(i)) --clicked_;
    Redraw();
    return;
  }
}

// The first letter chooses the kind: M picture set (4), A animation (2), O pattern (1); anything
// else names a text box. The resource is loaded before the look is made, so a first use finds it.
void ScriptButtons::Define(int x, int y, std::string_view name, std::string_view target,
                           std::string_view kind_and_box) {
  TDIBBox* box = box_;
  if (box == nullptr || kind_and_box.empty() || buttons_.size() >= static_cast<size_t>(kMaxScriptButtons)) return;
  tagSBUTTON button;
  button.label = std::string(name);
  button.target = std::string(target);
  button.x = x;
  button.y = y;
  const char kind = kind_and_box[0];
  ButtonLook look;
  if (kind == 'M' || kind == 'A' || kind == 'O') {
    button.resource = std::string(kind_and_box.substr(1));
    button.kind = kind == 'M' ? 4 : kind == 'A' ? 2 : 1;
    LoadResource(button);
    if (!MakeLook(button, look)) return;
    if (button.kind == 4) {
      // This is non-null, because MakeLook has just succeeded with this same part.
      const TDIBUnit& normal = *SetPart(look.set, 1);
      button.left = x + normal.PosX;
      button.top = y + normal.PosY;
      button.right = button.left + normal.Width;
      button.bottom = button.top + normal.Height;
    } else {
      button.left = look.area.left;
      button.top = look.area.top;
      button.right = look.area.right;
      button.bottom = look.area.bottom;
    }
  } else {
    // A text button: the box N gives the position, moved by the layout cursor.
    button.resource = std::string(kind_and_box);
    const tagTXTLAYOUT* layout = box->FindLayout(button.resource);
    if (layout == nullptr) return;
    if (!MakeTextLooks(button, look, button.resource, layout->FrameX + layout_x_, layout->FrameY + layout_y_)) return;
    layout_x_ += layout_dx_;
    layout_y_ += layout_dy_;
    text_button_names_.push_back(button.label);
  }
  Add(std::move(button), std::move(look));
}

// A region button keeps its register slot in `bottom` and the hovered region in `right`. Restore
// reads the slot back from `bottom`.
void ScriptButtons::RegionButton(int register_slot, std::string_view resource, std::string_view label,
                                 std::string_view target) {
  TDIBBox* box = box_;
  if (box == nullptr || buttons_.size() >= static_cast<size_t>(kMaxScriptButtons)) return;
  tagSBUTTON button;
  button.resource = std::string(resource);
  button.label = std::string(label);
  button.target = std::string(target);
  button.kind = 3;
  button.right = -1;  // no region hovered
  button.bottom = register_slot;
  button.register_slot = register_slot;
  ButtonLook look;
  if (!MakeLook(button, look)) return;
  Add(std::move(button), std::move(look));
}

// The archive entry is opened only for an animation whose ".bal" is not loaded yet. Its handle and
// size are read before the entry is released.
void ScriptButtons::LoadResource(const tagSBUTTON& button) {
  TDIBBox* box = box_;
  if (box == nullptr) return;
  if (button.kind == 4) parts_.pictures.LoadPictureSet(button.resource);
  if (button.kind != 2 || box->FindBalloon(button.resource) != nullptr) return;
  TArcLoad* archive = resource_;
  if (archive == nullptr || !archive->OpenEntry("DATA\\" + button.resource, true)) return;
  const platform::FileHandle handle = archive->Handle;
  const uint32_t size = archive->EntrySize;
  archive->ReleaseEntry();
  box->LoadBalloon(handle, size, button.resource);
}

// A focus box named after the box plus "F" is optional and falls back to the normal box. Hit
// bounds come from the normal frame; the drawn area joins both looks.
bool ScriptButtons::MakeTextLooks(tagSBUTTON& button, ButtonLook& look, std::string_view box_name, int x, int y) {
  TDIBBox* box = box_;
  tagTXTLAYOUT* normal = box->FindLayout(box_name);
  if (normal == nullptr) return false;
  tagTXTLAYOUT* focus = box->FindLayout(std::string(box_name) + "F");
  if (focus == nullptr) focus = normal;
  // Both looks are drawn on the boxes' frame pictures; a box without one shows nothing.
  if (normal->Frame == nullptr || !normal->Frame->HasImage || focus->Frame == nullptr || !focus->Frame->HasImage)
    return false;
  look.normal = RenderLook(*box, *normal->Frame, focus, button.label, normal_color_);
  look.focus = RenderLook(*box, *focus->Frame, normal, button.label, focus_color_);
  button.kind = 0;
  button.x = x;
  button.y = y;
  button.left = x;
  button.top = y;
  button.right = x + normal->Frame->Width;
  button.bottom = y + normal->Frame->Height;
  look.area = UnitRect(*look.normal, x, y);
  Join(look.area, UnitRect(*look.focus, x, y));
  look.usable = true;
  return true;
}

// Kinds 1 and 3 need pattern 0, and only kind 1 adds pattern 1, its focus look, to the area. Kind
// 2 needs sequence 0. Kind 4 finds its set by the resource name with its extension cut off.
bool ScriptButtons::MakeLook(tagSBUTTON& button, ButtonLook& look) {
  TDIBBox* box = box_;
  if (box == nullptr) return false;
  switch (button.kind) {
    case 1:
    case 3:
      look.bal = box->FindBalloon(button.resource);
      if (look.bal == nullptr || look.bal->Pattern(0) == nullptr) return false;
      look.area = PatternRect(*look.bal, 0, button.x, button.y);
      if (button.kind == 1) Join(look.area, PatternRect(*look.bal, 1, button.x, button.y));
      break;
    case 2: {
      look.bal = box->FindBalloon(button.resource);
      if (look.bal == nullptr || look.bal->Sequence(0) == nullptr) return false;
      look.animation = std::make_unique<SOANM>();
      look.animation->SetBal(look.bal);
      look.animation->X = button.x;
      look.animation->Y = button.y;
      look.animation->Sequence = 0;
      look.animation->Position = 0;
      break;
    }
    case 4: {
      look.set = box->FindPictureSet(FileNamePart(button.resource.substr(0, button.resource.rfind('.'))));
      TDIBUnit* normal = SetPart(look.set, 1);
      if (normal == nullptr) return false;
      look.area = UnitRect(*normal, button.x + normal->PosX, button.y + normal->PosY);
      if (TDIBUnit* focus = SetPart(look.set, 0))
        Join(look.area, UnitRect(*focus, button.x + focus->PosX, button.y + focus->PosY));
      break;
    }
    default:
      return MakeTextLooks(button, look, button.resource, button.x, button.y);
  }
  look.usable = true;
  return true;
}

// The screen under the area is grabbed before the first drawing, so it holds what lay there before
// this button. Every button is then drawn unfocused.
void ScriptButtons::Add(tagSBUTTON button, ButtonLook look) {
  TDIBBox* box = box_;
  if (box != nullptr && look.usable && !Empty(look.area)) {
    look.under = std::make_unique<TDIBUnit>();
    look.under->CreateBlank(look.area.right - look.area.left, look.area.bottom - look.area.top, 24);
    box->Grab(look.under.get(), nullptr, look.area.left, look.area.top);
  }
  buttons_.push_back(std::move(button));
  looks_.push_back(std::move(look));
  ClearFocus();
  DrawLook(static_cast<int>(buttons_.size()) - 1, false);
}

bool ScriptButtons::Usable(int index) const {
  return index >= 0 && index < static_cast<int>(looks_.size()) && looks_[index].usable;
}

// ---- drawing

void ScriptButtons::DrawLook(int index, bool focused) {
  // Kind 2 only restarts a sequence; StepAnimations does the drawing. Kind 3 draws pattern 0 when
  // unfocused and nothing when focused. Other kinds first draw back the grabbed screen, then their
  // look.
  TDIBBox* box = box_;
  if (box == nullptr || !Usable(index)) return;
  const tagSBUTTON& b = buttons_[index];
  ButtonLook& look = looks_[index];
  switch (b.kind) {
    case 2:
      RestartAnimation(look, focused ? kFocusSequence : 0);
      break;
    case 3:
      if (!focused) box->DrawPattern(nullptr, look.bal, b.x, b.y, 0);
      break;
    default:
      if (look.under) box->Draw(nullptr, look.under.get(), look.area.left, look.area.top);
      if (b.kind == 0) {
        box->Draw(nullptr, focused ? look.focus.get() : look.normal.get(), b.x, b.y);
      } else if (b.kind == 1) {
        box->DrawPattern(nullptr, look.bal, b.x, b.y, focused && look.bal->Pattern(1) != nullptr ? 1 : 0);
      } else if (TDIBUnit* part = SetPart(look.set, focused ? 0 : 1)) {
        box->Draw(nullptr, part, b.x + part->PosX, b.y + part->PosY);
      }
      break;
  }
  Redraw();
}

void ScriptButtons::Erase(int index) {
  TDIBBox* box = box_;
  if (box == nullptr || !Usable(index)) return;
  ButtonLook& look = looks_[index];
  // The animation is erased against the pictures' background. The compositor's own background is
  // swapped in only for this call.
  if (look.animation) {
    TDIBUnit* saved = box->AnimBackground;
    box->AnimBackground = parts_.pictures.Background();
    box->EraseAnimation(look.animation.get());
    box->AnimBackground = saved;
  } else if (look.under) {
    box->Draw(nullptr, look.under.get(), look.area.left, look.area.top);
  }
  Redraw();
}

void ScriptButtons::StepAnimations(int state) {
  TDIBBox* box = box_;
  if (box == nullptr) return;
  // Animations stand still during transitions. An animation whose step fails is marked finished
  // with Position -1 and is not stepped again.
  if (state == kStateTransition || state == kStateWindowTransition) return;
  TDIBUnit* saved = box->AnimBackground;
  box->AnimBackground = parts_.pictures.Background();
  for (ButtonLook& look : looks_) {
    if (!look.animation || look.animation->Position < 0) continue;
    if (!box->StepAnimation(look.animation.get())) look.animation->Position = -1;
    Redraw();
  }
  box->AnimBackground = saved;
}

void ScriptButtons::ClearAll() {
  // Erasing newest first matters: a later button's grab may show an earlier button, so going in
  // reverse ends with the oldest grab and the screen from before any button.
  for (int i = static_cast<int>(buttons_.size()) - 1; i >= 0; --i) Erase(i);
  buttons_.clear();
  looks_.clear();
  focused_ = last_focused_ = clicked_ = -1;
  Redraw();
}

void ScriptButtons::Restore(std::vector<tagSBUTTON> buttons) {
  ClearAll();
  // Buttons whose looks fail still go in as unusable, so list positions match the saved list.
  // Region buttons get their slot back from `bottom` and start with no region hovered.
  if (buttons.size() > static_cast<size_t>(kMaxScriptButtons)) buttons.resize(kMaxScriptButtons);
  for (tagSBUTTON& button : buttons) {
    if (button.kind == 3) {
      button.register_slot = button.bottom;
      button.right = -1;
    }
    // A game restored in a run that never defined the button loads its set or animation as the
    // defining record did.
    LoadResource(button);
    ButtonLook look;
    if (!MakeLook(button, look)) look = ButtonLook{};
    Add(std::move(button), std::move(look));
  }
}

// ---- input

void ScriptButtons::Hover(int x, int y) {
  TDIBBox* box = box_;
  int hit = -1;
  // The scan stops at the first hit in list order. Text buttons exclude their border: with left
  // 100 and right 200, x = 100 misses and x = 101 hits. Animated buttons cannot be hit once one
  // has been clicked.
  for (size_t i = 0; i < buttons_.size() && hit < 0 && box != nullptr; ++i) {
    tagSBUTTON& b = buttons_[i];
    ButtonLook& look = looks_[i];
    if (!look.usable) continue;
    const bool inside = b.left < x && x < b.right && b.top < y && y < b.bottom;
    bool hit_here = false;
    switch (b.kind) {
      case 0:
        hit_here = inside && !(parts_.hover_veto && parts_.hover_veto(b));
        break;
      case 1:
        hit_here = box->HitPattern(look.bal, 0, x, y, b.x, b.y);
        break;
      case 2:
        hit_here = clicked_ < 0 && box->HitAnimation(look.animation.get(), x, y);
        break;
      case 3: {
        const int region = box->FindItemAt(look.bal, 0, x - b.x, y - b.y);
        hit_here = region >= 0;
        if (hit_here) {
          b.right = region;
          // Every move over a region writes it, so that the register holds the hovered region
          // again after the scenario changed it. Written through the bounded store: a slot outside
          // the registers changes nothing.
          if (RegisterSlotValid(b.register_slot))
            parts_.variables.Registers[b.register_slot] = static_cast<int16_t>(region);
        }
        break;
      }
      default:
        hit_here = inside;
        break;
    }
    if (hit_here) hit = static_cast<int>(i);
  }
  if (hit >= 0) {
    Focus(hit);
  } else if (!buttons_.empty()) {
    ClearFocus();
  }
  // Link words are not tracked while the message window is hidden.
  if (parts_.window_hidden) return;
  int zone = -1;
  for (size_t i = 0; i < hot_zones_.size(); ++i) {
    const LINKWORDS& z = hot_zones_[i];
    if (z.left < x && x < z.right && z.top < y && y < z.bottom) {
      zone = static_cast<int>(i);
      break;
    }
  }
  // The underline is redone only when the hovered zone changes. The screen under the zone is
  // grabbed first, so Unhighlight can remove the line drawn 2 pixels above the zone's bottom.
  if (zone == hovered_zone_) return;
  Unhighlight();
  hovered_zone_ = zone;
  Redraw();
  const LINKWORDS* hovered = HoveredHotZone();
  if (box == nullptr || hovered == nullptr) return;
  const int width = hovered->right - hovered->left, height = hovered->bottom - hovered->top;
  if (width <= 0 || height <= 0) return;
  highlight_ = std::make_unique<TDIBUnit>();
  highlight_->CreateBlank(width, height, 24);
  highlight_x_ = hovered->left;
  highlight_y_ = hovered->top;
  box->Grab(highlight_.get(), nullptr, highlight_x_, highlight_y_);
  box->HLine(nullptr, hovered->left, hovered->bottom - 2, width, kHotZoneColour);
}

void ScriptButtons::Unhighlight() {
  if (!highlight_) return;
  if (TDIBBox* box = box_) box->Draw(nullptr, highlight_.get(), highlight_x_, highlight_y_);
  highlight_.reset();
}

void ScriptButtons::Focus(int index) {
  // Focusing the same button again does nothing. Any other change unfocuses the old look and plays
  // the focus sound.
  if (index == focused_) return;
  if (focused_ >= 0) DrawLook(focused_, false);
  parts_.sound.PlayInterfaceSound(InterfaceSound::kFocus);
  focused_ = last_focused_ = index;
  DrawLook(index, true);
  Redraw();
}

void ScriptButtons::ClearFocus() {
  if (focused_ < 0) return;
  const int old = focused_;
  focused_ = -1;
  DrawLook(old, false);
  Redraw();
}

bool ScriptButtons::KeyFocusable(int index) const {
  if (!Usable(index)) return false;
  const int kind = buttons_[index].kind;
  // Region buttons are never reached by keys, and animated buttons are not once a click has
  // started their click sequence.
  return kind != 3 && !(kind == 2 && clicked_ >= 0);
}

void ScriptButtons::FocusNext() {
  const int n = static_cast<int>(buttons_.size());
  for (int step = 1; step <= n; ++step) {
    // With nothing focused, the search starts at index 0; otherwise it wraps around. Example: n =
    // 3 with index 2 focused tries 0, 1, then 2.
    const int index = focused_ < 0 ? step - 1 : (focused_ + step) % n;
    if (KeyFocusable(index)) return Focus(index);
  }
}

void ScriptButtons::FocusPrevious() {
  const int n = static_cast<int>(buttons_.size());
  for (int step = 1; step <= n; ++step) {
    // The doubled modulo keeps the index non-negative. Example: n = 3 with index 0 focused gives
    // ((0 - 1) % 3 + 3) % 3 = 2. With nothing focused, the search starts at n - 1.
    const int index = focused_ < 0 ? n - step : ((focused_ - step) % n + n) % n;
    if (KeyFocusable(index)) return Focus(index);
  }
}

bool ScriptButtons::BeginClick() {
  // The button is remembered in `clicking_` for FinishClick, and its focus is cleared so it draws
  // unfocused.
  if (!Usable(focused_)) return false;
  clicking_ = focused_;
  parts_.sound.PlayInterfaceSound(InterfaceSound::kClick);
  ClearFocus();
  return true;
}

std::optional<std::string> ScriptButtons::FinishClick() {
  // The pending click is taken once. A target starting with '.' keeps every button and returns
  // nothing; any other target, even an empty one, clears all buttons and is returned.
  const int index = std::exchange(clicking_, -1);
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return std::nullopt;
  if (buttons_[index].kind == 2) {
    clicked_ = index;
    RestartAnimation(looks_[index], kClickSequence);
  }
  std::string target = buttons_[index].target;
  if (!target.empty() && target[0] == '.') return std::nullopt;
  ClearAll();
  return target;
}

const LINKWORDS* ScriptButtons::HoveredHotZone() const {
  if (hovered_zone_ < 0 || hovered_zone_ >= static_cast<int>(hot_zones_.size())) return nullptr;
  return &hot_zones_[hovered_zone_];
}

// The highlight is dropped without drawing back what lay under it.
void ScriptButtons::ReleaseHotZones() {
  hot_zones_.clear();
  hovered_zone_ = -1;
  highlight_.reset();
}

}  // namespace tessel
