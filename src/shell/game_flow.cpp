// The moves between the screens: title, story, replays, panels and the key menu, and the
// scenario's requests to the shell.
#include "shell/game_flow.h"

#include <system_error>

#include "common/text.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/sound_library.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/sound/scenario_sound.h"
#include "screens/config_screen.h"
#include "screens/extras.h"
#include "screens/key_menu.h"
#include "screens/name_dialog.h"
#include "screens/notice.h"
#include "screens/point_overlay.h"
#include "screens/save_panel.h"
#include "screens/save_slots.h"
#include "screens/system_file.h"
#include "screens/task.h"
#include "screens/title.h"
#include "shell/data_location.h"
#include "shell/main_form.h"
#include "shell/shell_texts.h"

namespace tessel {

namespace fs = std::filesystem;

int ChooseAutoSaveSlot(const fs::path& save_folder) {
  int oldest = kFirstAutoSaveSlot;
  fs::file_time_type oldest_time = fs::file_time_type::max();
  for (int slot = kFirstAutoSaveSlot; slot <= kLastAutoSaveSlot; ++slot) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(SlotFilePath(save_folder, slot), error);
    if (error) return slot;
    if (time < oldest_time) {
      oldest_time = time;
      oldest = slot;
    }
  }
  return oldest;
}

GameFlow::GameFlow(TMainForm& form) : form_(form) {}

GameFlow::~GameFlow() { Release(); }

void GameFlow::Release() {
  notice_.reset();
  name_form_.reset();
  save_panel_.reset();
  screen_.reset();
  dialog_menu_.reset();
  menu_stack_.clear();
  config_.reset();
  win_menu_.reset();
  sys_menu_.reset();
  ReleaseClosed();
  key_menu_.reset();
  status_.reset();
}

TScnPlay& GameFlow::Player() { return form_.Player(); }
TDIBBox& GameFlow::Compositor() { return form_.Compositor(); }
SystemFile& GameFlow::System() { return form_.System(); }
const fs::path& GameFlow::SaveFolder() const { return form_.SaveFolder(); }
bool GameFlow::SaveSystemFile() { return form_.SaveSystemFile(); }
std::function<void(int)> GameFlow::MenuSound() {
  return [this](int event) { Player().Sound().MenuSound(event); };
}
void GameFlow::RequestRedraw() { Player().MarkDirty(); }
void GameFlow::ShowWaitCursor() { form_.ShowWaitCursor(); }
void GameFlow::ShowArrowCursor() { form_.ShowArrowCursor(); }
void GameFlow::Notify(std::string_view utf8_text) {
  if (!notice_) notice_ = std::make_unique<TNotice>(Compositor());
  notice_->Show(utf8_text);
  RequestRedraw();
}

void GameFlow::LayNotice() {
  if (notice_) notice_->Lay();
}

void GameFlow::LiftNotice() {
  if (notice_) notice_->Lift();
}
void GameFlow::ReportMissing(std::string_view cp932_name) { form_.LogMissing(Cp932ToUtf8Lossy(cp932_name)); }

fs::path GameFlow::QuickSavePath() const { return SaveFolder() / kQuickSaveFile; }

void GameFlow::CopyScreenTo(TDIBUnit* unit) {
  TDIBBox& box = Compositor();
  if (unit && box.Screen) box.CopyAll(unit, box.Screen.get());
}

void GameFlow::LockSystemMenus(bool flag) {
  if (win_menu_) win_menu_->SetLocked(flag);
  if (sys_menu_) sys_menu_->SetLocked(flag);
}

void GameFlow::SetEndHook(bool recollection) {
  // The player reports its end from inside its own update; the flow acts once the update is over
  // (AfterPlayerUpdate), so that stopping the player never happens inside the player.
  Player().hooks.End = [this, recollection](int) {
    pending_end_ = recollection ? PendingEnd::kRecollection : PendingEnd::kStory;
  };
}

void GameFlow::AfterPlayerUpdate() {
  const PendingEnd end = pending_end_;
  pending_end_ = PendingEnd::kNone;
  if (end == PendingEnd::kStory) ScenarioEnded();
  if (end == PendingEnd::kRecollection) RecollectionEnded();
}

