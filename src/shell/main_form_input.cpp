// Input routing of the main window: who gets each key, click, move and wheel turn, in their order.
#include "graphics/movie_player.h"
#include "scenario/scn_play.h"
#include "shell/main_form.h"

namespace tessel {

namespace vk = platform::vk;

namespace {

// Whether the window menu would open the backlog now: the menu exists, is not locked and its
// backlog item is enabled. The window menu is not built yet; until it exists this answers true in
// the story mode (where that menu would be shown and unlocked) and false elsewhere.
bool WindowMenuAllowsBacklog(ShellMode mode) { return mode == kModeGame; }

// What the window menu's backlog item does: the player opens its backlog. (The menu, once built,
// is also withdrawn here until the backlog-closed hook shows it again.)
void OpenBacklogAsWindowMenu(TScnPlay& player) { player.ToggleBacklog(); }

}  // namespace

void TMainForm::HandleEvent(const platform::InputEvent& event) {
  using Kind = platform::InputEventKind;
  switch (event.kind) {
    case Kind::kMove:
      FormMouseMove(event.shift, event.x, event.y);
      break;
    case Kind::kDown:
      FormMouseDown(event.button, event.shift, event.x, event.y);
      break;
    case Kind::kUp:
      FormMouseUp(event.button, event.shift, event.x, event.y);
      break;
    case Kind::kDoubleClick:
      FormDblClick();
      break;
    case Kind::kKeyDown: {
      int key = event.key;
      FormKeyDown(key, event.shift);
      break;
    }
    case Kind::kKeyUp:
      FormKeyUp(event.key, event.shift);
      break;
    case Kind::kWheelUp:
      FormMouseWheelUp();
      break;
    case Kind::kWheelDown:
      FormMouseWheelDown();
      break;
    case Kind::kCloseQuery:
      RequestClose();
      break;
    case Kind::kCloseNow:
      CloseNow();
      break;
    case Kind::kRepaint:
      FormPaint();
      break;
    case Kind::kActivate:
      AppActivate();
      break;
    case Kind::kDeactivate:
      AppDeactivate();
      break;
    case Kind::kText:  // typed text belongs to the name dialog
    case Kind::kTextEditing:
    case Kind::kShot:
    case Kind::kState:
    case Kind::kSave:
    case Kind::kLoad:
    case Kind::kMovie:
      break;
  }
}

void TMainForm::FormKeyDown(int& key, uint8_t shift) {
  if (!ready_ || closed_) return;
  if (MoviePlaying()) {
    // Escape ends the movie; the next frame goes on with the story.
    if (key == vk::kEscape) movie_->StopMovie();
    return;
  }
  if (key == vk::kEnter && (shift & platform::shift::kAlt)) {
    if (full_screen_) {
      SetWindowed();
    } else {
      SetFullScreen();
    }
    // The display settles before anything else happens.
    services_.clock.SleepMs(1000);
    key = 0;
    return;
  }
  if (mode_ == kModeKeyMenu && (key == vk::kEscape || key == vk::kEnter)) return;
  player_->KeyDown(key, shift);
}

void TMainForm::FormKeyUp(int key, uint8_t shift) {
  if (!ready_ || closed_) return;
  player_->KeyUp(key, shift);
}

void TMainForm::FormMouseDown(int button, uint8_t shift, int x, int y) {
  if (!ready_ || closed_) return;
  if (button == platform::button::kRight) {
    if (mode_ == kModeKeyMenu) return;
    if (mode_ == kModeMovie) {
      if (MoviePlaying()) LeaveMovie();
      return;
    }
  }
  if (MoviePlaying()) return;
  // Presses that would reach the menus wait for the frame to end and for the first frame.
  if (in_frame_ || frames_held_) return;
  player_->MouseDown(button, shift, x, y);
}

void TMainForm::FormMouseMove(uint8_t shift, int x, int y) {
  if (!ready_ || closed_) return;
  // The same position twice is one move (hover sounds must not repeat).
  if (MoviePlaying() || (x == last_mouse_x_ && y == last_mouse_y_)) return;
  last_mouse_x_ = x;
  last_mouse_y_ = y;
  last_mouse_shift_ = shift;
  // An open backlog, and otherwise everything no menu took, gets the move in the player.
  player_->MouseMove(shift, x, y);
}

void TMainForm::FormMouseUp(int button, uint8_t shift, int x, int y) {
  if (!ready_ || closed_) return;
  if (mode_ != kModeConfig) player_->MouseUp(button, shift, x, y);
}

void TMainForm::FormMouseWheelDown() {
  if (!ready_ || closed_) return;
  player_->WheelDown();
}

void TMainForm::FormMouseWheelUp() {
  if (!ready_ || closed_) return;
  // Opens the backlog as the window menu's backlog item does, when that menu allows it and the
  // player is neither paused nor showing its backlog; otherwise the wheel scrolls an open backlog.
  if (WindowMenuAllowsBacklog(mode_) && !player_->Paused() && !player_->BacklogOpen()) {
    OpenBacklogAsWindowMenu(*player_);
  } else {
    player_->WheelUp();
  }
}

void TMainForm::FormDblClick() {
  // Double clicks go to the save/load panel only.
}

}  // namespace tessel
