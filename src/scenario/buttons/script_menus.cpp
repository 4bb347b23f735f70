// Script menus: menus of the menu manager opened by the scenario over the scene, with the seen-filters,
// item control by name and pattern, the reports to the scenario's external-command hook, and the
// jump of a chosen item.
#include "scenario/buttons/script_menus.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "formats/dib_unit.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/records/command_table.h"
#include "scenario/records/scenario_image.h"
#include "scenario/sound/scenario_sound.h"

namespace tessel {

ScriptMenus::ScriptMenus(MenuParts parts) : parts_(std::move(parts)) {}

// The menus report their close to the player's hook; the player outlives this component's menus.
ScriptMenus::~ScriptMenus() { DestroyAll(); }

std::unique_ptr<TMenuMan> ScriptMenus::Load(std::string_view name, bool second_archive, bool first_menu) {
  if (!box_ || !box_->Screen) return nullptr;
  const std::string entry = "Data\\" + std::string(name);
  std::unique_ptr<TMenuMan> menu = OpenMenuFromArchives(*box_, resource_, second_archive ? resource2_ : nullptr, entry);
  if (!menu) return nullptr;
  const std::function<void(std::string_view)>& report = parts_.report;
  menu->OnComFocus = [&report](int) { report("MenuFocus"); };
  menu->OnComUnFocus = [&report](int) { report("MenuUnFocus"); };
  menu->OnMenuClose = [&report](TMenuMan&) { report("MenuClose"); };
  ScenarioSound& sound = parts_.sound;
  menu->OnSound = [&sound](int event) { sound.MenuSound(event); };
  TMenuMan* raw = menu.get();
  menu->OnCommand = [this, raw, first_menu](int index) {
    if (index < 0 || index >= raw->ItemCount()) return;  // a click on a menu without items
    choice_ = Choice{raw->GetItemName(index), !first_menu};
  };
  return menu;
}

void ScriptMenus::ClearForMenu() {
  parts_.buttons.ClearAll();
  requests_.hide_window = true;
}

void ScriptMenus::ApplySeenFilters(TMenuMan& menu) {
  for (int i = 0; i < menu.ItemCount(); ++i) {
    const std::string item = menu.GetItemName(i);
    if (picture_filter && !parts_.picture_seen(item)) menu.SetEnabled(i, false);
    if (scenario_filter && !parts_.file_seen(item)) menu.SetEnabled(i, false);
  }
}

void ScriptMenus::Open1(std::string_view name) {
  menu1_.reset();
  name1_.clear();
  std::unique_ptr<TMenuMan> menu = Load(name, true, true);
  if (!menu) return;
  ClearForMenu();
  ApplySeenFilters(*menu);
  // The scene without the now hidden message window stays behind the menu: a base picture smaller
  // than the screen shows it around the menu, a full-screen one covers it. Redraws composite over
  // a copy of it, so that a focus change or a hidden item leaves nothing behind.
  TDIBBox& box = *box_;
  box.Draw(nullptr, parts_.pictures.WorkUnit(), 0, 0);
  auto behind = std::make_unique<TDIBUnit>();
  behind->CreateBlank(box.Screen->Width, box.Screen->Height, 24);
  box.CopyAll(behind.get(), box.Screen.get());
  menu->background = behind.get();
  menu->attached_picture = std::move(behind);
  menu1_ = std::move(menu);
  name1_ = std::string(name);
  menu1_->MouseMove(parts_.pointer.x, parts_.pointer.y);
  DrawMenus();
}

void ScriptMenus::Close1() {
  if (menu1_) {
    if (box_) box_->Draw(nullptr, parts_.pictures.WorkUnit(), 0, 0);
    menu1_.reset();
    name1_.clear();
    if (menu2_) menu2_->Draw();
    requests_.redraw = true;
  }
  selected_item = 0;
}

void ScriptMenus::Open2(std::string_view name) {
  menu2_.reset();
  name2_.clear();
  std::unique_ptr<TMenuMan> menu = Load(name, false, false);
  if (!menu) return;
  ClearForMenu();
  menu2_ = std::move(menu);
  name2_ = std::string(name);
  menu2_->MouseMove(parts_.pointer.x, parts_.pointer.y);
  menu2_->Draw();
  requests_.redraw = true;
}

void ScriptMenus::Close2() {
  if (menu2_) requests_.redraw = true;
  menu2_.reset();
  name2_.clear();
}

void ScriptMenus::DestroyAll() {
  menu1_.reset();
  menu2_.reset();
  name1_.clear();
  name2_.clear();
  choice_.reset();
}

namespace {

// Records that set the seen-filters, and with them those that change menu 1's items.
bool IsFilterRecord(CommandHandler handler) {
  return handler == CommandHandler::kMenuSeenPictures || handler == CommandHandler::kMenuSeenFiles;
}
bool IsMenuItemRecord(CommandHandler handler) {
  return IsFilterRecord(handler) || handler == CommandHandler::kMenuEnable || handler == CommandHandler::kMenuDisable ||
         handler == CommandHandler::kMenuHide || handler == CommandHandler::kMenuSelect;
}

}  // namespace

// The walk and its limits are described with the declaration.
void ScriptMenus::Restore1(std::string_view name, bool shown) {
  // The records of the resident file before the read position, each checked against the bytes it
  // has; records that do not decode are passed over, as reading does.
  const std::span<const uint8_t> data = parts_.image.Resident();
  const size_t end = std::min(parts_.image.ReadPosition(), data.size());
  std::vector<RecordView> records;
  size_t opened = SIZE_MAX;
  for (size_t pos = 0; pos + 1 < end;) {
    const size_t length = data[pos];
    if (length < 2 || pos + length > end) break;
    const RecordViewResult decoded = DecodeRecordView(data.subspan(pos, length));
    pos += length;
    if (!decoded.ok()) continue;
    const CommandHandler handler = decoded.record.command->handler;
    if (handler == CommandHandler::kMenuOpen && decoded.record.Text(FieldName::kName) == name) {
      opened = records.size();
    } else if (IsMenuItemRecord(handler)) {
      records.push_back(decoded.record);
    }
  }
  // Without its opening record in this file, the menu opens with the filters as they are.
  if (opened == SIZE_MAX) opened = records.size();
  for (size_t i = 0; i < opened; ++i)
    if (IsFilterRecord(records[i].command->handler)) ItemRecord(records[i]);
  Open1(name);
  for (size_t i = opened; i < records.size() && menu1_; ++i) ItemRecord(records[i]);
  if (!shown) SetMenu1Shown(false);
}

bool ScriptMenus::Menu1Shown() const { return menu1_ && menu1_->Shown(); }

int ScriptMenus::Menu1Focus() const { return menu1_ ? menu1_->Focus() : -1; }

void ScriptMenus::SetMenu1Shown(bool shown) {
  if (!menu1_ || menu1_->Shown() == shown) return;
  menu1_->SetShown(shown);
  // A hidden menu gives the screen back to what lies behind it and forgets its focus.
  menu1_->SetLocked(false);
  if (!shown && menu1_->attached_picture) {
    box_->Draw(nullptr, menu1_->attached_picture.get(), 0, 0);
  }
  DrawMenus();
}

void ScriptMenus::DrawMenus() {
  if (menu1_ && menu1_->Shown()) {
    // Items are drawn only where shown: the screen behind goes back first, so that an item hidden
    // since the last draw disappears.
    if (menu1_->attached_picture) box_->Draw(nullptr, menu1_->attached_picture.get(), 0, 0);
    menu1_->Draw();
  }
  if (menu2_) menu2_->Draw();
  requests_.redraw = true;
}

void ScriptMenus::ItemRecord(const RecordView& record) {
  using F = FieldName;
  switch (record.command->handler) {
    case CommandHandler::kMenuSeenPictures:
      picture_filter = record.Number(F::kOn) != 0;
      break;
    case CommandHandler::kMenuSeenFiles:
      scenario_filter = record.Number(F::kOn) != 0;
      break;
    case CommandHandler::kMenuEnable:
      EnableItem(record.Text(F::kName));
      break;
    case CommandHandler::kMenuDisable:
      DisableItems(record.Text(F::kName));
      break;
    case CommandHandler::kMenuHide:
      HideItem(record.Text(F::kName));
      break;
    case CommandHandler::kMenuSelect:
      SelectItem(record.Text(F::kName));
      break;
    default:
      break;
  }
}

void ScriptMenus::EnableItem(std::string_view item) {
  if (!menu1_) return;
  menu1_->SetEnabled(menu1_->FindItem(item), true);
  DrawMenus();
}

void ScriptMenus::DisableItems(std::string_view pattern) {
  if (!menu1_ || pattern.empty()) return;
  const bool all = pattern == "ALL";
  const bool prefix = !all && pattern.front() == '*';
  const std::string_view start = prefix ? pattern.substr(1) : pattern;
  for (int i = 0; i < menu1_->ItemCount(); ++i) {
    const std::string name = menu1_->GetItemName(i);
    if (all || (prefix && name.starts_with(start)) || (!prefix && name == pattern)) menu1_->SetEnabled(i, false);
  }
  // A disabled item takes no hits: the focus is found again at the next move.
  menu1_->SetLocked(false);
  DrawMenus();
}

void ScriptMenus::HideItem(std::string_view item) {
  if (!menu1_) return;
  menu1_->SetItemShown(menu1_->FindItem(item), false);
  menu1_->SetLocked(false);
  DrawMenus();
}

void ScriptMenus::SelectItem(std::string_view item) {
  if (!menu1_) return;
  const int index = menu1_->FindItem(item);
  if (index < 0) return;
  menu1_->Select(index, true);
  DrawMenus();
}

void ScriptMenus::Redraw() {
  if (AnyOpen()) DrawMenus();
}

bool ScriptMenus::MouseMove(int x, int y) {
  bool changed = false;
  if (menu1_ && menu1_->OnMouseMove(0, x, y)) {
    changed = true;
    // Menu 1 redrew itself; menu 2 lies on top of it.
    if (menu2_) menu2_->Draw();
  }
  if (menu2_ && menu2_->OnMouseMove(0, x, y)) changed = true;
  if (changed) requests_.redraw = true;
  return changed;
}

template <typename Offer>
TMenuMan* ScriptMenus::OfferTopFirst(Offer offer) {
  for (TMenuMan* menu : {menu2_.get(), menu1_.get()}) {
    if (menu && offer(*menu)) {
      requests_.redraw = true;
      return menu;
    }
  }
  return nullptr;
}

bool ScriptMenus::MouseDown(int button, int x, int y) {
  // Menu 2 lies on top and is asked first. The menu's focus is brought to the click's position, so
  // that a press decides by where it happened.
  MouseMove(x, y);
  return OfferTopFirst([&](TMenuMan& menu) { return menu.MouseDown(button, 0, x, y); }) != nullptr;
}

bool ScriptMenus::KeyDown(int key) {
  TMenuMan* taker = OfferTopFirst([key](TMenuMan& menu) { return menu.KeyDown(key); });
  // Menu 1 redrew itself when its focus moved; menu 2 lies on top of it.
  if (taker != nullptr && taker == menu1_.get() && menu2_) menu2_->Draw();
  return taker != nullptr;
}

std::optional<std::string> ScriptMenus::TakeChoice() {
  if (!choice_) return std::nullopt;
  Choice choice = std::move(*choice_);
  choice_.reset();
  if (choice.copy_background) parts_.pictures.CopyBackgroundToScreen();
  return std::move(choice.target);
}

MenuRequests ScriptMenus::TakeRequests() { return std::exchange(requests_, MenuRequests{}); }

}  // namespace tessel
