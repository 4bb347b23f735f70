// TScnPlay saved games: SaveState and RestoreState over the save-state image, and the steps of a
// restore that touch the player's own run state.
#include "formats/archive.h"
#include "scenario/backlog/backlog.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/buttons/script_menus.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/saves/save_state.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"

namespace tessel {

bool TScnPlay::SaveState(const std::string& path, std::optional<std::string_view> summary) {
  return save_->SaveState(path, summary);
}

bool TScnPlay::RestoreState(const std::string& path) { return save_->RestoreState(path); }

bool TScnPlay::CanRestoreState(const std::string& path, std::string* reason) const {
  return save_->CanRestore(path, reason);
}

std::span<const uint8_t> TScnPlay::SaveImage() const { return save_->SaveImage(); }

void TScnPlay::BuildSaveImage(std::optional<std::string_view> summary) { save_->Build(summary); }

bool TScnPlay::RestoreImage(std::span<const uint8_t> image) { return save_->RestoreImage(image); }

const std::string& TScnPlay::LastRestoreError() const { return save_->LastRestoreError(); }

const std::string& TScnPlay::LastLoad() const { return save_->LastLoad(); }

// Everything that runs stops: sounds, animations, buttons, pictures, link words, menus and their
// seen-filters; the player is left stopped with no calls, no history and no voice.
void TScnPlay::StopForRestore() {
  sound_->StopAll();
  pictures_->ReleaseAnimations();
  buttons_->ClearAll();
  buttons_->ClearTextButtonNames();
  pictures_->ReleaseSlots();
  buttons_->ReleaseHotZones();
  menus_->DestroyAll();
  // The file does not hold the seen-filters; a restored menu 1 sets them again from the records
  // before it (ScriptMenus::Restore1).
  menus_->ClearSeenFilters();
  paused_ = false;
  running_ = false;
  call_stack_.clear();
  backlog_->Clear();
  sound_->StopVoice();
  sound_->ClearReplayReference();
  pictures_->ClearSlotBookkeeping();
}

bool TScnPlay::RestoreFile(std::string_view file, uint32_t position) {
  if (!LoadFile(file, false)) return false;
  image_.SetReadPosition(std::min<size_t>(position, image_.FileSize()));
  return true;
}

void TScnPlay::PrepareAfterRestore() {
  skip_active_ = false;
  skip_this_frame_ = false;
  auto_mode_ = false;
  countdown_ = 0;
  windows_->PrepareCursors();
}

void TScnPlay::ResumeAfterRestore(int state) {
  state_ = state;
  // The animations have started again at their first frame; a wait for one goes on with it.
  if (state_ == kStateAnimationWait) pictures_->WaitForLastAnimation();
  if (hooks.ExternalCommand) hooks.ExternalCommand("SetDate");
  pictures_->SetCloseSubWindow(false);
  pictures_->SetKeepWindow(false);
  if (hooks.StatusRefresh) hooks.StatusRefresh(*this);
  screen_dirty_ = true;
  paused_ = false;
  running_ = true;
  end_flag_ = false;
  window_hidden_ = false;
  backlog_->ForceClosed();
  if (hooks.WindowShownByPlayer) hooks.WindowShownByPlayer(1);
  sound_->Replay();
  swallow_click_ = true;
}

}  // namespace tessel