void GameFlow::ClearEndHook() {
  Player().hooks.End = nullptr;
  pending_end_ = PendingEnd::kNone;
}

void GameFlow::ClearRecollectionFlag() {
  if (uint8_t* flag = Player().FindFlag(texts::ToCp932(texts::kRecollectionFlag))) *flag = 0;
}

void GameFlow::EnableStoryItems() {
  std::error_code error;
  if (win_menu_) {
    win_menu_->SetEnabled(kWinQuickSave, true);
    win_menu_->SetEnabled(kWinQuickLoad, fs::exists(QuickSavePath(), error));
  }
  if (sys_menu_) sys_menu_->SetEnabled(kSysSave, true);
}

void GameFlow::ApplyMusicSwitch() {
  if (platform::SoundLibrary* library = Player().Sound().Library()) {
    library->SetWSMEnabled((System().MuteBits() & 1) == 0 ? 1 : 0);
  }
}

// ---- title

void GameFlow::GoTitle() {
  ShowWaitCursor();
  LockSystemMenus(true);
  if (win_menu_) win_menu_->SetShown(false);
  ApplyMusicSwitch();
  if (save_panel_ && save_panel_->IsOpen()) save_panel_->Close();
  ClearEndHook();
  Player().Stop();
  DestroyScreen();
  screen_ = std::make_unique<TTitle>(*this);
  mode_ = kModeTitle;
  screen_->Start(0);
  RequestRedraw();
  ShowArrowCursor();
}

void GameFlow::ScenarioEnded() {
  // A scenario tried out alone (tessel-play) stays on its last picture; one started by name for a
  // run that measures or tests it ends that run.
  if (form_.ScenarioOnly()) return;
  if (form_.CloseAtStoryEnd()) {
    form_.CloseNow();
    return;
  }
  form_.SetNames(System().Surname(), System().GivenName());
  GoTitle();
}

// ---- the story

void GameFlow::StartScenario(std::string_view name) {
  win_menu_withdrawn_ = false;
  SetEndHook(false);
  StartPlayerFile(name);
}

bool GameFlow::StartPlayerFile(std::string_view name) {
  // A story starts with its emblems at rest: a turn that the last story left unfinished (it ended,
  // or went back to the title, mid-turn) is not continued, nor drawn frozen, over the new one.
  if (status_) status_->Reset();
  return Player().StartFile(name);
}

void GameFlow::PrepareNewStory() {
  DestroyScreen();
  EnableStoryItems();
  ClearRecollectionFlag();
}

bool GameFlow::StartStory(std::string_view name) {
  PrepareNewStory();
  LockSystemMenus(false);
  win_menu_withdrawn_ = false;
  SetEndHook(false);
  mode_ = kModeGame;
  return StartPlayerFile(name);
}

void GameFlow::StartDream() {
  PrepareNewStory();
  LockSystemMenus(false);
  StartScenario("Dream");
  mode_ = kModeGame;
}

bool GameFlow::LoadGame(const fs::path& path) {
  TScnPlay& player = Player();
  // The file is checked before anything stops: a file that cannot be loaded leaves the game where
  // it was.
  std::string reason;
  if (!player.CanRestoreState(path.string(), &reason)) {
    Notify(texts::kLoadFailed);
    return false;
  }
  if (platform::SoundLibrary* library = player.Sound().Library()) library->StopWSM();
  ClearEndHook();
  player.Stop();
  if (!player.RestoreState(path.string())) {
    // Checked above; a file that changed in between still leaves a stopped story, which the title
    // takes over.
    Notify(texts::kLoadFailed);
    GoTitle();
    return false;
  }
  // The point overlay takes the restored counts as seen: no change sounds for them.
  if (status_) status_->Reset();
  form_.SetNames(NameVariable(player, texts::kSurnameVariable), NameVariable(player, texts::kGivenNameVariable));
  SetEndHook(false);
  mode_ = kModeGame;
  DestroyScreen();
  ClearRecollectionFlag();
  player.SetPaused(false);
  EnableStoryItems();
  LockSystemMenus(false);
  if (MessageWindowShown()) ShowWinMenuAtPointer();
  return true;
}

