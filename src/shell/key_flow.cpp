// The key menu over the title or the story, and the point overlay that follows the story.
#include "formats/dib_unit.h"
#include "graphics/compositor.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "screens/key_menu.h"
#include "screens/point_overlay.h"
#include "screens/task.h"
#include "shell/game_flow.h"
#include "shell/main_form.h"

namespace tessel {

namespace vk = platform::vk;

void GameFlow::EnterKeyMenu() {
  // The scenario may ask again while the key menu is open: it stays as it is.
  if (mode_ == kModeKeyMenu) return;
  Player().SetPaused(true);
  previous_mode_ = mode_;
  mode_ = kModeKeyMenu;
  LockSystemMenus(true);
  if (screen_) screen_->SetSuspended(true);
  ShowWaitCursor();
  form_.StoreScreen();
  if (!key_menu_) key_menu_ = std::make_unique<TScore>(*this);
  key_menu_->OpenKeyMenu(form_.LastMouseX(), form_.LastMouseY());
  RequestRedraw();
  ShowArrowCursor();
}

void GameFlow::LeaveKeyMenu() {
  if (mode_ != kModeKeyMenu) return;
  if (key_menu_) key_menu_->CloseKeyMenu();
  form_.RestoreStore();
  if (previous_mode_ == kModeGame) {
    LockSystemMenus(false);
    if (MessageWindowShown()) ShowWinMenuAtPointer();
    Player().SetPaused(false);
    Player().Update(true);
    AfterPlayerUpdate();
  }
  mode_ = previous_mode_;
  if (screen_) screen_->SetSuspended(false);
  RequestRedraw();
}

void GameFlow::KeyMenuKey(int key) {
  if (key_menu_ && key_menu_->KeyDown(key)) {
    RequestRedraw();
    return;
  }
  if (key == vk::kEscape || key == vk::kEnter) LeaveKeyMenu();
}

void GameFlow::AttachOverlays() {
  if (!status_) status_ = std::make_unique<TStatus>(Player(), Compositor());
  status_->Attach();
}

void GameFlow::LayStatusOverlay() {
  // Over the story only, and not over what covers it (the history, a paused story's menus).
  if (!status_ || (mode_ != kModeGame && mode_ != kModeRecollection)) return;
  TScnPlay& player = Player();
  TDIBUnit* screen = Compositor().Screen.get();
  if (player.Paused() || player.BacklogOpen() || !screen || screen->DirtyEmpty()) return;
  // Whatever the story drew over the emblems this frame (a transition, an effect, a scroll), they
  // lie over it again before it is presented.
  status_->RedrawUnder(screen->Dirty);
}

void GameFlow::StatusFrame(uint32_t elapsed_ms) {
  // The overlay follows the running story; over the system menu or the history it waits.
  if (!status_ || mode_ != kModeGame) return;
  TScnPlay& player = Player();
  if (player.Paused() || player.BacklogOpen()) return;
  status_->Frame(elapsed_ms);
}

}  // namespace tessel
