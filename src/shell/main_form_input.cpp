// Input routing of the main window: who gets each key, click, move and wheel turn, in their order.
#include "graphics/movie_player.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"
#include "scenario/windows/message_windows.h"
#include "screens/save_panel.h"
#include "screens/task.h"
#include "shell/main_form.h"

namespace tessel {

namespace vk = platform::vk;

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
      if (ready_ && !closed_) flow_->ModalText(event.text, false, 0);
      break;
    case Kind::kTextEditing:  // the input method's composition, shown in the name dialog
      if (ready_ && !closed_) flow_->ModalText(event.text, true, event.key);
      break;
    case Kind::kShot:
    case Kind::kState:
    case Kind::kSave:
    case Kind::kLoad:
    case Kind::kMovie:
    case Kind::kPadDown:  // the scripted input turns these into keys before they come here
    case Kind::kPadUp:
    case Kind::kWaitFor:
    case Kind::kPages:
      break;
  }
  // Menus and screens that closed themselves in their handlers go now.
  flow_->ReleaseClosed();
}

void TMainForm::FormKeyDown(int& key, uint8_t shift) {
  if (!ready_ || closed_) return;
  // The save/load panel, when open, has its own keys first.
  if (TSavePanel* panel = flow_->SavePanel(); panel && panel->KeyDown(key)) {
    key = 0;
    return;
  }
  if (MoviePlaying()) {
    // Escape ends the movie; the next frame goes on with the story.
    if (key == vk::kEscape) movie_->StopMovie();
  } else if (key == vk::kEnter && (shift & platform::shift::kAlt)) {
    if (full_screen_) {
      SetWindowed();
    } else {
      SetFullScreen();
    }
    // The display settles before anything else happens.
    services_.clock.SleepMs(1000);
  }
  // Either way the key goes on to the receivers below.
  // Nothing reaches what lies below a modal screen.
  if (flow_->ModalKeyDown(key, shift)) return;
  // The key menu takes every key: the story under it is paused.
  if (Mode() == kModeKeyMenu) {
    flow_->KeyMenuKey(key);
    return;
  }
  if (in_frame_ || frames_held_) return;
  if (flow_->KeyDown(key, shift)) return;
  player_->KeyDown(key, shift);
}

void TMainForm::FormKeyUp(int key, uint8_t shift) {
  if (!ready_ || closed_) return;
  player_->KeyUp(key, shift);
}

void TMainForm::FormMouseDown(int button, uint8_t shift, int x, int y) {
  if (!ready_ || closed_) return;
  if (flow_->ModalMouseDown(button, shift, x, y)) return;
  if (TTask* screen = flow_->Screen(); screen && !MoviePlaying() && screen->MouseDown(button, shift, x, y)) {
    RequestRedraw();
    return;
  }
  if (button == platform::button::kRight) {
    if (Mode() == kModeKeyMenu) {
      flow_->LeaveKeyMenu();
      return;
    }
    if (Mode() == kModeMovie) {
      if (MoviePlaying()) LeaveMovie();
      return;
    }
  }
  if (MoviePlaying()) return;
  if (TSavePanel* panel = flow_->SavePanel(); panel && panel->IsOpen()) {
    if (panel->MouseDown(button, shift, x, y)) RequestRedraw();
    return;
  }
  // Presses that would reach the menus wait for the frame to end and for the first frame.
  if (in_frame_ || frames_held_) return;
  if (flow_->MenuStackMouseDown(button, shift, x, y)) return;
  if (TMenuMan* menu = flow_->SysMenu(); menu && menu->MouseDown(button, shift, x, y)) return;
  if (TMenuMan* menu = flow_->WinMenu();
      menu && (player_->Windows().Visible() || Mode() == kModeGame) && menu->MouseDown(button, shift, x, y)) {
    return;
  }
  player_->MouseDown(button, shift, x, y);
}

void TMainForm::FormMouseMove(uint8_t shift, int x, int y) {
  if (!ready_ || closed_) return;
  // The same position twice is one move (hover sounds must not repeat).
  if (MoviePlaying() || (x == last_mouse_x_ && y == last_mouse_y_)) return;
  last_mouse_x_ = x;
  last_mouse_y_ = y;
  last_mouse_shift_ = shift;
  if (flow_->ModalMouseMove(shift, x, y)) return;
  if (TTask* screen = flow_->Screen(); screen && screen->MouseMove(shift, x, y)) {
    RequestRedraw();
    return;
  }
  if (player_->BacklogOpen()) {
    player_->MouseMove(shift, x, y);
    return;
  }
  if (TSavePanel* panel = flow_->SavePanel(); panel && panel->IsOpen()) {
    if (panel->MouseMove(shift, x, y)) RequestRedraw();
    return;
  }
  if (flow_->MenuStackMouseMove(shift, x, y)) return;
  if (TMenuMan* menu = flow_->WinMenu(); menu && player_->Windows().Visible() && menu->OnMouseMove(shift, x, y)) {
    RequestRedraw();
    return;
  }
  if (TMenuMan* menu = flow_->SysMenu(); menu && menu->Shown() && menu->OnMouseMove(shift, x, y)) {
    RequestRedraw();
    return;
  }
  player_->MouseMove(shift, x, y);
}

void TMainForm::FormMouseUp(int button, uint8_t shift, int x, int y) {
  if (!ready_ || closed_) return;
  if (flow_->ModalMouseUp(button, x, y)) return;
  if (Mode() != kModeConfig) player_->MouseUp(button, shift, x, y);
}

void TMainForm::FormMouseWheelDown() {
  if (!ready_ || closed_ || flow_->Dialog() || flow_->NameDialogOpen()) return;
  player_->WheelDown();
}

void TMainForm::FormMouseWheelUp() {
  if (!ready_ || closed_ || flow_->Dialog() || flow_->NameDialogOpen()) return;
  // Opens the backlog as the window menu's backlog item does, when that menu allows it and the
  // player is neither paused nor showing its backlog; otherwise the wheel scrolls an open backlog.
  if (flow_->WinMenuAllowsBacklog() && !player_->Paused() && !player_->BacklogOpen()) {
    flow_->WinMenuClick(kWinBacklog);
  } else {
    player_->WheelUp();
  }
}

void TMainForm::FormDblClick() {
  // Double clicks go to the save/load panel only.
  if (!ready_ || closed_) return;
  if (TSavePanel* panel = flow_->SavePanel(); panel && panel->DoubleClick()) RequestRedraw();
}

}  // namespace tessel
