// Picture commands: composing and showing the slots with screen transitions, window effects,
// redisplay, scrolling of the background and clearing the window.
#include <algorithm>
#include <utility>

#include "graphics/compositor.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/records/run_state.h"

namespace tessel {

void PictureCommands::Show(int effect) {
  const bool at_once = effect == 0 || quality_ == 2 || keep_window_;
  // 23, 24: the topmost picture in use is the moving picture of the effect, so the composition
  // leaves it out (the zoom draws it into the work unit when it lands).
  zoom_slot_ = -1;
  if (!at_once && (effect == 23 || effect == 24)) {
    for (int i = 7; i >= 0 && zoom_slot_ < 0; --i) {
      if (units_[i] && units_[i]->HasImage) zoom_slot_ = i;
    }
  }
  if (zoom_slot_ >= 0) {
    TDIBUnit* moving = std::exchange(units_[zoom_slot_], nullptr);
    Compose();
    units_[zoom_slot_] = moving;
  } else {
    Compose();
  }
  if (at_once) {
    ShowComposition();
    Ask(PictureAsk::kRedrawFrameless);
    HideWindows();
    Ask(PictureAsk::kStateUnlessFiltered, kStateReading);
    Redraw();
    return;
  }
  effect_ = effect;
  level_ = 0;
  target_ = 255;
  step_ = 64;
  mode_ = 1;
  HideWindows();
  if (box_) box_->Draw(nullptr, bg_, 0, 0);  // the old picture, which the effect starts from
  PrepareEffect();
  saved_state_ = kStateReading;
  Ask(PictureAsk::kState, kStateTransition);
  Redraw();
}

void PictureCommands::ShowComposition() {
  if (!box_) return;
  box_->CopyAll(bg_, work_);
  box_->Draw(nullptr, bg_, 0, 0);
}

void PictureCommands::HideWindows() { Ask(PictureAsk::kHideWindows); }

bool PictureCommands::Skipping() const { return skip_active_ || skip_this_frame_; }

bool PictureCommands::Fast() const { return Skipping() || quality_ == 2; }

// One frame of the effect (picture_effects.cpp); the frame that reaches the end shows the new
// picture whole.
void PictureCommands::StepTransition() {
  Redraw();
  if (StepEffect()) EndTransition();
}

void PictureCommands::EndTransition() {
  ShowComposition();
  Ask(PictureAsk::kStateUnlessFiltered, saved_state_);
  Redraw();
  if (close_sub_window_) {
    Ask(PictureAsk::kCloseSubWindow);
    close_sub_window_ = false;
  } else {
    Ask(PictureAsk::kReturnFrameless);
  }
}

void PictureCommands::Redisplay() {
  Compose();
  if (quality_ == 2 || keep_window_) {
    ShowComposition();
    Ask(PictureAsk::kCloseSubWindow);
    HideWindows();
    Ask(PictureAsk::kState, kStateReading);
    Redraw();
    return;
  }
  // A cross-fade of its own speed (not the table's for 25).
  effect_ = 25;
  level_ = 0;
  target_ = 255;
  step_ = quality_ == 0 ? 8 : 64;
  mode_ = 1;
  saved_state_ = kStateReading;
  if (box_) box_->Draw(nullptr, bg_, 0, 0);
  Ask(PictureAsk::kState, kStateTransition);
  Redraw();
}

// The step count of '.' 39 is kept (and saved) but no effect reads it: every effect has its own
// speed from the quality and skipping.
void PictureCommands::SetTransitionSteps(int steps) {
  transition_steps_ = (steps < 1 || steps > 64) ? kDefaultTransitionSteps : steps;
}

void PictureCommands::SetQuality(int quality) { quality_ = std::clamp(quality, 0, 2); }

// ---- window effects

namespace {

constexpr int kWindowMosaicLargest = 32;

}  // namespace

void PictureCommands::WindowEffect(int effect) {
  Ask(PictureAsk::kClearVisibleMarks);
  HideWindows();
  effect_ = effect;
  counter_ = 0;
  Ask(PictureAsk::kState, kStateWindowTransition);
  Redraw();
}

// Frame 1 shows the effect (w 1 inverted, 3 and 5 white, 4 black; w 6 grows a mosaic of block
// size 1 to 32, one size a frame); the frame after the effect shows the background again and
// reading resumes. w 0, 2 and unknown effects redraw from the background in their first frame.
void PictureCommands::StepWindowEffect() {
  ++counter_;
  Redraw();
  bool showing = false;
  switch (effect_) {
    case 1:
    case 3:
    case 4:
    case 5:
      showing = counter_ == 1;
      break;
    case 6:
      showing = counter_ <= kWindowMosaicLargest;
      break;
    default:
      break;
  }
  if (showing) {
    if (!box_) return;
    TDIBUnit* screen = box_->Screen.get();
    if (effect_ == 1) {
      box_->CopyAll(screen, bg_);
      box_->Invert(screen);
    } else if (effect_ == 4) {
      box_->Fill(screen, 0, 0, 0);
    } else if (effect_ == 6) {
      if (counter_ > 1) {
        box_->Mosaic(screen, bg_, counter_);
      } else {
        box_->CopyAll(screen, bg_);
      }
    } else {
      box_->Fill(screen, 255, 255, 255);
    }
    screen->AddDirtyEdges(0, 0, screen->Width - 1, screen->Height - 1);
    return;
  }
  if (box_) box_->Draw(nullptr, bg_, 0, 0);
  Ask(PictureAsk::kState, kStateReading);
  Ask(PictureAsk::kRecomputeHover);
}

// ---- scrolling

void PictureCommands::Scroll(int x_limit, int y_limit, int dx, int dy, int state) {
  scroll_x_limit_ = x_limit;
  scroll_y_limit_ = y_limit;
  scroll_dx_ = dx;
  scroll_dy_ = dy;
  scroll_saved_state_ = state;
  Ask(PictureAsk::kState, kStateScrolling);
}

// Slot 0 moves by its steps and is drawn onto the screen at its new place; a step that would pass
// its limit stops exactly there. When both steps are 0 the scene is composed again around the
// picture at its last place, the screen shows it and the state from before the scroll returns.
void PictureCommands::StepScroll() {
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
  Redraw();
  TDIBUnit* picture = units_[0];
  if (scroll_dx_ == 0 && scroll_dy_ == 0) {
    // The scene is composed again with slot 0 at its new place: every slot into the work unit (the
    // clean composition the overlays are erased from), that into the background with the stills
    // and set pictures over it, as a restore composes a game saved here; the screen then shows the
    // scrolled scene instead of jumping back or losing the slots above slot 0.
    Compose();
    if (box_) box_->CopyAll(bg_, work_);
    DrawOverlaysOntoBackground();
    CopyBackgroundToScreen();
    Ask(PictureAsk::kState, scroll_saved_state_);
    return;
  }
  if (box_ && picture && picture->HasImage) {
    box_->Draw(nullptr, picture, slots_[0].x + picture->PosX, slots_[0].y + picture->PosY);
  }
}

void PictureCommands::ClearWindow() {
  CopyBackgroundToScreen();
  HideWindows();
  Ask(PictureAsk::kClearVisibleMarks);
  Redraw();
}

}  // namespace tessel