// ---- extras and replays

void GameFlow::OpenExtras(int page) {
  DestroyScreen();
  // The window menu of an ended replay has no story under it any more.
  if (win_menu_) win_menu_->SetShown(false);
  screen_ = std::make_unique<TExtra>(*this, extras_memory_);
  mode_ = kModeExtras;
  screen_->Start(page);
}

void GameFlow::StartRecollection(const std::string& name, int page) {
  DestroyScreen();
  recollection_page_ = page;
  mode_ = kModeRecollection;
  ApplyMusicSwitch();
  SetEndHook(true);
  if (win_menu_) {
    win_menu_->SetEnabled(kWinQuickSave, false);
    win_menu_->SetEnabled(kWinQuickLoad, false);
  }
  if (sys_menu_) sys_menu_->SetEnabled(kSysSave, false);
  LockSystemMenus(false);
  // A scene that cannot start (its file is missing) ends at once: back to the extras.
  if (!StartPlayerFile(name)) RecollectionEnded();
}

void GameFlow::RecollectionEnded() {
  LockSystemMenus(true);
  ClearEndHook();
  Player().Stop();
  OpenExtras(recollection_page_);
}

// ---- panels over the game

void GameFlow::OpenSaveLoad(bool save) {
  if (save_panel_ && save_panel_->IsOpen()) return;
  ShowWaitCursor();
  const bool story = mode_ == kModeGame || mode_ == kModeRecollection;
  if (story) {
    Player().SetPaused(true);
    CopyScreenTo(Player().Pictures().FadeUnit());
  }
  form_.StoreScreen();
  previous_mode_ = mode_;
  mode_ = kModeSaveLoad;
  if (story) LockSystemMenus(true);
  if (screen_) screen_->SetSuspended(true);
  // Made on first use, when the save folder is known, and kept for the program's life.
  if (!save_panel_) save_panel_ = std::make_unique<TSavePanel>(*this);
  save_panel_->Open(save);
  ShowArrowCursor();
}

void GameFlow::CloseSaveLoad() {
  form_.RestoreStore();
  if (previous_mode_ == kModeGame || previous_mode_ == kModeRecollection) {
    LockSystemMenus(false);
    Player().SetPaused(sys_menu_pause_state_);
  }
  mode_ = previous_mode_;
  if (screen_) screen_->SetSuspended(false);
  RequestRedraw();
}

// ---- the scenario's requests

bool GameFlow::SystemCommand(std::string_view name) {
  if (name == "Score") {
    EnterKeyMenu();
  } else if (name == "OpeningMovie") {
    if (form_.StartOpeningMovieFromData() && win_menu_) win_menu_->SetShown(false);
  } else if (name == "OpenMenu") {
    OpenSysMenu();
  } else if (name == "AutoSave") {
    const fs::path path = SlotFilePath(SaveFolder(), ChooseAutoSaveSlot(SaveFolder()));
    CopyScreenTo(Player().Pictures().FadeUnit());
    CopyScreenTo(Player().Pictures().MessageUnit());  // the thumbnail's scene
    // A failed automatic save stays silent and leaves the slot as it was.
    Player().SaveState(path.string());
  }
  return false;
}

void GameFlow::Frame(uint32_t elapsed_ms) {
  if (notice_ && notice_->Visible()) {
    notice_->Frame(elapsed_ms);
    if (!notice_->Visible()) RequestRedraw();
  }
  if (awaiting_name_) {
    if (name_form_->Visible()) {
      name_form_->Frame(elapsed_ms);
      // The dialog draws into the screen while the player is paused: what it drew since the last
      // frame (typed text, focus, caret) is presented with the player's paint of this frame.
      RequestRedraw();
    }
    if (name_form_->Finished()) FinishNewGame();
    return;
  }
  if (mode_ == kModeTitle && screen_) screen_->Frame();
  if (mode_ == kModeKeyMenu && key_menu_) key_menu_->Frame(elapsed_ms);
}

}  // namespace tessel
