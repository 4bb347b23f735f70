// TScnPlay saved games: SaveState and RestoreState over the save-state image, and the steps of a
// save and a restore that touch the player's own run state.
#include <algorithm>
#include <memory>

#include "common/fixed_field.h"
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

namespace {

// Every picture effect ends within a few hundred frames; the bound only guards against one that
// would not.
constexpr int kMaxCompletionSteps = 100000;

}  // namespace

bool TScnPlay::SaveState(const std::string& path, std::optional<std::string_view> summary) {
  BuildSaveImage(summary);
  return save_->Write(path);
}

// A save made while a text is revealed, or a transition, a window effect, a column reveal ('H') or
// a scroll runs, first completes it: the effects' counters are not part of the file, so the running
// game is brought to the effect's end and the file records that state, which a restore then
// continues exactly as the saved game goes on. The thumbnail is taken before (the completion draws
// into "Msg").
void TScnPlay::BuildSaveImage(std::optional<std::string_view> summary) {
  const bool was_paused = paused_;
  paused_ = true;
  const std::unique_ptr<SaveThumbnail> thumbnail = save_->TakeThumbnail();
  if (state_ == kStateRevealing) CompleteReveal();
  for (int i = 0; i < kMaxCompletionSteps && StepPictureEffect(); ++i) {
  }
  save_->Build(summary, SavedRun{scene_name_, state_, FileName(), Position(), call_stack_}, *thumbnail);
  paused_ = was_paused;
}

bool TScnPlay::RestoreState(const std::string& path) {
  std::optional<tessel::SaveImage> image = save_->Read(path);
  if (!image) return false;
  ApplySave(*image);
  return true;
}

bool TScnPlay::RestoreImage(std::span<const uint8_t> bytes) {
  std::optional<tessel::SaveImage> image = save_->Check(bytes);
  if (!image) return false;
  ApplySave(*image);
  return true;
}

bool TScnPlay::CanRestoreState(const std::string& path, std::string* reason) const {
  return save_->CanRestore(path, reason);
}

std::span<const uint8_t> TScnPlay::SaveImage() const { return save_->SaveImage(); }

const std::string& TScnPlay::LastRestoreError() const { return save_->LastRestoreError(); }

const std::string& TScnPlay::LastLoad() const { return save_->LastLoad(); }

// The player stops, the image restores what was kept, the player loads the saved file with its
// pending calls, the image restores the scene up to the windows, the player applies what the windows
// asked (their hooks), the image restores menu 1 (what it asks is applied), the file-loaded hook
// runs, the image restores the buttons and the music, and the player resumes in the saved state.
void TScnPlay::ApplySave(const tessel::SaveImage& s) {
  // The owner's hooks can tell the restore's own redraws from the story's.
  struct RestoringMark {
    bool& flag;
    explicit RestoringMark(bool& f) : flag(f) { flag = true; }
    ~RestoringMark() { flag = false; }
  } restoring(restoring_);
  StopForRestore();
  scene_name_ = std::string(FieldText(s.title));
  save_->ApplyStored(s);
  // The current file and position, then the pending calls (checked to exist before).
  if (LoadFile(FieldText(s.calls.front().file), false)) {
    image_.SetReadPosition(std::min<size_t>(static_cast<uint32_t>(s.calls.front().offset), image_.FileSize()));
  }
  for (size_t i = 1; i < s.calls.size(); ++i) {
    PushCall(std::string(FieldText(s.calls[i].file)), static_cast<uint32_t>(s.calls[i].offset));
  }
  PrepareAfterRestore();
  save_->ApplyScene(s);
  ApplyWindows();
  save_->ApplyMenu(s);
  ApplyMenus();
  CallFileLoaded();
  save_->ApplyButtons(s);
  ResumeAfterRestore(RestoredState(s.block.state));
  save_->Restored();
}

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
