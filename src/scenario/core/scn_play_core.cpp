// TScnPlay lifecycle, the per-frame Update with its passes, Advance, queued input and settings.
//
// Sections: construction and archives; Reset, StartFile, Stop, SetPaused; Update and the state
// machine; Advance; input; settings; helpers shared with the components.
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/text.h"
#include "formats/archive.h"
#include "platform/input_script.h"
#include "platform/services.h"
#include "scenario/backlog/backlog.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/buttons/script_menus.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/saves/save_state.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"

namespace tessel {

// ---- construction and archives

TScnPlay::TScnPlay(platform::Clock& clock, platform::MessageBox& messages) : clock_(clock), messages_(messages) {
  // The sound first: the buttons, the windows and the history are built with it; the windows after
  // the pictures and buttons they use.
  sound_ = std::make_unique<ScenarioSound>(hooks.VoiceVolume, skip_this_frame_);
  // The pictures read the player's skip flags (skip_active_ and skip_this_frame_). Update rewrites
  // skip_this_frame_ from skip_active_ on every pass.
  pictures_ = std::make_unique<PictureCommands>(clock_, messages_, skip_active_, skip_this_frame_);
  buttons_ = std::make_unique<ScriptButtons>(
      ButtonParts{*pictures_, *sound_, variables_, window_hidden_, hooks.ButtonHoverVeto});
  windows_ = std::make_unique<MessageWindows>(WindowParts{*pictures_, *buttons_, *sound_, window_hidden_});
  menus_ = std::make_unique<ScriptMenus>(MenuParts{*pictures_, *sound_, *buttons_, image_, pointer_,
                                                   [this](std::string_view name) { return PictureSeen(name); },
                                                   [this](std::string_view name) { return FileSeen(name); },
                                                   [this](std::string_view text) { CallExternalCommand(text); }});
  backlog_ = std::make_unique<Backlog>(*sound_, pointer_);
  // The backlog needs the sound to be built, and the sound needs the backlog. The history is
  // therefore attached to the sound after both exist.
  sound_->AttachHistory(backlog_.get());
  save_ = std::make_unique<SaveStateImage>(
      SaveParts{*windows_, *pictures_, *buttons_, *menus_, *backlog_, *sound_, variables_});
  // Whenever the image reports a file position as seen, it is recorded in marks_.files by name and
  // index.
  image_.SetSeenHook([this](std::string_view name, int index) { ScenarioMarks::Mark(marks_.files, name, index); });
}

// This delegates all component wiring to the other constructor, then connects the sound to the
// platform's sound and file services.
TScnPlay::TScnPlay(platform::Services& services) : TScnPlay(services.clock, services.messages) {
  sound_->Attach(&services.sound, &services.files);
}

// Components go first (they may release compositor units), then the archives.
TScnPlay::~TScnPlay() {
  // save_ holds references to every other component and to variables_, so it is released first.
  // The remaining resets run in the order written, before any member is destroyed implicitly.
  save_.reset();
  backlog_.reset();
  sound_.reset();
  menus_.reset();
  buttons_.reset();
  pictures_.reset();
  windows_.reset();
}

void TScnPlay::AttachArchives(std::unique_ptr<TArcLoad> scenario, std::unique_ptr<TArcLoad> resource,
                              std::unique_ptr<TArcLoad> resource2, std::unique_ptr<TArcLoad> pictures) {
  // The player owns the archives. Each component only receives the raw pointers passed below,
  // which stay valid until the next call replaces these members or the player is destroyed.
  scenario_archive_ = std::move(scenario);
  resource_archive_ = std::move(resource);
  resource_archive2_ = std::move(resource2);
  picture_archive_ = std::move(pictures);
  // The components are re-pointed after all four moves, so none of them is left pointing at an
  // archive that was just freed once this method returns.
  sound_->AttachMainArchive(resource_archive_.get());
  backlog_->AttachArchives(resource_archive_.get(), resource_archive2_.get());
  pictures_->AttachArchives(picture_archive_.get(), resource_archive_.get(), resource_archive2_.get());
  save_->AttachArchive(scenario_archive_.get());
  buttons_->AttachArchive(resource_archive_.get());
  windows_->AttachArchives(resource_archive_.get(), picture_archive_.get());
  menus_->AttachArchives(resource_archive_.get(), resource_archive2_.get());
  image_.SetArchive(scenario_archive_.get());
}

// The compositor is not owned. The same pointer is handed to every component that draws, and the
// pictures bind to it last.
void TScnPlay::AttachCompositor(TDIBBox* box) {
  compositor_ = box;
  backlog_->AttachCompositor(box);
  save_->AttachCompositor(box);
  buttons_->AttachCompositor(box);
  windows_->AttachCompositor(box);
  menus_->AttachCompositor(box);
  pictures_->Bind(box);
}

// ---- Reset, StartFile, Stop, SetPaused

void TScnPlay::Reset() {
  // Reset leaves the player paused and waiting, and it does not touch running_. Only StartFile
  // unpauses and marks the scenario as reading.
  paused_ = true;
  skip_active_ = false;
  skip_this_frame_ = false;
  auto_mode_ = false;
  menus_->DestroyAll();
  menus_->selected_item = 0;
  menus_->ClearSeenFilters();
  backlog_->Clear();
  click_.pending = false;
  swallow_click_ = false;
  pictures_->Reset();
  buttons_->ClearAll();
  buttons_->ReleaseHotZones();
  state_ = kStateWaitPlayer;
  countdown_ = 0;
  window_hidden_ = false;
  scene_name_.clear();
  call_stack_.clear();
  windows_->Reset();
  // The hook is told the player's window is shown, passing 0.
  if (hooks.WindowShownByPlayer) hooks.WindowShownByPlayer(0);
}

bool TScnPlay::StartFile(std::string_view name) {
  // Reset runs before the load, so a failed load returns false with the player paused, in
  // kStateWaitPlayer, and with an empty scene.
  Reset();
  if (!LoadFile(name, true)) return false;
  // Slot bookkeeping is cleared only after LoadFile succeeds, right before reading starts.
  pictures_->ClearSlotBookkeeping();
  state_ = kStateReading;
  paused_ = false;
  running_ = true;
  end_flag_ = false;
  return true;
}

void TScnPlay::Stop() {
  // running_ becomes false here, so later Updates return at the running check without entering
  // RunState. Ending this way calls hooks.End directly, not through the kStateEnded case.
  state_ = kStateEnded;
  pictures_->ReleaseAnimations();
  buttons_->ClearAll();
  buttons_->ReleaseHotZones();
  sound_->StopAll();
  pictures_->ReleasePictureSets();
  if (hooks.End) hooks.End(0);
  running_ = false;
  menus_->DestroyAll();
  menus_->selected_item = 0;
  menus_->ClearSeenFilters();
}

void TScnPlay::SetPaused(bool flag) {
  // Repeating the current value does nothing. On unpausing, a click queued during the pause is
  // dropped and hover is recomputed for the current pointer.
  if (flag == paused_) return;
  paused_ = flag;
  if (!paused_) {
    click_.pending = false;
    RecomputeHover();
  }
}

// ---- Update and the state machine

bool TScnPlay::Update(bool animate) {
  // status_dirty_ is cleared per frame, so EndOfFrame refreshes the status only if something in
  // this frame set it.
  status_dirty_ = false;
  // The budget caps the number of passes in one frame. For example, with work_per_update_ at 3,
  // the decrements after passes one, two and three give 2, 1 and 0, so the third pass ends the
  // loop.
  work_left_ = work_per_update_;
  for (;;) {
    animate_ = animate;
    ProcessPendingMove();
    ProcessPendingClick();
    // While an external activity runs, the frame does nothing and skips EndOfFrame. The first
    // frame after the activity ends only switches back to reading, and that frame still returns
    // true.
    if (state_ == kStateExternalWait) {
      if (pictures_->ExternalActivityRunning()) return true;
      state_ = kStateReading;
      return true;
    }
    // The return value is true only for the external-wait paths and for a hidden window. Stopped,
    // paused and normal frames all return false.
    if (!running_ || paused_) {
      EndOfFrame();
      return false;
    }
    if (window_hidden_) {
      EndOfFrame();
      return true;
    }
    // Skip is sampled once per pass. A reveal speed of 0 lets a skipped message appear at once.
    skip_this_frame_ = skip_active_;
    if (skip_this_frame_) reveal_speed_ = 0;
    // countdown_ moves one step toward zero on every pass, not every frame, so a frame with
    // several passes shortens a timed wait by several steps.
    if (countdown_ > 0) {
      --countdown_;
    } else if (countdown_ < 0) {
      ++countdown_;
    }
    int again = 0;
    RunState(again);
    // Every pass spends from the frame's budget, so a chain of "again" records cannot hold the
    // frame forever.
    if (again == 0 || --work_left_ <= 0) break;
  }
  // Animations step once per frame, after the passes, and only when the caller asked for
  // animation.
  if (animate_) {
    pictures_->StepAnimations(state_);
    ApplyPictures();
    buttons_->StepAnimations(state_);
  }
  EndOfFrame();
  return false;
}

void TScnPlay::EndOfFrame() {
  // Drawing the others asked of the pictures, buttons and windows between frames (the shell's
  // screens, menus, tests) counts.
  ApplyPictures();
  ApplyButtons();
  ApplyWindows();
  ApplyMenus();
  // Nothing is painted unless a request or handler has marked the screen dirty, so the status and
  // paint hooks do not run on idle frames.
  if (!screen_dirty_) return;
  if (status_dirty_ && hooks.StatusRefresh) hooks.StatusRefresh(*this);
  if (hooks.Paint) hooks.Paint(*this);
  // What the hooks drew through them (the point overlay restores the background) is on the screen
  // just painted.
  ApplyPictures();
  ApplyButtons();
  ApplyWindows();
  ApplyMenus();
  screen_dirty_ = false;
}

bool TScnPlay::RunState(int& again) {
  switch (state_) {
    case kStateWaitPlayer:
      // When skipping, the player reads on without stopping the voice. In auto mode it waits for
      // the voice to end, then waits 4 passes of countdown before reading on.
      if (skip_this_frame_) {
        ProceedToReading(false);
      } else if (auto_mode_ && !sound_->VoicePlaying()) {
        countdown_ = 4;
        state_ = kStateTimedWait;
      }
      break;
    case kStateReading:
      // A reveal still pending is finished before any more records are read.
      if (windows_->RevealPending()) {
        state_ = kStateRevealing;
        again = 1;
      } else if (ReadRecords() == ReadOutcome::kAgain) {
        again = 1;
      }
      break;
    case kStateRevealing:
      // Reveal returns the next state. With a text speed of 0, the next pass runs in the same
      // frame, so the whole message can appear within one frame's budget.
      state_ = windows_->Reveal(reveal_speed_, skip_this_frame_);
      if (text_speed_ == 0) again = 1;
      break;
    case kStateTransition:
    case kStateScrolling:
    case kStatePictureSequence:
    case kStateWindowTransition:
      StepPictureEffect();
      break;
    case kStateTimedWait:
      if (countdown_ == 0) ProceedToReading(false);
      break;
    case kStateAnimationWait:
      pictures_->StepAnimationWait();
      ApplyPictures();
      break;
    case kStateButtonSelection:
      // A selection with nothing to choose would wait forever ('?' records make no button when the
      // compositor lacks their "SELECT" boxes; a restored button may have lost its resource): the
      // scenario reads on behind it, and the log says where.
      if (!SelectionHasChoices()) {
        Notice(FileName() + ", offset " + std::to_string(Position()) +
               ": a button selection with no button, choice or menu to choose from reads on");
        state_ = kStateReading;
        again = 1;
      }
      break;
    case kStateClickWait:
    case kStatePageWait:
    case kStateCornerWait:
      StepWindowWait();
      break;
    case kStateDeadline:
      // Comparing the signed 32-bit difference, rather than the two times, keeps the test right
      // across a wrap of the millisecond count, as long as the deadline is within 2^31 ms. For
      // example, a deadline of 0xFFFFFFF0 and a current time of 0x10 give a difference of 32, so
      // the deadline counts as reached.
      if (static_cast<int32_t>(clock_.NowMs() - deadline_) >= 0) state_ = kStateReading;
      break;
    case kStateFrameAnimation:
      pictures_->StepFrameAnimation();
      ApplyPictures();
      break;
    case kStateEnded:
      // paused_ set here makes later Updates return before RunState, so this case, and its End
      // hook, runs only once per ending.
      SetSkip(false);  // the end of the scenario stops skipping
      paused_ = true;
      if (hooks.End) hooks.End(0);
      break;
    default:
      break;
  }
  return again != 0;
}

void TScnPlay::ProcessPendingMove() {
  // Only the latest move is kept. The backlog is checked before paused_ because opening the
  // backlog pauses the player, and the backlog must still receive the pointer.
  if (!move_.pending) return;
  move_.pending = false;
  if (!running_) return;
  if (backlog_->IsOpen()) {
    ApplyBacklog(backlog_->MouseMove(move_.x, move_.y));
    return;
  }
  if (paused_) return;
  if (menus_->MouseMove(move_.x, move_.y)) screen_dirty_ = true;
  ApplyMenus();
  RecomputeHover();
}

// The latest click is kept, and it is handled here in the order shown. Full-screen waits come
// first, then the backlog, then pause, then a right click ending skip, then transitions, then the
// script menus, and only then the scenario.
void TScnPlay::ProcessPendingClick() {
  if (!click_.pending) return;
  click_.pending = false;
  if (!running_) return;
  const int button = click_.button;
  // Only button 1 cancels a full-screen wait, and any other button is ignored while one runs.
  if (state_ == kStateExternalWait || state_ == kStateFrameAnimation) {
    if (button == 1) CancelFullScreenWait();
    return;
  }
  if (backlog_->IsOpen()) {
    ApplyBacklog(backlog_->MouseDown(button, click_.x, click_.y));
    return;
  }
  if (paused_) return;
  if (button == 1 && skip_active_) {
    SetSkip(false);
    return;
  }
  if (state_ == kStateTransition || state_ == kStateWindowTransition) return;
  const bool menu_took = menus_->MouseDown(button, click_.x, click_.y);
  // A menu choice is taken whether or not the menu took the click, so a choice made by any earlier
  // input is also acted on.
  RunMenuChoice();
  if (menu_took) {
    screen_dirty_ = true;
    return;
  }
  if (button == 0) {
    // A left click while the window is hidden only shows the window again. It does not also
    // advance.
    if (window_hidden_) {
      windows_->Show();
      ApplyWindows();
    } else if (buttons_->HasFocus()) {
      ClickFocusedButton();
    } else if (const LINKWORDS* zone = buttons_->HoveredHotZone()) {
      if (hooks.HotZoneClick) {
        windows_->StopClickCursor();
        windows_->StopPageCursor();
        hooks.HotZoneClick(*zone);
      }
    } else {
      Advance();
    }
  } else if (button == 1) {
    HideWindowOnRequest();
  }
}

void TScnPlay::CancelFullScreenWait() {
  if (state_ == kStateExternalWait) {
    // The external-wait hook is given "0" before the player returns to reading.
    if (hooks.ExternalWait) hooks.ExternalWait("0");
    state_ = kStateReading;
  } else if (state_ == kStateFrameAnimation) {
    pictures_->EndFrameAnimation();
    state_ = kStateReading;
  }
}

void TScnPlay::HideWindowOnRequest() {
  // Not during transitions and full-screen activities (a click never gets here then), not over a
  // script menu or its picture filter, nor while buttons wait, and only window 0.
  const bool busy = state_ == kStateTransition || state_ == kStateWindowTransition || state_ == kStateExternalWait ||
                    state_ == kStateFrameAnimation;
  // Only window 0 can be hidden, and only when none of the listed states or open menus is present.
  if (!busy && !menus_->picture_filter && !menus_->AnyOpen() && state_ != kStateButtonSelection &&
      windows_->CurrentIndex() == 0) {
    windows_->Hide();
    ApplyWindows();
  }
}

bool TScnPlay::SelectionHasChoices() const {
  // Hot zones count as a choice only when there is a HotZoneClick hook, because a click on a zone
  // reaches nothing else.
  for (int i = 0; i < static_cast<int>(buttons_->List().size()); ++i)
    if (buttons_->Usable(i)) return true;
  if (menus_->AnyOpen()) return true;
  return hooks.HotZoneClick && !buttons_->HotZones().empty();
}

void TScnPlay::ClickFocusedButton() {
  if (!buttons_->HasFocus()) return;
  const tagSBUTTON& focused = buttons_->List()[buttons_->Focused()];
  // The veto hook and BeginClick can each refuse the click. In both cases nothing is revealed or
  // jumped to.
  if (hooks.ButtonClickVeto && hooks.ButtonClickVeto(focused)) return;
  if (!buttons_->BeginClick()) return;
  // The reveal is completed before the click finishes, so the message is whole when the scenario
  // moves on. A click with no target stays on the current position.
  CompleteReveal();
  const std::optional<std::string> target = buttons_->FinishClick();
  if (target) ReadOnAt(*target);
}

void TScnPlay::ReadOnAt(std::string_view target) {
  Jump(target);
  // Forcing kStateWaitPlayer makes Advance take the ProceedToReading(true) path at the jumped-to
  // position, which also stops the voice.
  state_ = kStateWaitPlayer;
  Advance();
}

// ---- Advance

void TScnPlay::Advance() {
  sound_->ClearReplayReference();
  switch (state_) {
    case kStateTimedWait:
      // In a timed wait, an advance only shortens the wait to at most 2 countdown steps. A
      // countdown of 4 becomes 2, while 1 stays 1.
      if (countdown_ > 2) countdown_ = 2;
      return;
    case kStateClickWait:
    case kStateCornerWait:
      windows_->StopClickCursor();
      // The page cursor is stopped only for a corner wait. A click wait stops just the click
      // cursor.
      if (state_ == kStateCornerWait) windows_->StopPageCursor();
      state_ = kStateWaitPlayer;
      if (hooks.Proceed) hooks.Proceed(*this);
      break;
    case kStatePageWait:
      windows_->StopPageCursor();
      screen_dirty_ = true;
      // A page wait empties the page before reading on, so the next text starts on a cleared
      // window.
      windows_->EmptyPage();
      state_ = kStateWaitPlayer;
      if (hooks.Proceed) hooks.Proceed(*this);
      break;
    default:
      break;
  }
  if (state_ == kStateWaitPlayer) {
    windows_->RestartRevealPace();
    running_ = true;
    ProceedToReading(true);
  } else if (state_ == kStateRevealing) {
    // During a reveal, an advance does not read on. It makes the current reveal finish on the next
    // pass at speed 0.
    skip_this_frame_ = true;
    reveal_speed_ = 0;
  }
}

void TScnPlay::ProceedToReading(bool stop_voice) {
  state_ = kStateReading;
  // Only the player's own advances stop the voice. The skip and timed-wait paths pass false and
  // leave both the voice and skip_this_frame_ as they are.
  if (stop_voice) sound_->StopVoice();
  reveal_speed_ = NextRevealSpeed();
  if (stop_voice) skip_this_frame_ = false;
  if (hooks.Proceed) hooks.Proceed(*this);
}

// ---- input

void TScnPlay::MouseDown(int button, uint8_t shift, int x, int y) {
  // One press is swallowed when asked, and any click still queued is dropped with it.
  if (swallow_click_) {
    swallow_click_ = false;
    click_.pending = false;
    return;
  }
  click_.pending = true;
  click_.button = static_cast<uint8_t>(button);
  click_.shift = shift;
  click_.x = x;
  click_.y = y;
}

void TScnPlay::MouseMove(uint8_t shift, int x, int y) {
  move_.pending = true;
  move_.x = x;
  move_.y = y;
  // pointer_ changes at once, so hover recomputed before the move is processed already uses the
  // new position.
  pointer_ = {x, y};
}

void TScnPlay::MouseUp(int button, uint8_t shift, int x, int y) {
  click_.pending = false;
  // The backlog receives button releases directly instead of through the queue.
  if (backlog_->IsOpen()) ApplyBacklog(backlog_->MouseUp(button, x, y));
}

void TScnPlay::KeyDown(int key, uint8_t shift) {
  if (!running_) return;
  namespace vk = platform::vk;
  const bool hide_key = key == kHideWindowKey || key == vk::kDelete;
  // In a frame animation the right-click keys and Escape do what a right click does there, so that
  // a looping animation can be left without a mouse. (The shell's own keys end a movie that holds an
  // external wait.)
  if (FrameAnimationRunning() && (hide_key || key == vk::kEscape)) {
    CancelFullScreenWait();
    return;
  }
  // The backlog's key handler returns requests only for the keys it handles. Those keys go no
  // further.
  if (const auto requests = backlog_->KeyDown(key)) {  // the history's own keys
    ApplyBacklog(*requests);
    return;
  }
  if (key == vk::kCtrl) {
    if (window_hidden_) return;
    // SetSkip may refuse. The page is turned only when skip actually started and the player is in
    // one of the three window waits.
    SetSkip(true);
    // A skip refused (read text only, unread message) turns no page either.
    if (!skip_active_) return;
    if (state_ == kStateClickWait || state_ == kStatePageWait || state_ == kStateCornerWait) Advance();
    return;
  }
  const bool advance_key = key == vk::kEnter || key == vk::kSpace;
  // A hidden window comes back on the key that hid it or on a key that advances, as a left click
  // brings it back, and the key does nothing else.
  if (window_hidden_) {
    if ((hide_key || advance_key) && !paused_) {
      windows_->Show();
      ApplyWindows();
    }
    return;
  }
  if (hide_key) {
    // What a right click does: stop skipping first, else hide the window when nothing forbids it.
    if (paused_) return;
    // Hiding is refused while paused, and a key press that stops skipping does not also hide the
    // window.
    if (skip_active_) {
      SetSkip(false);
    } else {
      HideWindowOnRequest();
    }
    return;
  }
  if (state_ == kStateButtonSelection) {
    // As with clicks: nothing while paused, the script menus before the buttons.
    if (paused_) return;
    const bool menu_took = menus_->KeyDown(key);
    RunMenuChoice();
    if (menu_took) return;
    // Besides the arrow keys, the key codes 2 and 8 above kNumpad0 move the focus down and up, and
    // kNumpad0 itself clicks like Enter.
    if (key == vk::kDown || key == vk::kNumpad0 + 2) {
      buttons_->FocusNext();
    } else if (key == vk::kUp || key == vk::kNumpad0 + 8) {
      buttons_->FocusPrevious();
    } else if (key == vk::kEnter || key == vk::kNumpad0) {
      ClickFocusedButton();
    }
    return;
  }
  if (advance_key) Advance();
}

void TScnPlay::KeyUp(int key, uint8_t shift) {
  // Releasing Ctrl ends skip whatever started it, but only while a scenario runs.
  if (key == platform::vk::kCtrl && running_) SetSkip(false);
}

// Wheel-up always goes to the backlog, whether it is open or not, and whatever requests come back
// are applied.
void TScnPlay::WheelUp() { ApplyBacklog(backlog_->ScrollUp()); }

void TScnPlay::WheelDown() {
  if (backlog_->IsOpen()) {
    ApplyBacklog(backlog_->ScrollDown());
  } else if (!paused_ && !window_hidden_) {
    Advance();
  }
}

void TScnPlay::ToggleBacklog() {
  // If the backlog can open it is opened, otherwise it is asked to close.
  if (backlog_->CanOpen()) {
    OpenBacklog();
  } else {
    ApplyBacklog(backlog_->Close());
  }
}

void TScnPlay::OpenBacklog() {
  // Pausing first makes Update and the click queue leave the scenario alone while the history is
  // shown. The reveal is completed and both cursors are stopped before the history takes the
  // background.
  SetPaused(true);
  CompleteReveal();
  windows_->StopClickCursor();
  windows_->StopPageCursor();
  backlog_->BeginOpen(pictures_->Background());
  CallWindowVisibility(false);
  ApplyBacklog(backlog_->FinishOpen());
}

void TScnPlay::ApplyBacklog(const BacklogRequests& requests) {
  // Closing resumes the player, tells the hooks the window is back, and re-announces skip or auto.
  // It also drops any click still queued so that it does not reach the scenario.
  if (requests.closed) {
    SetPaused(false);
    if (hooks.BacklogClosed) hooks.BacklogClosed(*this);
    CallWindowVisibility(true);
    CallSkipOrAutoChanged();
    click_.pending = false;
    RecomputeHover();
  }
  if (requests.redraw) screen_dirty_ = true;
}

bool TScnPlay::StepPictureEffect() {
  switch (state_) {
    case kStateTransition:
      pictures_->StepTransition();
      break;
    case kStateScrolling:
      pictures_->StepScroll();
      break;
    case kStatePictureSequence:
      pictures_->StepSequence();
      break;
    case kStateWindowTransition:
      pictures_->StepWindowEffect();
      break;
    default:
      return false;
  }
  // Each effect step may ask for redraws or state changes, so its requests are applied right away.
  ApplyPictures();
  return true;
}

void TScnPlay::ApplyPictures() {
  PictureRequests requests = pictures_->TakeRequests();
  if (requests.redraw) screen_dirty_ = true;
  // Asks are applied in the order the pictures made them. A kState ask therefore replaces any
  // state set earlier in the same batch.
  for (const PictureAsk& ask : requests.asks) {
    switch (ask.kind) {
      case PictureAsk::kMarkSeen:
        MarkPictureSeen(requests.seen);
        break;
      case PictureAsk::kClearScene:
        ClearScene();
        break;
      case PictureAsk::kFramesStale:
        // Clearing kWindowFrameDrawn on every window makes each frame be drawn again.
        for (int i = 0; i < windows_->Count(); ++i) windows_->Record(i).flags &= ~kWindowFrameDrawn;
        break;
      case PictureAsk::kStopSkip:
        SetSkip(false);
        break;
      case PictureAsk::kState:
        state_ = ask.state;
        break;
      case PictureAsk::kStateUnlessFiltered:
        // While a menu's picture filter is active, the requested state is replaced by
        // kStateWaitPlayer.
        state_ = menus_->picture_filter ? kStateWaitPlayer : ask.state;
        break;
      case PictureAsk::kAdvance:
        Advance();
        break;
      case PictureAsk::kHideWindows:
        windows_->SetVisible(false);
        CallWindowVisibility(false);
        break;
      case PictureAsk::kClearVisibleMarks:
        windows_->ClearVisibleMarks();
        break;
      case PictureAsk::kCloseSubWindow:
        windows_->CloseSubWindow();
        windows_->RedrawAll();
        break;
      case PictureAsk::kRedrawFrameless:
        if (windows_->Frameless()) windows_->RedrawAll();
        break;
      case PictureAsk::kReturnFrameless:
        // This ask acts only on a frameless window. It redraws and shows the windows, then
        // refreshes the status, hooks and hover.
        if (!windows_->Frameless()) break;
        windows_->RedrawAll();
        windows_->SetVisible(true);
        status_dirty_ = true;
        CallSkipOrAutoChanged();
        CallFileLoaded();
        RecomputeHover();
        break;
      case PictureAsk::kRecomputeHover:
        RecomputeHover();
        break;
    }
  }
}

bool TScnPlay::ScreenDirty() const {
  // Redraws that the components have not yet handed over also count as dirty.
  return screen_dirty_ || pictures_->RedrawPending() || buttons_->RedrawPending() || windows_->RedrawPending() ||
         menus_->RedrawPending();
}

void TScnPlay::ApplyButtons() {
  const ButtonRequests requests = buttons_->TakeRequests();
  // When the buttons wipe the window, its visible marks are cleared and the hook hears that the
  // window is hidden.
  if (requests.window_wiped) {
    windows_->ClearVisibleMarks();
    CallWindowVisibility(false);
  }
  if (requests.redraw) screen_dirty_ = true;
}

void TScnPlay::ApplyMenus() {
  const MenuRequests requests = menus_->TakeRequests();
  if (requests.hide_window) {
    windows_->SetVisible(false);
    CallWindowVisibility(false);
    CallSkipOrAutoChanged();
  }
  if (requests.redraw) screen_dirty_ = true;
}

void TScnPlay::RunMenuChoice() {
  const std::optional<std::string> target = menus_->TakeChoice();
  // The menus' requests are applied before the jump, so a menu that hides the window does so
  // before reading resumes.
  ApplyMenus();
  if (target) ReadOnAt(*target);
}

bool TScnPlay::BacklogOpen() const { return backlog_->IsOpen(); }

// ---- settings

void TScnPlay::ClampSpeed(int& target, int value) {
  // Values below -1 become 0, -1 is kept, and values above 100 become 100. For example, -5 gives
  // 0, -1 gives -1, and 150 gives 100. Each change also restarts the reveal pace and ends the
  // current frame's skip.
  if (value < -1) value = 0;
  if (value > 100) value = 100;
  target = value;
  windows_->RestartRevealPace();
  skip_this_frame_ = false;
}

void TScnPlay::SetTextSpeed(int speed) { ClampSpeed(text_speed_, speed); }
void TScnPlay::SetAutoTextSpeed(int speed) { ClampSpeed(auto_text_speed_, speed); }
void TScnPlay::SetAutoWait(int wait) { ClampSpeed(auto_wait_, wait); }
void TScnPlay::SetAutoMode(bool flag) { auto_mode_ = flag; }
// Quality is clamped to 0..2, so 5 becomes 2.
void TScnPlay::SetTransitionQuality(int quality) { pictures_->SetQuality(std::clamp(quality, 0, 2)); }

// ---- helpers shared with the components

void TScnPlay::CallWindowVisibility(bool visible) {
  if (hooks.WindowVisibility) hooks.WindowVisibility(visible);
}

void TScnPlay::CallSkipOrAutoChanged() {
  if (hooks.SkipOrAutoChanged) hooks.SkipOrAutoChanged(*this);
}

void TScnPlay::CallFileLoaded() {
  if (hooks.FileLoaded) hooks.FileLoaded(image_.CurrentFile());
}

// Without a Notice hook, the line goes to stderr after conversion by Cp932ToUtf8Lossy.
void TScnPlay::Notice(std::string_view line) {
  if (hooks.Notice) {
    hooks.Notice(line);
  } else {
    std::fprintf(stderr, "%s\n", Cp932ToUtf8Lossy(line).c_str());
  }
}

bool TScnPlay::CallExternalCommand(std::string_view text) {
  // With no hook installed, every external command counts as succeeded.
  if (!hooks.ExternalCommand) return true;
  return hooks.ExternalCommand(text);
}

void TScnPlay::RecomputeHover() {
  // Hover is not updated while paused or during transitions and animation waits. SetPaused and
  // ApplyBacklog call it again when input resumes.
  if (paused_) return;
  if (state_ == kStateTransition || state_ == kStateAnimationWait || state_ == kStateWindowTransition) return;
  buttons_->Hover(pointer_.x, pointer_.y);
}

void TScnPlay::ClearScene() {
  // Clearing the scene destroys the menus, releases the hot zones, clears the buttons and releases
  // the picture animations.
  menus_->DestroyAll();
  buttons_->ReleaseHotZones();
  buttons_->ClearAll();
  pictures_->ReleaseAnimations();
}

}  // namespace tessel
