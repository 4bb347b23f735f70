// Picture commands: composing and showing the slots with screen transitions, window effects,
// redisplay, scrolling of the background and clearing the window.
#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/fixed_field.h"
#include "common/text.h"
#include "graphics/archive.h"
#include "graphics/compositor.h"
#include "scenario/message_windows.h"
#include "scenario/picture_commands.h"
#include "scenario/scn_play.h"
#include "scenario/script_menus.h"

namespace tessel {

void PictureCommands::Show(int effect) {
  Compose();
  // Effect 0, quality 2 or a kept window skip the transition: the work unit is copied into the
  // background and drawn to the screen in one step, and no transition state is entered.
  if (effect == 0 || quality_ == 2 || keep_window_) {
    if (box_) {
      box_->CopyAll(bg_, work_);
      box_->Draw(nullptr, bg_, 0, 0);
    }
    HideWindows();
    // While the script menus filter pictures the player waits instead of going back to reading.
    player_.SetState(player_.Menus().picture_filter ? kStateWaitPlayer : kStateReading);
    player_.MarkDirty();
    return;
  }
  // StepTransition adds 64 a frame from level 0, so levels 64, 128 and 192 are blended and the
  // frame that reaches 256 ends the effect: four frames in all.
  effect_ = effect;
  level_ = 0;
  target_ = 255;
  step_ = 64;
  mode_ = 1;
  HideWindows();
  // The old picture must be on the screen, because each blended frame starts from it.
  if (box_) box_->Draw(nullptr, bg_, 0, 0);  // the old picture, which the effect starts from
  // The transition always returns to reading when it ends.
  saved_state_ = kStateReading;
  player_.SetState(kStateTransition);
}

void PictureCommands::HideWindows() {
  player_.Windows().SetVisible(false);
  player_.CallWindowVisibility(false);
}

// Every effect runs as a cross-fade of the new picture over the old one at its level.
void PictureCommands::StepTransition() {
  // std::max keeps a step of zero or less from leaving the level stuck below its target.
  level_ += std::max(step_, 1);
  player_.MarkDirty();
  // The frame that reaches the target is not blended, because EndTransition then draws the new
  // picture whole.
  if (level_ >= target_) {
    EndTransition();
    return;
  }
  if (box_) box_->Blend(nullptr, work_, bg_, 0, 0, level_, 0);
}

void PictureCommands::EndTransition() {
  if (box_) {
    // The composition becomes the background, so later copies from it (RestoreBackground,
    // ClearWindow) show the new picture.
    box_->CopyAll(bg_, work_);
    box_->Draw(nullptr, bg_, 0, 0);
  }
  player_.SetState(player_.Menus().picture_filter ? kStateWaitPlayer : saved_state_);
  player_.MarkDirty();
  MessageWindows& windows = player_.Windows();
  // A pending sub-window close comes before the frameless case, and the flag is cleared so that it
  // acts once.
  if (close_sub_window_) {
    windows.CloseSubWindow();
    windows.RedrawAll();
    close_sub_window_ = false;
  } else if (windows.Frameless()) {
    windows.RedrawAll();
    windows.SetVisible(true);
    player_.MarkStatusDirty();
    player_.CallSkipOrAutoChanged();
    player_.CallFileLoaded();
    player_.RecomputeHover();
  }
}

void PictureCommands::Redisplay() {
  // This is the same fast path as Show, but the sub-window is closed and every window is drawn
  // again before they are hidden; nothing is composed.
  if (quality_ == 2 || keep_window_) {
    player_.Windows().CloseSubWindow();
    player_.Windows().RedrawAll();
    HideWindows();
    player_.SetState(kStateReading);
    player_.MarkDirty();
    return;
  }
  Compose();
  // Effect 25 with step 8 at quality 0 blends levels 8 to 248 over 31 frames, and the 32nd frame
  // ends it; step 64 at other qualities ends on the fourth frame.
  effect_ = 25;
  level_ = 0;
  target_ = 255;
  step_ = quality_ == 0 ? 8 : 64;
  saved_state_ = kStateReading;
  player_.SetState(kStateTransition);
}

void PictureCommands::SetTransitionSteps(int steps) {
  // Out-of-range values fall back to the default: 0 or 65 become 8, while 64 is kept.
  transition_steps_ = (steps < 1 || steps > 64) ? kDefaultTransitionSteps : steps;
}

// Quality is kept within 0..2: -1 becomes 0 and 5 becomes 2.
void PictureCommands::SetQuality(int quality) { quality_ = std::clamp(quality, 0, 2); }

void PictureCommands::WindowEffect(int effect) {
  player_.Windows().ClearVisibleMarks();
  HideWindows();
  effect_ = effect;
  player_.SetState(kStateWindowTransition);
  player_.MarkDirty();
}

void PictureCommands::StepWindowEffect() {
  // A window effect lasts a single step, after which the player goes back to reading and finds the
  // hovered button again.
  player_.SetState(kStateReading);
  player_.RecomputeHover();
  player_.MarkDirty();
}

void PictureCommands::Scroll(int x_limit, int y_limit, int dx, int dy) {
  scroll_x_limit_ = x_limit;
  scroll_y_limit_ = y_limit;
  scroll_dx_ = dx;
  scroll_dy_ = dy;
  // The state to resume once both axes have reached their limits.
  scroll_saved_state_ = player_.State();
  player_.SetState(kStateScrolling);
}

void PictureCommands::StepScroll() {
  // Moves one axis of slot 0 by its step and snaps it to the limit on reaching or passing it. For
  // example, pos 0, step 30 and limit 100 give 30, 60, 90, then 120 becomes 100 with step 0. A
  // step of 0 marks the axis as finished.
  auto move = [](int16_t& pos, int& step, int limit) {
    if (step == 0) return;
    const int next = pos + step;
    if ((step > 0 && next >= limit) || (step < 0 && next <= limit)) {
      pos = static_cast<int16_t>(limit);
      step = 0;
    } else {
      pos = static_cast<int16_t>(next);
    }
  };
  move(slots_[0].x, scroll_dx_, scroll_x_limit_);
  move(slots_[0].y, scroll_dy_, scroll_y_limit_);
  player_.MarkDirty();
  // The scroll ends only when both steps have dropped to zero.
  if (scroll_dx_ == 0 && scroll_dy_ == 0) player_.SetState(scroll_saved_state_);
}

void PictureCommands::ClearWindow() {
  // The background is copied over the screen (with a redraw asked) before the windows are hidden,
  // so the window area shows the picture beneath it.
  CopyBackgroundToScreen();
  HideWindows();
  player_.Windows().ClearVisibleMarks();
  player_.MarkDirty();
}

}  // namespace tessel
