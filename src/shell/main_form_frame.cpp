// The frame driver of the main window: 33 ms frames paced on the services' clock, the frame's work
// for each mode, painting, window and full screen, activation, and the close sequence.
#include <cmath>
#include <cstdio>

#include "common/text.h"
#include "graphics/compositor.h"
#include "graphics/font_file_memo.h"
#include "graphics/movie_player.h"
#include "graphics/text_layout.h"
#include "platform/sound_library.h"
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"
#include "shell/data_location.h"
#include "shell/main_form.h"
#include "shell/shell_texts.h"

namespace tessel {
namespace {

// Clock times wrap like a 32-bit millisecond timer: `a` is earlier than `b` when b - a is "positive".
bool Earlier(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace

bool TMainForm::AppIdle(bool wake_on_input) {
  if (closed_) return false;
  platform::Clock& clock = services_.clock;
  if (frames_held_ || !ready_) {
    // Nothing runs until the window is shown: wait for events only.
    services_.input.WaitEvent(kFrameMs);
    return false;
  }
  // The next frame is due 33 ms after the last one began; until then the process waits for events.
  uint32_t now = clock.NowMs();
  if (frames_run_ > 0 && Earlier(now, frame_deadline_)) {
    if (wake_on_input) {
      services_.input.WaitEvent(frame_deadline_ - now);
    } else {
      clock.SleepMs(frame_deadline_ - now);
    }
    return false;
  }
  frame_start_ = now;
  UpdateFrame(frame_start_ - last_frame_start_);
  ++frames_run_;
  last_frame_start_ = frame_start_;
  frame_deadline_ = frame_start_ + kFrameMs;
  now = clock.NowMs();
  if (Earlier(frame_deadline_, now)) return true;  // late: no sleep and no extra steps
  if (player_ && player_->SkipThisFrame() && !closed_) {
    // Skipping spends the rest of the frame on extra player passes in 1 ms slices.
    while (Earlier(now + 1, frame_deadline_) && player_->SkipThisFrame() && !closed_) {
      player_->Update(false);
      ++player_updates_;
      flow_->AfterPlayerUpdate();
      clock.SleepMs(1);
      now = clock.NowMs();
    }
  }
  return true;
}

void TMainForm::UpdateFrame(uint32_t elapsed_ms) {
  in_frame_ = true;
  // One draw per frame, so that the scenario's random choices depend on how many frames passed.
  box_->Random.Next();
  player_->SetElapsed(elapsed_ms);
  switch (flow_->Mode()) {
    case kModeNone:
      in_frame_ = false;
      return;
    case kModeMovie:
      if (!MoviePlaying()) LeaveMovie();
      break;
    case kModeStarting:
      ApplyStartupScreen();
      in_frame_ = false;
      return;
    default:
      break;
  }
  if (!MoviePlaying() && !closed_) {
    flow_->Frame(elapsed_ms);
    player_->Update(true);
    ++player_updates_;
    flow_->AfterPlayerUpdate();
    flow_->StatusFrame(elapsed_ms);
  }
  flow_->ReleaseClosed();
  in_frame_ = false;
}

bool TMainForm::MoviePlaying() { return movie_->MoviePlaying(); }

void TMainForm::LeaveMovie() {
  movie_->StopMovie();
  // The movie covered the window: the game's picture comes back whole.
  FormPaint();
  flow_->SetMode(kModeGame);
  if (flow_->WinMenu() && player_->Windows().Visible()) flow_->ShowWinMenuAtPointer();
  player_->SetPaused(false);
  player_->Update(true);
  ++player_updates_;
  flow_->AfterPlayerUpdate();
}

bool TMainForm::SystemCommand(std::string_view name) { return flow_->SystemCommand(name); }

bool TMainForm::StartOpeningMovieFromData() {
  if (opening_movie_path_.empty()) return false;
  const std::filesystem::path path =
      DataLocator(install_folder_, install_folder_, RemovableMediaBases(), services_.messages, services_.clock)
          .FindDataFile(kOpeningMovieFile);
  return !path.empty() && StartOpeningMovie(path);
}

bool TMainForm::PlayOpeningMovie(const std::filesystem::path& path) {
  // The movie has the sound to itself.
  if (platform::SoundLibrary* library = player_->Sound().Library()) library->StopWSM();
  // The level in hundredths of a decibel: 100 x trunc(20 x ln(v / 100)) of the music volume v.
  const int music = system_file_.MusicVolume();
  const int volume = music <= 0 ? -10000 : 100 * static_cast<int>(std::trunc(20.0 * std::log(music / 100.0)));
  return movie_->PlayMovie(path, volume);
}

bool TMainForm::StartOpeningMovie(const std::filesystem::path& path) {
  if (!ready_ || closed_ || !PlayOpeningMovie(path)) return false;
  flow_->SetMode(kModeMovie);
  player_->SetSkip(false);
  player_->SetPaused(true);
  return true;
}

void TMainForm::FormShow() {
  services_.display.Show();
  frames_held_ = false;
}

void TMainForm::FormPaint() {
  if (!ready_ || MoviePlaying()) return;
  flow_->LayNotice();
  box_->PresentAll(services_.presenter);
  flow_->LiftNotice();
}

void TMainForm::PlayerPaint() {
  flow_->LayNotice();
  box_->PresentDirty(services_.presenter);
  flow_->LiftNotice();
}

void TMainForm::RequestRedraw() {
  if (player_) player_->MarkDirty();
}

void TMainForm::MeasureScreen(bool desktop_too) {
  const platform::DisplaySize size = services_.display.DesktopSize();
  screen_width_ = size.width;
  screen_height_ = size.height;
  if (desktop_too) {
    desktop_width_ = size.width;
    desktop_height_ = size.height;
  }
}

bool TMainForm::DesktopTooSmallForWindow() const { return desktop_width_ <= 800 || desktop_height_ <= 600; }

void TMainForm::SetFullScreen() {
  // A display that refuses the change leaves everything as it was.
  if (!services_.display.SetFullScreen(true)) return;
  MeasureScreen(false);
  full_screen_ = true;
  system_file_.SetFullScreen(true);
}

void TMainForm::SetWindowed() {
  services_.display.SetFullScreen(false);
  MeasureScreen(true);
  // A bordered 800 x 600 window cannot fit: full screen it stays.
  if (DesktopTooSmallForWindow()) {
    SetFullScreen();
    return;
  }
  full_screen_ = false;
  system_file_.SetFullScreen(false);
}

void TMainForm::AppActivate() {
  if (!ready_) return;
  // Full screen covers the desktop at its own size, so the screen never measures 800 x 600 in it: a
  // display still in full screen is what that measure tells, and full screen stays.
  if (full_screen_ && services_.display.FullScreen()) return;
  MeasureScreen(false);
  if (screen_width_ <= 800 || screen_height_ <= 600) {
    SetFullScreen();
  } else if (full_screen_) {
    SetWindowed();
  }
}

void TMainForm::AppDeactivate() {
  if (ready_ && full_screen_) SetWindowed();
}

void TMainForm::ApplyStartupScreen() {
  full_screen_ = false;
  if (!options_.scenario_only && system_file_.FullScreen()) SetFullScreen();
  FormPaint();
  StartFirstScenario();
}

void TMainForm::StartFirstScenario() {
  if (options_.first_scenario.empty()) {
    flow_->GoTitle();
    return;
  }
  // A scenario named by the caller starts as the story at once (tools, tests, a scenario tried out).
  ShowWaitCursor();
  const bool started = flow_->StartStory(options_.first_scenario);
  ShowArrowCursor();
  if (!started) {
    Fail(texts::kFilesMissing, options_.first_scenario);
    CloseNow();
  }
}

void TMainForm::StoreScreen() {
  if (store_unit_ && box_->Screen) box_->CopyAll(store_unit_, box_->Screen.get());
}

void TMainForm::RestoreStore() {
  if (store_unit_ && box_->Screen) {
    box_->CopyAll(box_->Screen.get(), store_unit_);
    // The whole picture changed under whatever was presented: all of it goes out with the next frame.
    TDIBUnit& screen = *box_->Screen;
    screen.AddDirtyEdges(0, 0, screen.Width - 1, screen.Height - 1);
  }
  RequestRedraw();
}

bool TMainForm::SaveSystemFile() {
  if (options_.scenario_only) return true;
  if (WriteSystemFile()) return true;
  flow_->Notify(texts::kSaveFailed);
  return false;
}

bool TMainForm::WriteSystemFile() {
  if (!ready_ || options_.scenario_only) return false;
  return system_file_.Save(save_folder_, player_->SkipReadOnly(), player_->Marks());
}

void TMainForm::LogMissing(std::string_view utf8_name) {
  std::fprintf(stderr, "tessel: %.*s is missing or damaged; its screen opens without it\n",
               static_cast<int>(utf8_name.size()), utf8_name.data());
}

bool TMainForm::FormCloseQuery() {
  if (!ready_) return true;
  player_->SetSkip(false);
  if (quit_confirmed_) return true;
  return services_.messages.AskOkCancel(texts::ToCp932(texts::kCaption), texts::ToCp932(texts::kQuitQuestion), true);
}

void TMainForm::FormClose() {
  if (!ready_) return;
  if (services_.display.FullScreen()) services_.display.SetFullScreen(false);
  if (!options_.scenario_only) {
    WriteSystemFile();
    UpdateFontMemo(save_folder_ / kFontMemoFileName, font_memo_);
  }
}

bool TMainForm::RequestClose() {
  if (closed_) return true;
  if (!FormCloseQuery()) return false;
  FormClose();
  closed_ = true;
  return true;
}

void TMainForm::CloseNow() {
  quit_confirmed_ = true;
  RequestClose();
}

TMainForm::~TMainForm() {
  if (player_) player_->hooks = ScnPlayHooks();  // nothing reports back to a window being destroyed
  // The screens and menus draw through the player and the compositor: they go first.
  if (flow_) flow_->Release();
  if (!ready_) return;
  // Released in this order: the dialogue window gets back its own frame picture, then the player,
  // then the compositor.
  if (tagTXTLAYOUT* event_window = box_->FindLayout(texts::ToCp932(texts::kEventWindow)))
    event_window->Frame = event_window_bitmap_;
  movie_->StopMovie();
  player_.reset();
  box_.reset();
}

}  // namespace tessel
