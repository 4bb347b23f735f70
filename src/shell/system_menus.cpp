// The window menu (the row of buttons beside the message window) and the system menu (the pop-up
// over the scene, drawn over a translucent backdrop of the scene under it).
#include <system_error>

#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "scenario/backlog/backlog.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/sound/scenario_sound.h"
#include "screens/system_file.h"
#include "shell/game_flow.h"
#include "shell/main_form.h"
#include "shell/shell_texts.h"

namespace tessel {

namespace fs = std::filesystem;

namespace {

// A blank 24-bit picture of `like`'s size at its position.
std::unique_ptr<TDIBUnit> BlankLike(const TDIBUnit& like) {
  // The copy keeps the position of `like`, so a later Grab at PosX and PosY takes exactly the
  // screen area that picture covers.
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(like.Width, like.Height, 24);
  unit->PosX = like.PosX;
  unit->PosY = like.PosY;
  return unit;
}

}  // namespace

void GameFlow::CreateSystemMenus() {
  TScnPlay& player = Player();
  TDIBBox& box = Compositor();
  const std::function<void(int)> sound = MenuSound();

  // The menu set is looked up in either of the player's two resource archives.
  sys_menu_ = OpenMenuFromArchives(box, player.ResourceArchive(), player.ResourceArchive2(),
                                   texts::ToCp932(texts::kSysMenuFile));
  if (!sys_menu_) {
    // A missing set is an empty menu: it never shows anything and takes no clicks.
    form_.LogMissing(texts::kSysMenuFile);
    sys_menu_ = std::make_unique<TMenuMan>(box);
  }
  // The system menu starts hidden and inactive, and only OpenSysMenu shows and activates it.
  sys_menu_->OnCommand = [this](int ordinal) { SysMenuClick(ordinal); };
  sys_menu_->SetShown(false);
  sys_menu_->cancel_on_right_click = true;
  sys_menu_->SetActive(false);
  sys_menu_->OnSound = sound;
  // The loaded base is kept as the menu's picture. It is then replaced by a blank backdrop of the
  // same size, which OpenSysMenu refills with the scene and the picture. A menu without a base
  // leaves both null, and OpenSysMenu then uses part picture 0.
  if (TDIBUnit* base = sys_menu_->GetBase()) {
    sys_menu_picture_ = base->Clone();
    sys_menu_backdrop_ = BlankLike(*base);
    sys_menu_->SetBase(sys_menu_backdrop_.get());
  }
  // Load and Save start disabled. OpenSysMenu enables Load in kModeGame.
  sys_menu_->SetEnabled(kSysLoad, false);
  sys_menu_->SetEnabled(kSysSave, false);

  win_menu_ = OpenMenuFromArchives(box, player.ResourceArchive(), player.ResourceArchive2(),
                                   texts::ToCp932(texts::kWinMenuFile));
  if (!win_menu_) {
    form_.LogMissing(texts::kWinMenuFile);
    win_menu_ = std::make_unique<TMenuMan>(box);
  }
  win_menu_->OnCommand = [this](int ordinal) { WinMenuClick(ordinal); };
  // The window menu's items are composited over the story's background picture, which the story
  // may have replaced since the menu was made.
  win_menu_->OnDraw = [this](TMenuMan& menu) { menu.background = Player().Pictures().Background(); };
  // The window menu has no base of its own. Its background is set here and refreshed in every
  // OnDraw.
  win_menu_->SetBase(nullptr);
  win_menu_->background = player.Pictures().Background();
  win_menu_->SetShown(false);
  // Auto and Skip are toggles, and WinMenuClick passes their checked state to the player.
  win_menu_->SetToggle(kWinAuto, true);
  win_menu_->SetToggle(kWinSkip, true);
  win_menu_->OnSound = sound;
  const uint8_t mute = System().MuteBits();
  // Voice stays enabled unless both 0x02 and 0x08 are set in the mute bits: 0x0A or 0x0B disable
  // it, while 0x08 alone does not.
  win_menu_->SetEnabled(kWinVoice, (mute & 0x0A) != 0x0A);
  // Quick load is enabled by QuickSave once the quick-save file exists.
  win_menu_->SetEnabled(kWinQuickSave, false);
  win_menu_->SetEnabled(kWinQuickLoad, false);
  LockSystemMenus(true);
}

// CloseSysMenu leaves the menu shown but inactive, so both tests are needed to tell an open menu.
bool GameFlow::SysMenuOpen() const { return sys_menu_ && sys_menu_->Shown() && sys_menu_->Active(); }

void GameFlow::ShowWinMenuAtPointer() {
  if (!win_menu_) return;
  win_menu_->SetShown(true);
  // Feeding the last pointer position makes the item under the pointer highlighted as soon as the
  // menu appears.
  win_menu_->MouseMove(form_.LastMouseX(), form_.LastMouseY());
  win_menu_->Draw();
  RequestRedraw();
}

bool GameFlow::WinMenuAllowsBacklog() const {
  return win_menu_ && !win_menu_->Locked() && win_menu_->GetEnabled(kWinBacklog) &&
         (mode_ == kModeGame || mode_ == kModeRecollection);
}

void GameFlow::OpenSysMenu() {
  // A second open while the menu is up would grab the menu itself as the scene, so it is refused.
  if (!sys_menu_ || SysMenuOpen()) return;
  TScnPlay& player = Player();
  TDIBBox& box = Compositor();
  if (win_menu_) win_menu_->SetShown(false);
  if (mode_ == kModeRecollection) sys_menu_->SetEnabled(kSysSave, false);
  if (mode_ == kModeGame) {
    sys_menu_->SetEnabled(kSysLoad, true);
    // The scene is copied into the message unit, the same step QuickSave takes before saving.
    CopyScreenTo(player.Pictures().MessageUnit());
  }
  if (sys_menu_backdrop_ && sys_menu_picture_) {
    // The scene under the menu is kept to put back, and the menu's picture is drawn over a copy of
    // it, so that a translucent picture lets the scene show through.
    std::unique_ptr<TDIBUnit> under = BlankLike(*sys_menu_picture_);
    // The previous grab is released before a new one is taken.
    sys_menu_->attached_picture.reset();
    // The scene under the menu is grabbed, copied into the backdrop and overdrawn with the menu
    // picture at 0,0. The untouched grab stays attached so that CloseSysMenu can put it back.
    box.Grab(under.get(), box.Screen.get(), under->PosX, under->PosY);
    box.CopyAll(sys_menu_backdrop_.get(), under.get());
    box.Draw(sys_menu_backdrop_.get(), sys_menu_picture_.get(), 0, 0);
    sys_menu_->attached_picture = std::move(under);
  } else if (TDIBUnit* part = sys_menu_->GetPartPicture(0)) {
    std::unique_ptr<TDIBUnit> under = BlankLike(*part);
    sys_menu_->attached_picture.reset();
    // Without a backdrop, the area under part 0 is grabbed first and the part is then drawn
    // straight onto the screen.
    box.Grab(under.get(), box.Screen.get(), under->PosX, under->PosY);
    sys_menu_->attached_picture = std::move(under);
    box.Draw(box.Screen.get(), part, part->PosX, part->PosY);
  }
  sys_menu_->SetShown(true);
  sys_menu_->SetActive(true);
  sys_menu_->SetLocked(false);
  sys_menu_->Draw();
  RequestRedraw();
  // The pause state before opening is remembered, and CloseSysMenu restores it.
  sys_menu_pause_state_ = player.Paused();
  player.SetPaused(true);
}

void GameFlow::CloseSysMenu(bool restore) {
  if (!sys_menu_ || !sys_menu_->Shown()) return;
  TScnPlay& player = Player();
  TDIBBox& box = Compositor();
  if (restore) {
    if (TDIBUnit* under = sys_menu_->attached_picture.get()) {
      // The grabbed scene is copied back to where it came from. With no grab, the menu redraws its
      // base instead.
      box.CopyRect(box.Screen.get(), under->PosX, under->PosY, under, 0, 0, under->Width, under->Height);
    } else {
      sys_menu_->DrawBase();
    }
  }
  if (mode_ == kModeGame || mode_ == kModeRecollection) {
    // This unpausing only lets the window menu come back. The line after it resets the pause to
    // what it was before the menu opened.
    player.SetPaused(false);
    if (MessageWindowShown()) ShowWinMenuAtPointer();
  }
  player.SetPaused(sys_menu_pause_state_);
  // Shown stays true, so a later CloseSysMenu call still passes its guard.
  sys_menu_->SetActive(false);
  RequestRedraw();
}

void GameFlow::WinMenuClick(int ordinal) {
  TScnPlay& player = Player();
  switch (ordinal) {
    case kWinQuickLoad:
      if (mode_ != kModeRecollection) QuickLoad();
      break;
    case kWinQuickSave:
      if (mode_ != kModeRecollection) QuickSave();
      break;
    case kWinSystemMenu:
      OpenSysMenu();
      break;
    case kWinSkip:
      // The toggle has already flipped by the time of the click, so its checked state is the new
      // setting.
      player.SetSkip(win_menu_->GetChecked(kWinSkip));
      break;
    case kWinAuto:
      player.SetAutoMode(win_menu_->GetChecked(kWinAuto));
      win_menu_->Draw();
      RequestRedraw();
      break;
    case kWinBacklog:
      win_menu_withdrawn_ = true;
      player.ToggleBacklog();
      break;
    case kWinVoice:
      // When a voice replays, auto mode is turned off and the Auto toggle unchecked, keeping the
      // menu and the player in step.
      if (player.Sound().Replay()) {
        player.SetAutoMode(false);
        win_menu_->SetChecked(kWinAuto, false);
        win_menu_->Draw();
      }
      break;
    default:
      break;
  }
}

void GameFlow::QuickSave() {
  TScnPlay& player = Player();
  CopyScreenTo(player.Pictures().MessageUnit());
  // A failed save is reported but does not stop the quick-load item being refreshed, so an earlier
  // quick save stays loadable.
  if (!player.SaveState(QuickSavePath().string())) Notify(texts::kSaveFailed);
  std::error_code error;
  if (win_menu_) {
    win_menu_->SetEnabled(kWinQuickLoad, fs::exists(QuickSavePath(), error));
    win_menu_->Draw();
  }
  RequestRedraw();
}

void GameFlow::QuickLoad() {
  std::error_code error;
  // Without a quick-save file nothing happens.
  if (fs::exists(QuickSavePath(), error)) LoadGame(QuickSavePath());
}

void GameFlow::SysMenuClick(int ordinal) {
  // Ordinals outside kSysTitle through kSysClose are ignored, except kMenuCancel, which only
  // closes the menu.
  if (ordinal < kSysTitle || (ordinal > kSysClose && ordinal != kMenuCancel)) return;
  // The menu is closed and the scene restored before any action, so a dialog or screen opens over
  // the scene.
  CloseSysMenu(true);
  switch (ordinal) {
    case kSysTitle:
      // In a replay, Title leaves for the extras page the replay came from: the menus are locked,
      // the end hook cleared and the player stopped.
      if (mode_ == kModeRecollection) {
        LockSystemMenus(true);
        ClearEndHook();
        Player().Stop();
        OpenExtras(recollection_page_);
      } else {
        OpenDialog(texts::ToCp932(texts::kTitleDialogFile), kDialogTitle, true);
      }
      break;
    case kSysLoad:
    case kSysSave:
      // The text being revealed is completed before the save or load screen opens.
      Player().CompleteReveal();
      OpenSaveLoad(ordinal == kSysSave);
      break;
    case kSysQuit:
      OpenDialog(texts::ToCp932(texts::kQuitDialogFile), kDialogQuit, true);
      break;
    case kSysConfig:
      OpenConfig();
      break;
    default:
      break;
  }
}

}  // namespace tessel
