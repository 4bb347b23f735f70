// The hooks through which the story keeps the window menu in step (skip, auto, backlog, the message
// window's visibility) and asks the shell for its services (voice volume, names, system requests).
#include "common/text.h"
#include "graphics/text_layout.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"
#include "scenario/windows/message_windows.h"
#include "screens/name_placeholders.h"
#include "screens/point_overlay.h"
#include "screens/system_file.h"
#include "shell/game_flow.h"
#include "shell/main_form.h"
#include "shell/shell_texts.h"

namespace tessel {

bool GameFlow::IsMainWindow() const {
  const tagTXTLAYOUT* box = form_.Player().Windows().CurrentBox();
  return box && box->Name == texts::ToCp932(texts::kEventWindow);
}

bool GameFlow::MessageWindowShown() const { return form_.Player().Windows().Visible(); }

void GameFlow::InstallHooks() {
  ScnPlayHooks& hooks = Player().hooks;
  hooks.Paint = [this](TScnPlay&) {
    LayStatusOverlay();
    form_.PlayerPaint();
  };
  // The point overlay draws its emblems again whenever the story redraws what lies under them. A
  // restored game's counts are the ones it shows, not changes (whoever asked for the restore).
  hooks.StatusRefresh = [this](TScnPlay& player) {
    if (!status_) return;
    if (player.Restoring()) status_->Reset();
    status_->Redraw();
  };
  hooks.WaitBegan = [this](TScnPlay&, int) {
    if (!win_menu_) return;
    win_menu_->OnMouseMove(0, form_.LastMouseX(), form_.LastMouseY());
    win_menu_->Draw();
  };
  hooks.Proceed = [this](TScnPlay&) {
    if (win_menu_) win_menu_->Draw();
  };
  hooks.BacklogClosed = [this](TScnPlay&) {
    ShowArrowCursor();
    if (win_menu_) ShowWinMenuAtPointer();
    win_menu_withdrawn_ = false;
  };
  // Skip and auto are shown by the window menu's two toggles, which follow the player.
  auto sync_toggles = [this](TScnPlay& player) {
    win_menu_->SetChecked(kWinSkip, player.SkipActive());
    win_menu_->SetChecked(kWinAuto, player.AutoMode());
  };
  hooks.SkipOrAutoChanged = [this, sync_toggles](TScnPlay& player) {
    if (!win_menu_ || player.Paused() || !IsMainWindow()) return;
    sync_toggles(player);
    win_menu_->SetShown(MessageWindowShown());
    if (win_menu_->Shown()) win_menu_->Draw();
    RequestRedraw();
  };
  hooks.WindowDrawn = [this, sync_toggles](TScnPlay& player) {
    if (!win_menu_ || !IsMainWindow()) return;
    sync_toggles(player);
    if (MessageWindowShown()) win_menu_->Draw();
  };
  hooks.ExternalCommand = [this](std::string_view command) { return SystemCommand(command); };
  hooks.WindowVisibility = [this](bool visible) {
    if (!win_menu_ || (mode_ != kModeGame && mode_ != kModeRecollection)) return;
    if (!visible) {
      win_menu_->SetShown(false);
      return;
    }
    if (!IsMainWindow()) return;
    win_menu_->SetShown(true);
    win_menu_->SetLocked(false);
    win_menu_->OnMouseMove(form_.LastMouseShift(), form_.LastMouseX(), form_.LastMouseY());
    RequestRedraw();
  };
  hooks.WindowShownByPlayer = [this](int shown) {
    if (!win_menu_ || Player().Paused() || !IsMainWindow()) return;
    if (shown != 1) {
      win_menu_->SetShown(false);
      win_menu_withdrawn_ = true;
      return;
    }
    if (!Player().Restoring() && MessageWindowShown()) {
      win_menu_->SetShown(true);
      win_menu_->Draw();
    }
    win_menu_withdrawn_ = false;
  };
  hooks.VoiceVolume = [this](std::span<const uint8_t> voice) { return System().VoiceVolumeFor(voice); };
  hooks.TextFilter = [this](std::string& text) { ExpandNamePlaceholders(text, form_.Surname(), form_.GivenName()); };
  // The file-loaded hook stays empty: the player reads each scenario file whole when it loads it, so
  // there is no read-ahead to check. The flag-written, register-written and label hooks stay empty:
  // nothing of the shell follows them.
}

}  // namespace tessel
