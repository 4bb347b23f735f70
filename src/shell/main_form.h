// TMainForm, the main window: start-up, the frame driver and its pacing, window and full screen,
// input routing, painting and the close sequence. The same object runs in the SDL window and in
// headless runs; everything outside the engine comes through the platform services.
//
// Sections: construction and start-up (main_form_startup.cpp); frames, display and closing
// (main_form_frame.cpp); input routing (main_form_input.cpp).
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/glyph_rasterizer.h"
#include "platform/input.h"
#include "platform/services.h"
#include "screens/shell_mode.h"
#include "screens/system_file.h"
#include "shell/game_flow.h"

namespace tessel {

class MoviePlayer;
class TDIBBox;
class TDIBUnit;
class TScnPlay;

inline constexpr uint32_t kFrameMs = 33;

// How a run begins; the program's defaults start the game as installed.
struct StartOptions {
  // The installation folder when the settings name none (the folder of the executable, or the data
  // folder of the prefix it is installed in).
  std::filesystem::path default_install_folder;
  // The data folder of the prefix the program is installed in (<prefix>/share/tessel): data found
  // there keeps its saves in the per-user data folder. Empty: the program is not installed.
  std::filesystem::path installed_data_folder;
  // The scenario the first frame starts as the story; empty: the first frame shows the title.
  std::string first_scenario;
  // The end of that story closes the game instead of going back to the title.
  bool close_at_story_end = false;
  // Start only the named scenario from the archives present in the installation folder: no checks
  // of the desktop or of required files, no system file read or written (tessel-play).
  bool scenario_only = false;
  // The folder the sound library is installed in (beside the program, or the installed prefix's
  // library folder); start-up checks for the library's file there. Empty: no check (tests and
  // tools that run the engine from the build).
  std::filesystem::path program_folder;
};

class TMainForm {
 public:
  TMainForm(platform::Services& services, StartOptions options);
  ~TMainForm();  // FormDestroy
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // ---- start-up (main_form_startup.cpp)
  // Every start-up step in its order; false when one of them stopped start-up (its message shown).
  bool InitGame();
  // The window was shown: frames run from now on.
  void FormShow();

  // ---- frames (main_form_frame.cpp)
  // The idle handler: runs one frame when it is due and paces it; otherwise waits on the input source
  // until the frame is due or an event arrives (or, with `wake_on_input` false, sleeps until the frame
  // is due). True when a frame ran.
  bool AppIdle(bool wake_on_input = true);
  // One frame's work for the current mode.
  void UpdateFrame(uint32_t elapsed_ms);
  void FormPaint();    // presents the whole screen buffer
  void PlayerPaint();  // presents the dirty rectangle
  void SetFullScreen();
  void SetWindowed();
  void AppActivate();
  void AppDeactivate();
  // The cursor helpers of every screen change: the hourglass while it works, the arrow after.
  void ShowWaitCursor() { services_.display.SetCursor(platform::CursorShape::kWait); }
  void ShowArrowCursor() { services_.display.SetCursor(platform::CursorShape::kArrow); }

  // ---- closing
  // The close button: asks first unless the quit was confirmed; true when the window closed.
  bool RequestClose();
  // Closes without asking (signals, scripts, the end of the story).
  void CloseNow();
  bool Closed() const { return closed_; }
  // Start-up could not finish (its message was shown), also when the first scenario was missing.
  bool StartupFailed() const { return startup_failed_; }
  // Only a scenario runs: no title, no system file (tessel-play).
  bool ScenarioOnly() const { return options_.scenario_only; }
  bool CloseAtStoryEnd() const { return options_.close_at_story_end; }

  // ---- input (main_form_input.cpp)
  // Routes one event of the input source to its handler.
  void HandleEvent(const platform::InputEvent& event);
  void FormKeyDown(int& key, uint8_t shift);
  void FormKeyUp(int key, uint8_t shift);
  void FormMouseDown(int button, uint8_t shift, int x, int y);
  void FormMouseMove(uint8_t shift, int x, int y);
  void FormMouseUp(int button, uint8_t shift, int x, int y);
  void FormMouseWheelDown();
  void FormMouseWheelUp();
  void FormDblClick();

