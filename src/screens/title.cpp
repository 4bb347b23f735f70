/*
 * Runs the title screen. Start shows the title picture, builds the menu once from the archives and
 * reuses it, decides from the character key flags whether the key animation plays, and starts the
 * title music. The menu's OnCommand calls Command, which hands most choices to the ScreenHost and
 * flips between the main and extras pages through SwitchPage. Frame steps the key animation and
 * redraws only when its frame changes. Input reaches the menu only while the task is not
 * suspended, and the exit dialog suspends it.
 */
#include "screens/title.h"

#include <system_error>

#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/sound/scenario_sound.h"
#include "screens/screen_data.h"
#include "screens/screen_host.h"

namespace tessel {

namespace {

constexpr std::string_view kTitlePicture = "SYS\\タイトル";
constexpr std::string_view kTitleMenu = "DATA\\タイトル.mbf";
constexpr std::string_view kKeyPictures = "DATA\\タイトル鍵.mbf";
constexpr std::string_view kExitDialog = "終了ダイアログ.mbf";
constexpr std::string_view kQuickSave = "TSL_36.Sav";
constexpr int kTitleTrack = 26;

// The key animation: 12 frames over 2 seconds, endless.
constexpr float kKeyLoopSeconds = 2.0f;
constexpr int kKeyFrames = 12;

}  // namespace

// The host is held by reference, so it must outlive the title.
TTitle::TTitle(ScreenHost& host) : host_(host) {}

TTitle::~TTitle() = default;

bool TTitle::QuickSaveExists() const {
  // The quick save lives in the save folder, wherever that is (the shell saves it there).
  std::error_code error;
  // The error_code overload makes an unreadable folder count as no quick save instead of throwing.
  return std::filesystem::exists(host_.SaveFolder() / kQuickSave, error);
}

void TTitle::Start(int /*mode*/) {
  TScnPlay& player = host_.Player();
  TDIBBox& box = host_.Compositor();
  player.Pictures().ShowScreenPicture(Cp932(kTitlePicture));
  // The title picture is also the background that the key animation restores from.
  if (TDIBUnit* background = player.Pictures().Background(); background && box.Screen) {
    box.CopyAll(background, box.Screen.get());
  }
  // The menu is built on the first Start only; later Starts reuse it and reset its items and
  // callbacks below.
  if (!menu_) {
    menu_ = OpenMenuFromArchives(box, player.ResourceArchive(), player.ResourceArchive2(), Cp932(kTitleMenu));
    // A missing set is an empty menu: the title shows its picture and nothing to click.
    if (!menu_) {
      host_.ReportMissing(Cp932(kTitleMenu));
      menu_ = std::make_unique<TMenuMan>(box);
    }
  }
  // Recomputed on every Start: a flag that is not found counts as unearned, and any non-zero flag
  // byte sets it.
  any_key_ = false;
  for (std::string_view key : kCharacterKeys) {
    const uint8_t* flag = player.FindFlag(key);
    if (flag && *flag) any_key_ = true;
  }
  if (!any_key_) menu_->SetEnabled(kTitleKey, false);
  if (any_key_ && !key_pictures_) {
    key_pictures_ = LoadPictureSet(player, Cp932(kKeyPictures));
    if (!key_pictures_) host_.ReportMissing(Cp932(kKeyPictures));
  }
  // Created once: 12 frames over 2 seconds, so each frame shows for about a sixth of a second.
  if (!key_animation_) {
    key_animation_ = std::make_unique<CState>();
    key_animation_->Init(0, kKeyLoopSeconds, kKeyFrames, CState::kEndless);
    key_animation_->Reset();
  }
  menu_->cancel_on_right_click = true;
  // Each Start opens on the main page, so the extras items are switched off, matching extras_page_
  // below.
  for (int item : {kTitleCg, kTitleBgm, kTitleList, kTitleBack}) menu_->SetEnabled(item, false);
  menu_->SetEnabled(kTitleQuickLoad, QuickSaveExists());
  menu_->SetLocked(false);
  // Menu choices come back through Command.
  menu_->OnCommand = [this](int ordinal) { Command(ordinal); };
  menu_->OnSound = host_.MenuSound();
  player.Sound().Music('P', kTitleTrack);
  menu_->Draw();
  extras_page_ = false;
  // -1 matches no frame, so the next Frame draws the key picture whatever frame the animation is
  // on.
  drawn_key_frame_ = -1;
  host_.RequestRedraw();
}

void TTitle::SwitchPage(bool extras) {
  extras_page_ = extras;
  for (int item : {kTitleStart, kTitleLoad, kTitleConfig, kTitleExtras, kTitleExit}) menu_->SetEnabled(item, !extras);
  menu_->SetEnabled(kTitleQuickLoad, !extras && QuickSaveExists());
  for (int item : {kTitleCg, kTitleBgm, kTitleList, kTitleBack}) menu_->SetEnabled(item, extras);
  // The focus starts again on the new page.
  menu_->MouseMove(-1, -1);
  menu_->Draw();
  host_.RequestRedraw();
}

void TTitle::Command(int ordinal) {
  switch (ordinal) {
    case kTitleCg:
    case kTitleBgm:
    case kTitleList:
      // Relies on the three extras items being numbered from kTitleCg: kTitleBgm gives sub-screen
      // 1 and kTitleList gives 2.
      host_.OpenExtras(ordinal - kTitleCg);
      break;
    case kTitleBack:
      SwitchPage(false);
      break;
    case kTitleStart:
      host_.StartNewGame();
      break;
    case kTitleLoad:
      host_.OpenSaveLoad(false);
      break;
    case kTitleQuickLoad:
      host_.LoadGame(host_.SaveFolder() / kQuickSave);
      break;
    case kTitleConfig:
      host_.OpenConfig();
      break;
    case kTitleExtras:
      SwitchPage(true);
      break;
    case kTitleExit:
      // Suspended before the dialog opens, so the title ignores input while the dialog lies over
      // it; Command does not lift the suspension.
      SetSuspended(true);
      host_.OpenDialog(Cp932(kExitDialog), kDialogQuit, true);
      break;
    case kTitleKey:
      if (any_key_) host_.EnterKeyMenu();
      break;
    // kMenuCancel also comes from a right click (cancel_on_right_click); on the main page it does
    // nothing.
    case kMenuCancel:
      if (extras_page_) SwitchPage(false);
      break;
    default:
      break;
  }
}

void TTitle::Frame() {
  // Nothing is drawn when no key has been earned or the key picture set failed to load.
  if (!key_animation_ || !key_pictures_) return;
  TScnPlay& player = host_.Player();
  key_animation_->Advance(static_cast<int32_t>(player.Elapsed()));
  const int frame = key_animation_->CurrentFrame();
  // The same frame again draws the same pixels: nothing to do until the animation moves on.
  if (frame == drawn_key_frame_) return;
  // Recorded before the null check, so a frame without a part is not looked up again until the
  // animation moves on.
  drawn_key_frame_ = frame;
  TDIBUnit* part = key_pictures_->Part(frame);
  if (!part) return;
  const int32_t x = part->PosX, y = part->PosY;
  // The part's rectangle goes back to the title background first, so the new part is drawn over
  // the title picture and not over the previous frame.
  player.Pictures().RestoreBackground(Rect{x, y, x + part->Width, y + part->Height});
  host_.Compositor().Draw(nullptr, part, x, y);
  host_.RequestRedraw();
}

bool TTitle::MouseMove(uint8_t shift, int32_t x, int32_t y) {
  // A suspended title or a missing menu returns false, so the event stays unhandled and can go on
  // to other handlers.
  if (Suspended() || !menu_) return false;
  return menu_->OnMouseMove(shift, x, y);
}

bool TTitle::MouseDown(int button, uint8_t shift, int32_t x, int32_t y) {
  if (Suspended() || !menu_) return false;
  return menu_->MouseDown(button, shift, x, y);
}

bool TTitle::KeyDown(int key, uint8_t /*shift*/) {
  if (Suspended() || !menu_) return false;
  return menu_->KeyDown(key);
}

}  // namespace tessel
