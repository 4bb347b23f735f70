// TScnPlay and the message windows: what the windows ask of the player applied, a wait's frame in
// its two steps, and the rest of a text revealed at once.
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"

namespace tessel {

void TScnPlay::ApplyWindows() {
  const WindowRequests requests = windows_->TakeRequests();
  if (requests.redraw) screen_dirty_ = true;
  if (requests.status_dirty) status_dirty_ = true;
  if (requests.hidden) window_hidden_ = *requests.hidden;
  if (requests.file_loaded) CallFileLoaded();
  if (requests.window_drawn && hooks.WindowDrawn) hooks.WindowDrawn(*this);
  if (requests.skip_or_auto_changed) CallSkipOrAutoChanged();
  if (requests.shown_by_player && hooks.WindowShownByPlayer) hooks.WindowShownByPlayer(*requests.shown_by_player);
  if (requests.recompute_hover) RecomputeHover();
  if (requests.visibility) CallWindowVisibility(*requests.visibility);
  if (requests.countdown) countdown_ = *requests.countdown;
  if (requests.wait_began && hooks.WaitBegan) hooks.WaitBegan(*this, kWaitBeganClick);
  if (requests.state) state_ = *requests.state;
  if (requests.take_reveal_speed) reveal_speed_ = NextRevealSpeed();
  if (requests.advance) Advance();
}

void TScnPlay::StepWindowWait() {
  const int wait = state_;
  // Voices matter to auto mode only, and the library is asked only then.
  auto frame = [this] {
    return WaitFrame{skip_this_frame_, auto_mode_, auto_wait_, animate_, auto_mode_ && sound_->VoicePlaying(),
                     countdown_};
  };
  windows_->BeginWait(wait, frame());
  ApplyWindows();
  windows_->StepWait(wait, frame());
  ApplyWindows();
}

void TScnPlay::CompleteReveal() {
  state_ = windows_->CompleteReveal(state_, skip_this_frame_);
  ApplyWindows();
}

}  // namespace tessel