  // ---- game flow
  GameFlow& Flow() { return *flow_; }
  // The scenario's system requests by name ("OpeningMovie"); always false.
  bool SystemCommand(std::string_view name);
  // Plays the opening movie at the music volume's level; true when it started.
  bool PlayOpeningMovie(const std::filesystem::path& path);
  // Starts `path` as the opening movie over the story: the music stopped, mode `Movie`, the player
  // paused and skipping off until the movie ends or is stopped. False (nothing changed) when it
  // cannot start.
  bool StartOpeningMovie(const std::filesystem::path& path);
  // The same with the installed opening movie, looked up again where start-up found it.
  bool StartOpeningMovieFromData();
  // The quit dialog was answered yes: the window closes without asking again.
  void ConfirmQuit() { CloseNow(); }
  // Keeps the whole screen before a full-screen panel opens, and puts it back.
  void StoreScreen();
  void RestoreStore();
  // Writes the system file now (with the player's marks); false, with a notice, when it failed.
  bool SaveSystemFile();
  // The same without the notice and without touching the display: the close of a process whose
  // display is gone. False when it failed or there is nothing to write yet.
  bool WriteSystemFile();
  // A missing data file, in the log.
  void LogMissing(std::string_view utf8_name);
  platform::Display& Display() { return services_.display; }
  // The heroine's name (CP932) that the text filter puts in place of the placeholders.
  void SetNames(std::string surname, std::string given_name) {
    surname_ = std::move(surname);
    given_name_ = std::move(given_name);
  }
  const std::string& Surname() const { return surname_; }
  const std::string& GivenName() const { return given_name_; }
  int LastMouseX() const { return last_mouse_x_; }
  int LastMouseY() const { return last_mouse_y_; }
  uint8_t LastMouseShift() const { return last_mouse_shift_; }

  // ---- state
  ShellMode Mode() const { return flow_->Mode(); }
  bool Ready() const { return ready_; }
  bool FullScreen() const { return full_screen_; }
  bool InFrame() const { return in_frame_; }
  uint64_t FramesRun() const { return frames_run_; }
  // The clock's time when the last frame began, in milliseconds.
  uint32_t FrameStartMs() const { return frame_start_; }
  // Player updates run so far (the frame's own and the extra passes of skipping frames).
  uint64_t PlayerUpdates() const { return player_updates_; }
  TScnPlay& Player() { return *player_; }
  TDIBBox& Compositor() { return *box_; }
  SystemFile& System() { return system_file_; }
  const std::filesystem::path& InstallFolder() const { return install_folder_; }
  const std::filesystem::path& SaveFolder() const { return save_folder_; }
  const std::vector<std::string>& FontNames() const { return font_names_; }
  const std::string& FontName() const { return font_name_; }
  // The configuration screen chose `cp932_face`: every text window and the default font take it, and
  // the system file keeps it (config_flow.cpp).
  void ApplyFontFace(const std::string& cp932_face);
  int FontIndex() const { return font_index_; }

 private:
  // main_form_startup.cpp
  bool Fail(std::string_view utf8_text, std::string_view cp932_detail = {});
  bool ReadInstallSettings();
  bool OpenArchives();
  // `name` in the installation folder whatever its case; empty when absent.
  std::filesystem::path InstalledFile(std::string_view name) const;
  void SetUpFonts();
  void LoadClickCursor(bool report);
  // Loads the sound library (from the program's folder when one is given); false, with the reason on
  // standard error, when it cannot be used.
  bool LoadSoundLibrary();
  bool InitScenarioOnly();
  // main_form_frame.cpp
  void ApplyStartupScreen();
  void StartFirstScenario();
  void MeasureScreen(bool desktop_too);
  bool DesktopTooSmallForWindow() const;
  void RequestRedraw();
  void FormClose();
  bool FormCloseQuery();
  bool MoviePlaying();
  // The movie ended or was stopped: the story goes on.
  void LeaveMovie();

  platform::Services& services_;
  StartOptions options_;
  std::unique_ptr<TDIBBox> box_;
  std::unique_ptr<TScnPlay> player_;
  std::unique_ptr<MoviePlayer> movie_;
  SystemFile system_file_;
  std::unique_ptr<GameFlow> flow_;

  // Frame driver.
  bool ready_ = false;
  bool frames_held_ = true;
  bool in_frame_ = false;
  bool full_screen_ = false;
  bool quit_confirmed_ = false;
  bool closed_ = false;
  bool startup_failed_ = false;
  uint32_t frame_start_ = 0;
  uint32_t last_frame_start_ = 0;
  uint32_t frame_deadline_ = 0;
  int32_t screen_width_ = 0, screen_height_ = 0;
  int32_t desktop_width_ = 0, desktop_height_ = 0;
  uint64_t frames_run_ = 0;
  uint64_t player_updates_ = 0;

  // Input.
  int last_mouse_x_ = -1, last_mouse_y_ = -1;
  uint8_t last_mouse_shift_ = 0;

  // Start-up: folders, data files, fonts, names (CP932 where they are game text).
  std::filesystem::path install_folder_;
  std::filesystem::path save_folder_;
  std::filesystem::path picture_archive_path_;
  std::filesystem::path voice_pack_path_;
  std::filesystem::path music_file_path_;
  std::filesystem::path opening_movie_path_;
  std::vector<std::string> font_names_;
  std::string font_name_;
  int font_index_ = 0;
  std::vector<KnownFontFile> font_memo_;  // the memo of font files as read at start-up
  std::string surname_;
  std::string given_name_;
  TDIBUnit* event_window_bitmap_ = nullptr;
  TDIBUnit* store_unit_ = nullptr;
};

}  // namespace tessel
