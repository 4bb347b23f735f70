// The yes/no dialogs (quit, back to title) over a dimmed copy of the screen, and the stack of named
// menus that other screens push and pop.
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "screens/save_panel.h"
#include "screens/task.h"
#include "shell/game_flow.h"
#include "shell/main_form.h"
#include "shell/shell_texts.h"

namespace tessel {

void GameFlow::OpenDialog(std::string_view file, int kind, bool dims) {
  TScnPlay& player = Player();
  TDIBBox& box = Compositor();
  dialog_kind_ = kind;
  dialog_pause_state_ = player.Paused();
  player.SetPaused(true);
  TDIBUnit* fade = player.Pictures().FadeUnit();
  if (dims) CopyScreenTo(fade);
  dialog_dims_ = dims;
  // Opening over the story keeps the story's menus from reacting to anything under the dialog.
  if (previous_mode_ == kModeGame || mode_ == kModeGame) LockSystemMenus(true);
  if (mode_ != kModeDialog) dialog_return_mode_ = mode_;
  mode_ = kModeDialog;
  dialog_menu_.reset();
  const std::string name = texts::ToCp932("data\\").append(file);
  dialog_menu_ = OpenMenuFromArchives(box, player.ResourceArchive(), player.ResourceArchive2(), name);
  if (!dialog_menu_) {
    // A missing dialog is an empty menu: only the cancel (right click, Escape) answers it.
    form_.LogMissing(Cp932ToUtf8Lossy(name));
    dialog_menu_ = std::make_unique<TMenuMan>(box);
  }
  dialog_menu_->cancel_on_right_click = true;
  dialog_menu_->OnCommand = [this](int ordinal) { DialogClick(ordinal); };
  dialog_menu_->OnSound = MenuSound();
  dialog_backdrop_.reset();
  if (dims && fade && box.Screen) {
    // The scene under the dialog, dimmed; the dialog's pictures are composited over it.
    box.Darken(box.Screen.get(), fade, 0, 0);
    dialog_backdrop_ = box.Screen->Clone();
  }
  dialog_menu_->Draw();
  dialog_menu_->background = dialog_backdrop_ ? dialog_backdrop_.get() : fade;
  RequestRedraw();
}

void GameFlow::DialogClick(int ordinal) {
  if (dialog_kind_ == kDialogQuit && ordinal == 0) {
    form_.ConfirmQuit();
    return;
  }
  if (dialog_kind_ == kDialogTitle && ordinal == 0) {
    CloseDialog();
    CloseConfig();
    GoTitle();
    return;
  }
  CloseDialog();
}

void GameFlow::CloseDialog() {
  if (!dialog_menu_) return;
  if (dialog_return_mode_ == kModeGame) {
    LockSystemMenus(false);
  } else if (dialog_return_mode_ == kModeTitle) {
    if (screen_) screen_->SetSuspended(false);
  }
  // Destroyed after the handler that called here has returned to the menu.
  Bury(std::move(dialog_menu_));
  mode_ = dialog_return_mode_;
  TScnPlay& player = Player();
  TDIBBox& box = Compositor();
  if (dialog_dims_) {
    if (TDIBUnit* fade = player.Pictures().FadeUnit(); fade && box.Screen) box.Draw(box.Screen.get(), fade, 0, 0);
    RequestRedraw();
  }
  dialog_backdrop_.reset();
  if (dialog_return_mode_ == kModeConfig) RequestRedraw();
  player.SetPaused(dialog_pause_state_);
}

void GameFlow::Bury(std::unique_ptr<TMenuMan> menu) {
  if (menu) dead_menus_.push_back(std::move(menu));
}

void GameFlow::DestroyScreen() {
  if (screen_) dead_tasks_.push_back(std::move(screen_));
}

void GameFlow::ReleaseClosed() {
  dead_menus_.clear();
  dead_tasks_.clear();
  if (save_panel_) save_panel_->ReleaseClosed();
}

TMenuMan* GameFlow::PushMenu(const std::string& name, std::unique_ptr<TMenuMan> menu) {
  TMenuMan* pushed = menu.get();
  for (tagMenuMan& entry : menu_stack_) {
    if (entry.name == name) {
      // The replaced menu may be the one whose handler pushes: it goes once that handler returned.
      Bury(std::move(entry.menu));
      entry.menu = std::move(menu);
      return pushed;
    }
  }
  menu_stack_.push_back(tagMenuMan{name, std::move(menu)});
  return pushed;
}

bool GameFlow::PopMenu(const std::string& name) {
  for (auto it = menu_stack_.begin(); it != menu_stack_.end(); ++it) {
    if (it->name != name) continue;
    Bury(std::move(it->menu));
    menu_stack_.erase(it);
    return true;
  }
  return false;
}

}  // namespace tessel
