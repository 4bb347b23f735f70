// The flow's receivers of input, which the main window asks in its chain: the modal screens (the
// yes/no dialog, the name dialog) first and alone, then the screen object, the menu stack, the
// system menu, the window menu; and the keys that stand for the mouse on each of them.
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"
#include "screens/config_screen.h"
#include "screens/name_dialog.h"
#include "screens/task.h"
#include "shell/game_flow.h"
#include "shell/main_form.h"

namespace tessel {

namespace vk = platform::vk;

namespace {

// Keys of the story beyond the mouse (letters as their virtual-key codes).
constexpr int kKeyAuto = 'A';
constexpr int kKeySkip = 'S';
constexpr int kKeyVoice = 'V';
constexpr int kKeyQuickSave = vk::kF1 + 4;  // F5
constexpr int kKeyQuickLoad = vk::kF1 + 8;  // F9

}  // namespace

bool GameFlow::ModalKeyDown(int key, uint8_t shift) {
  if (NameDialogOpen()) {
    name_form_->KeyDown(key, shift);
    return true;
  }
  if (!dialog_menu_) return false;
  if (dialog_menu_->KeyDown(key)) RequestRedraw();
  return true;
}

bool GameFlow::ModalMouseDown(int button, uint8_t shift, int x, int y) {
  if (NameDialogOpen()) {
    name_form_->MouseDown(button, x, y);
    return true;
  }
  if (!dialog_menu_) return false;
  if (dialog_menu_->MouseDown(button, shift, x, y)) RequestRedraw();
  return true;
}

bool GameFlow::ModalMouseMove(uint8_t shift, int x, int y) {
  if (NameDialogOpen()) {
    name_form_->MouseMove(x, y);
    return true;
  }
  if (!dialog_menu_) return false;
  if (dialog_menu_->OnMouseMove(shift, x, y)) RequestRedraw();
  return true;
}

bool GameFlow::ModalMouseUp(int button, int x, int y) {
  if (NameDialogOpen()) {
    name_form_->MouseUp(button, x, y);
    return true;
  }
  return dialog_menu_ != nullptr;
}

bool GameFlow::ModalText(std::string_view utf8, bool editing, int cursor) {
  if (!NameDialogOpen()) return false;
  if (editing) {
    name_form_->TextEditing(utf8, cursor);
  } else {
    name_form_->TextInput(utf8);
  }
  return true;
}

bool GameFlow::MenuStackMouseDown(int button, uint8_t shift, int x, int y) {
  for (size_t i = 0; i < menu_stack_.size(); ++i) {
    // A handler may pop menus: the entry is looked up again each time.
    TMenuMan* menu = menu_stack_[i].menu.get();
    if (menu && menu->MouseDown(button, shift, x, y)) {
      RequestRedraw();
      return true;
    }
  }
  return false;
}

bool GameFlow::MenuStackMouseMove(uint8_t shift, int x, int y) {
  for (size_t i = 0; i < menu_stack_.size(); ++i) {
    TMenuMan* menu = menu_stack_[i].menu.get();
    if (menu && menu->OnMouseMove(shift, x, y)) {
      RequestRedraw();
      return true;
    }
  }
  return false;
}

bool GameFlow::KeyDown(int key, uint8_t shift) {
  if (screen_ && !screen_->Suspended() && screen_->KeyDown(key, shift)) {
    RequestRedraw();
    return true;
  }
  // The open configuration screen takes every key: the story under it is paused.
  if (mode_ == kModeConfig && config_ && config_->IsOpen()) {
    if (config_->KeyDown(key)) RequestRedraw();
    return true;
  }
  // The newest menu of the stack is the one in front.
  for (size_t i = menu_stack_.size(); i-- > 0;) {
    TMenuMan* menu = menu_stack_[i].menu.get();
    if (menu && menu->KeyDown(key)) {
      RequestRedraw();
      return true;
    }
  }
  if (SysMenuOpen()) {
    // The open system menu takes every key: the story under it is paused.
    if (sys_menu_->KeyDown(key)) RequestRedraw();
    return true;
  }
  if (mode_ != kModeGame && mode_ != kModeRecollection) return false;
  TScnPlay& player = Player();
  if (player.BacklogOpen() || !win_menu_ || win_menu_->Locked()) return false;
  // Escape ends a frame animation, as a right click does, instead of opening the system menu over it.
  if (key == vk::kEscape && player.FrameAnimationRunning()) return false;
  // The window menu's buttons by key, each as its click; disabled buttons do nothing.
  auto press = [&](int ordinal) {
    if (!win_menu_->GetEnabled(ordinal)) return true;
    if (ordinal == kWinSkip || ordinal == kWinAuto) {
      win_menu_->SetChecked(ordinal, !win_menu_->GetChecked(ordinal));
    }
    player.Sound().MenuSound(kMenuSoundClick);
    WinMenuClick(ordinal);
    RequestRedraw();
    return true;
  };
  switch (key) {
    case vk::kEscape:
      return press(kWinSystemMenu);
    case vk::kPageUp:
      if (!WinMenuAllowsBacklog() || player.Paused()) return false;
      return press(kWinBacklog);
    case kKeyQuickSave:
      return press(kWinQuickSave);
    case kKeyQuickLoad:
      return press(kWinQuickLoad);
    case kKeyAuto:
      return press(kWinAuto);
    case kKeySkip:
      return press(kWinSkip);
    case kKeyVoice:
      return press(kWinVoice);
    default:
      return false;
  }
}

}  // namespace tessel
