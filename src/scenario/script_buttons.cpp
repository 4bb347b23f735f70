// Choices, script buttons and link words: the button list with its focus rules, keyboard focus,
// clicks that jump to a target, and hot zones. Buttons whose looks come from compositor text boxes,
// ".bal" files or picture sets are made by the drawing layer over this list; a button whose
// resource cannot be found is dropped, as are all of them while no compositor is attached.
#include "scenario/script_buttons.h"

#include "scenario/message_windows.h"
#include "scenario/scenario_sound.h"
#include "scenario/scn_play.h"

namespace tessel {

ScriptButtons::ScriptButtons(TScnPlay& player) : player_(player) {}
ScriptButtons::~ScriptButtons() = default;

void ScriptButtons::Choice(std::string_view label, std::string_view target) {
  // A choice needs the compositor text box "SELECT" + number for its position and looks.
  if (!player_.Compositor()) return;
}

void ScriptButtons::Layout(int x, int y, int dx, int dy) {
  layout_x_ = x;
  layout_y_ = y;
  layout_dx_ = dx;
  layout_dy_ = dy;
  text_button_names_.clear();
  player_.MarkDirty();
}

void ScriptButtons::Remove(std::string_view name) {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].label != name) continue;
    buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(i));
    focused_ = last_focused_ = -1;
    if (clicked_ == static_cast<int>(i)) clicked_ = -1;
    player_.MarkDirty();
    return;
  }
}

void ScriptButtons::Define(int x, int y, std::string_view name, std::string_view target,
                           std::string_view kind_and_box) {
  // Every kind takes its looks and hit area from the compositor (text boxes, ".bal", sets).
  if (!player_.Compositor()) return;
}

void ScriptButtons::RegionButton(int register_slot, std::string_view resource, std::string_view label,
                                 std::string_view target) {
  // The ".bal" named by the resource must be loaded in the compositor.
  if (!player_.Compositor()) return;
}

void ScriptButtons::Add(tagSBUTTON button) {
  if (buttons_.size() >= static_cast<size_t>(kMaxScriptButtons)) return;
  buttons_.push_back(std::move(button));
  focused_ = -1;
}

void ScriptButtons::ClearAll() {
  buttons_.clear();
  focused_ = last_focused_ = clicked_ = -1;
  player_.MarkDirty();
}

void ScriptButtons::Restore(std::vector<tagSBUTTON> buttons) {
  if (buttons.size() > static_cast<size_t>(kMaxScriptButtons)) buttons.resize(kMaxScriptButtons);
  buttons_ = std::move(buttons);
  focused_ = last_focused_ = clicked_ = -1;
  player_.MarkDirty();
}

// ---- input

void ScriptButtons::Hover(int x, int y) {
  int hit = -1;
  for (size_t i = 0; i < buttons_.size() && hit < 0; ++i) {
    const tagSBUTTON& b = buttons_[i];
    const bool inside = b.left < x && x < b.right && b.top < y && y < b.bottom;
    switch (b.kind) {
      case 0:
        if (inside && !(player_.hooks.ButtonHoverVeto && player_.hooks.ButtonHoverVeto(b))) hit = static_cast<int>(i);
        break;
      case 2:
        if (clicked_ < 0 && inside) hit = static_cast<int>(i);
        break;
      default:
        if (inside) hit = static_cast<int>(i);
        break;
    }
  }
  if (hit >= 0) {
    Focus(hit);
  } else if (!buttons_.empty() && focused_ >= 0) {
    focused_ = -1;
    player_.MarkDirty();
  }
  if (!player_.WindowHidden()) {
    int zone = -1;
    for (size_t i = 0; i < hot_zones_.size(); ++i) {
      const LINKWORDS& z = hot_zones_[i];
      if (z.left < x && x < z.right && z.top < y && y < z.bottom) {
        zone = static_cast<int>(i);
        break;
      }
    }
    if (zone != hovered_zone_) {
      hovered_zone_ = zone;
      player_.MarkDirty();
    }
  }
}

void ScriptButtons::Focus(int index) {
  if (index == focused_) return;
  player_.Sound().PlayInterfaceSound(InterfaceSound::kFocus);
  focused_ = last_focused_ = index;
  player_.MarkDirty();
}

void ScriptButtons::FocusNext() {
  if (buttons_.empty()) return;
  const int n = static_cast<int>(buttons_.size());
  Focus(focused_ < 0 ? 0 : (focused_ + 1) % n);
}

void ScriptButtons::FocusPrevious() {
  if (buttons_.empty()) return;
  const int n = static_cast<int>(buttons_.size());
  Focus(focused_ < 0 ? n - 1 : (focused_ - 1 + n) % n);
}

bool ScriptButtons::ClickFocused() {
  if (focused_ < 0 || focused_ >= static_cast<int>(buttons_.size())) return false;
  const int index = focused_;
  player_.Sound().PlayInterfaceSound(InterfaceSound::kClick);
  focused_ = -1;
  player_.Windows().CompleteReveal();
  if (buttons_[index].kind == 2) clicked_ = index;
  const std::string target = buttons_[index].target;
  if (!target.empty() && target[0] == '.') return true;
  ClearAll();
  player_.Jump(target);
  player_.SetState(kStateWaitPlayer);
  player_.Advance();
  return true;
}

const LINKWORDS* ScriptButtons::HoveredHotZone() const {
  if (hovered_zone_ < 0 || hovered_zone_ >= static_cast<int>(hot_zones_.size())) return nullptr;
  return &hot_zones_[hovered_zone_];
}

void ScriptButtons::ReleaseHotZones() {
  hot_zones_.clear();
  hovered_zone_ = -1;
}

}  // namespace tessel
