// Script menus: which menus are open, their item control and seen-filters. A menu counts as open
// when its menu file exists in the resource archives; building and drawing it with the menu
// manager is added on top of this state.
#include "scenario/script_menus.h"

#include <algorithm>

#include "graphics/archive.h"
#include "scenario/message_windows.h"
#include "scenario/scn_play.h"
#include "scenario/script_buttons.h"

namespace tessel {

// Keeps the open or closed state of two script menus; each opens only when "Data\" + its name is
// found in the resource archives, with menu 1 checking both archives and menu 2 only the first.
// Opening menu 1 resets its item filters, clears the script buttons and hides the message windows
// before marking it open. Item enable, disable and hide calls only record names or patterns in
// lists. Screen-affecting changes call the player's MarkDirty.
ScriptMenus::ScriptMenus(TScnPlay& player) : player_(player) {}
ScriptMenus::~ScriptMenus() = default;

// Each archive's entry is closed after the lookup, found or not; a null archive counts as not
// found.
bool ScriptMenus::MenuFileExists(std::string_view name, bool second_archive) const {
  const std::string entry = "Data\\" + std::string(name);
  auto has = [&](TArcLoad* archive) {
    if (!archive) return false;
    const bool found = archive->FindEntryIndex(entry) >= 0;
    archive->CloseEntry();
    return found;
  };
  return has(player_.ResourceArchive()) || (second_archive && has(player_.ResourceArchive2()));
}

void ScriptMenus::Open1(std::string_view name) {
  // Name and item filters are cleared before the lookup, so a failed open leaves menu 1 closed
  // with no filters.
  open1_ = false;
  name1_.clear();
  disable_patterns_.clear();
  hidden_.clear();
  selected_.clear();
  if (!MenuFileExists(name, true)) return;
  player_.Buttons().ClearAll();
  player_.Windows().SetVisible(false);
  player_.CallWindowVisibility(false);
  player_.CallSkipOrAutoChanged();
  open1_ = true;
  shown1_ = true;
  focus1_ = -1;
  name1_ = std::string(name);
  player_.MarkDirty();
}

void ScriptMenus::Close1() {
  if (open1_) player_.MarkDirty();
  open1_ = false;
  shown1_ = false;
  focus1_ = -1;
  name1_.clear();
  // The seen-filters are kept; only the selected-item value resets.
  selected_item = 0;
}

void ScriptMenus::SetMenu1Shown(bool shown) {
  if (!open1_ || shown1_ == shown) return;
  shown1_ = shown;
  focus1_ = -1;
  player_.MarkDirty();
}

void ScriptMenus::Open2(std::string_view name) {
  open2_ = false;
  name2_.clear();
  if (!MenuFileExists(name, false)) return;
  open2_ = true;
  name2_ = std::string(name);
  player_.MarkDirty();
}

void ScriptMenus::Close2() {
  if (open2_) player_.MarkDirty();
  open2_ = false;
  name2_.clear();
}

// Unlike Close1 and Close2, nothing is marked dirty, and item filters stay as they are.
void ScriptMenus::DestroyAll() {
  open1_ = open2_ = false;
  shown1_ = false;
  focus1_ = -1;
  name1_.clear();
  name2_.clear();
}

void ScriptMenus::EnableItem(std::string_view item) {
  // Removes every exact copy of the name; an "ALL" or "*prefix" pattern is removed only by its own
  // text.
  std::erase(disable_patterns_, std::string(item));
  std::erase(hidden_, std::string(item));
}

void ScriptMenus::DisableItems(std::string_view pattern) {
  if (pattern.empty()) return;
  disable_patterns_.emplace_back(pattern);
}

void ScriptMenus::HideItem(std::string_view item) { hidden_.emplace_back(item); }

void ScriptMenus::SelectItem(std::string_view item) { selected_ = std::string(item); }

void ScriptMenus::Redraw() {
  if (AnyOpen()) player_.MarkDirty();
}

bool ScriptMenus::MouseMove(int x, int y) { return false; }

bool ScriptMenus::MouseDown(int button, int x, int y) { return false; }

}  // namespace tessel
