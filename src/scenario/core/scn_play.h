// TScnPlay, the scenario player: a frame-driven state machine over the resident scenario file. The
// shell calls Update once a frame and forwards input, which is only stored until the next Update;
// the player reports back through its hooks.
//
// Sections: the player (lifecycle, frame, input, settings, variables and marks, files and jumps,
// run state for the components); the state codes and call records are in records/run_state.h. The
// members are implemented in scn_play_core.cpp (lifecycle, Update, Advance, input, settings),
// scn_play_flow.cpp (files, jumps, calls, if/else skipping), scn_play_commands.cpp (record reader
// and command handlers), scn_play_marks.cpp (flags, registers, read marks, seen-marks, skip and auto
// mode), scn_play_save.cpp (saved games) and scn_play_windows.cpp (what the message windows ask).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/rect.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/services.h"
#include "scenario/core/scenario_marks.h"
#include "scenario/core/scn_play_hooks.h"
#include "scenario/records/run_state.h"
#include "scenario/records/scenario_image.h"
#include "scenario/records/variables.h"

namespace tessel {

class TArcLoad;
class TDIBBox;
class MessageWindows;
class PictureCommands;
class ScriptButtons;
class ScriptMenus;
class Backlog;
class ScenarioSound;
class SaveStateImage;
struct SaveImage;
class RecordView;
struct BacklogRequests;

// How a record handler ends: go on reading, end the frame, or run the state machine once more.
enum class ReadOutcome { kContinue, kStop, kAgain };

// Key that hides the message window as a right click does (Delete does the same).
inline constexpr int kHideWindowKey = 'H';

inline constexpr size_t kRecordWorkArea = 512;
// Hardening against scenarios that never wait: a frame does at most this much work before it ends
// (the next frame goes on where it stopped). A record costs 1, a pass of the state machine 1, a file
// load 64 plus 1 per 256 bytes, a label search 1 per 8 records walked.
inline constexpr int kMaxWorkPerUpdate = 100000;

class TScnPlay {
 public:
  // The clock times the deadline waits; messages report missing files and pictures.
  TScnPlay(platform::Clock& clock, platform::MessageBox& messages);
  // The same from the platform services the shell hands out, with their sound library.
  explicit TScnPlay(platform::Services& services);
  ~TScnPlay();
  TScnPlay(const TScnPlay&) = delete;
  TScnPlay& operator=(const TScnPlay&) = delete;

  ScnPlayHooks hooks;

  // ---- archives and name tables
  // Hands over the four archive readers (any may be null); the player destroys them.
  void AttachArchives(std::unique_ptr<TArcLoad> scenario, std::unique_ptr<TArcLoad> resource,
                      std::unique_ptr<TArcLoad> resource2, std::unique_ptr<TArcLoad> pictures);
  TArcLoad* ScenarioArchive() const { return scenario_archive_.get(); }
  TArcLoad* ResourceArchive() const { return resource_archive_.get(); }
  TArcLoad* ResourceArchive2() const { return resource_archive2_.get(); }
  TArcLoad* PictureArchive() const { return picture_archive_.get(); }
  // The compositor that the display components draw into; none in bare headless runs.
  // Binding creates the player's drawing units in it; the compositor must outlive the player.
  void AttachCompositor(TDIBBox* box);
  TDIBBox* Compositor() const { return compositor_; }
  // Loads "FlgTbl" and "RegTbl" from the scenario archive (each once).
  void LoadTables();
  int16_t* FindRegister(std::string_view name);
  int RegisterSlot(std::string_view name) const;
  uint8_t* FindFlag(std::string_view name);

  // ---- lifecycle
  void Reset();
  // New game from `name`: false (nothing starts) when the file is missing.
  bool StartFile(std::string_view name);
  void Stop();
  void SetPaused(bool flag);
  // One frame; `animate` is false for the extra passes run while skipping.
  bool Update(bool animate);
  void Advance();
  void Jump(std::string_view target);
  void Return();
  // Pushes a stop mark: a return onto it leaves the player paused (scene replay).
  void PushStopMark();
  // Time since the previous frame's start, handed in by the shell each frame.
  void SetElapsed(uint32_t ms) { elapsed_ms_ = ms; }
  uint32_t Elapsed() const { return elapsed_ms_; }

  // ---- saved games
  // Writes the current game to `path` (a given summary text replaces the one made from the
  // screen's text); the image stays available as SaveImage().
  bool SaveState(const std::string& path, std::optional<std::string_view> summary = std::nullopt);
  // Continues the game saved in `path`; false when nothing could be restored.
  bool RestoreState(const std::string& path);
  // Whether RestoreState would restore `path` (read, parsed, checked), changing nothing.
  bool CanRestoreState(const std::string& path, std::string* reason = nullptr) const;
  std::span<const uint8_t> SaveImage() const;
  // The same in memory: builds the image without writing it; restores from an image.
  void BuildSaveImage(std::optional<std::string_view> summary = std::nullopt);
  bool RestoreImage(std::span<const uint8_t> image);
  // Why the last restore was refused; and its outcome: empty before any, "restored", or
  // "refused: " + the reason.
  const std::string& LastRestoreError() const;
  const std::string& LastLoad() const;

  // ---- input (stored; acted on at the next Update)
  void MouseDown(int button, uint8_t shift, int x, int y);
  void MouseMove(uint8_t shift, int x, int y);
  void MouseUp(int button, uint8_t shift, int x, int y);
  void KeyDown(int key, uint8_t shift);
  void KeyUp(int key, uint8_t shift);
  void WheelUp();    // scrolls an open history back
  void WheelDown();  // scrolls the history forward or advances the text
  void ToggleBacklog();
  bool BacklogOpen() const;
  // A frame animation runs: a right click, the right-click keys or Escape end it.
  bool FrameAnimationRunning() const { return state_ == kStateFrameAnimation; }
  // Shows the rest of the text being revealed at once (before a save or the history).
  void CompleteReveal();

  // ---- settings
  void SetTextSpeed(int speed);
  void SetAutoTextSpeed(int speed);
  void SetAutoWait(int wait);
  void SetSkipReadOnly(bool flag) { skip_read_only_ = flag; }
  void SetAutoMode(bool flag);
  void SetSkip(bool on);
  void SetTransitionQuality(int quality);
  // Work allowed in one Update (kMaxWorkPerUpdate by default; at least 1).
  void SetWorkPerUpdate(int work) { work_per_update_ = work < 1 ? 1 : work; }
  int TextSpeed() const { return text_speed_; }
  int AutoTextSpeed() const { return auto_text_speed_; }
  int AutoWait() const { return auto_wait_; }
  bool SkipReadOnly() const { return skip_read_only_; }
  bool AutoMode() const { return auto_mode_; }
  bool SkipActive() const { return skip_active_; }
  bool SkipThisFrame() const { return skip_this_frame_; }

  // ---- variables and marks
  uint8_t Flag(int slot) const;  // 0 outside 0..2047
  int16_t Register(int slot) const;
  void SetFlag(int slot, bool on);  // ignored outside 0..2047
  void SetRegister(int slot, int16_t value);
  ScenarioVariables& Variables() { return variables_; }
  ScenarioMarks& Marks() { return marks_; }
  // Seen-marks of event pictures ("EV\" and "EV2\" entries of the picture archive).
  bool PictureSeen(std::string_view name);
  void MarkPictureSeen(std::string_view name);
  // Seen-mark of a scenario file; a file missing from the archive is not seen (no message).
  bool FileSeen(std::string_view name);
  uint32_t CurrentMessage() const { return current_message_; }
  bool CurrentMessageRead() const { return current_message_read_; }

  // ---- run state (read by the owner, read and changed by the player's components)
  bool Running() const { return running_; }
  bool Paused() const { return paused_; }
  // True while a saved game is being restored.
  bool Restoring() const { return restoring_; }
  bool Ended() const { return end_flag_; }
  int State() const { return state_; }
  void SetState(int state) { state_ = state; }
  int Countdown() const { return countdown_; }
  void SetCountdown(int frames) { countdown_ = frames; }
  bool WindowHidden() const { return window_hidden_; }
  void SetWindowHidden(bool flag) { window_hidden_ = flag; }
  bool Animating() const { return animate_; }
  int RevealSpeed() const { return reveal_speed_; }
  void SetRevealSpeed(int speed) { reveal_speed_ = speed; }
  // Reveal speed for the next text: the auto-mode speed in auto mode, else the normal one.
  int NextRevealSpeed() const { return auto_mode_ ? auto_text_speed_ : text_speed_; }
  void SetSkipThisFrame(bool flag) { skip_this_frame_ = flag; }
  void MarkDirty() { screen_dirty_ = true; }
  // The screen needs painting (drawing the pictures did counts before the end of the frame).
  bool ScreenDirty() const;
  int LastMouseX() const { return pointer_.x; }
  int LastMouseY() const { return pointer_.y; }
  void DropPendingClick() { click_.pending = false; }
  void SetSwallowClick() { swallow_click_ = true; }
  uint32_t NowMs() { return clock_.NowMs(); }
  platform::MessageBox& Messages() { return messages_; }

  // Current file, read position (offset in it) and call stack.
  const std::string& FileName() const { return image_.CurrentFile(); }
  const std::string& SceneName() const { return scene_name_; }
  void SetSceneName(std::string_view name) { scene_name_ = std::string(name); }
  uint32_t Position() const { return static_cast<uint32_t>(image_.ReadPosition()); }
  // The resident file and its buffer.
  const TScenarioImage& Image() const { return image_; }
  const std::deque<tagCALLDATA>& CallStack() const { return call_stack_; }

  // Components.
  MessageWindows& Windows() { return *windows_; }
  PictureCommands& Pictures() { return *pictures_; }
  ScriptButtons& Buttons() { return *buttons_; }
  ScriptMenus& Menus() { return *menus_; }
  Backlog& History() { return *backlog_; }
  ScenarioSound& Sound() { return *sound_; }

  // Helpers the components share.
  void CallWindowVisibility(bool visible);
  void CallSkipOrAutoChanged();
  void CallFileLoaded();
  bool CallExternalCommand(std::string_view text);
  // Writes a line about the scenario to the log (the Notice hook, else standard error).
  void Notice(std::string_view line);
  // Recomputes the hovered button and hot zone for the last mouse position.
  void RecomputeHover();
  // Goes on reading after a wait: state 1, reveal speed for the next text, proceed hook.
  void ProceedToReading(bool stop_voice);
  // Records executed since construction (for measurements).
  uint64_t RecordsExecuted() const { return records_executed_; }
  // Handler requests for a field their record's row does not have: a fault of this code, never of
  // the scenario, so always 0 (tests check it; debug builds assert on the first one).
  uint64_t HandlerFieldFaults() const { return handler_field_faults_; }
  // Executes records from the read position until one of them ends the pass (state 1).
  ReadOutcome ReadRecords();
  // Executes one whole record (length byte first) as the reader would; the read position is not
  // moved by it (tests and tools).
  ReadOutcome Execute(std::span<const uint8_t> record);
  // Scene clear shared by a new background and restores: buttons, menus, link words, animations.
  void ClearScene();
  // One frame of the running picture effect (transition, scroll, column reveal, window effect);
  // false when none runs (a save completes them with it).
  bool StepPictureEffect();

 private:
  // scn_play_core.cpp
  void ProcessPendingMove();
  void ProcessPendingClick();
  // The reader's request to hide the message window (right click, or the hide keys).
  void HideWindowOnRequest();
  // What a right click does in an external wait (the hook told "0") or a frame animation (ended):
  // reading goes on.
  void CancelFullScreenWait();
  // Left click or Enter on the focused button, unless the click-veto hook refuses it.
  void ClickFocusedButton();
  // A chosen button's or menu item's target: the jump, then reading goes on at once.
  void ReadOnAt(std::string_view target);
  // Something in the button selection can end it: a usable button, an open script menu (menu 1
  // too while a restore left it hidden), or a link word with its click hook.
  bool SelectionHasChoices() const;
  bool RunState(int& passes_wanted);
  void EndOfFrame();
  void ClampSpeed(int& target, int value);
  // The history view opened with the player's steps around it (paused, text completed, cursors
  // stopped, window hidden); what the history asks after a call done.
  void OpenBacklog();
  void ApplyBacklog(const BacklogRequests& requests);
  // What the pictures asked since the last time, applied in order; what the buttons and the script
  // menus asked.
  void ApplyPictures();
  void ApplyButtons();
  void ApplyMenus();
  // An item chosen in a script menu: the jump and the return to reading.
  void RunMenuChoice();

  // scn_play_windows.cpp: what the message windows asked, applied; one frame of a click, page or
  // corner wait (the windows begin it, the player applies the countdown and the wait-began hook,
  // then the windows step it).
  void ApplyWindows();
  void StepWindowWait();

  // scn_play_save.cpp: a checked saved game applied, the player's own steps between the image's.
  void ApplySave(const tessel::SaveImage& image);
  void StopForRestore();
  void PrepareAfterRestore();
  void ResumeAfterRestore(int state);

  // scn_play_flow.cpp
  bool LoadFile(std::string_view name, bool seen_mark);
  void PushCall(std::string file, uint32_t position);
  ReadOutcome EndOfFile();
  // Skips forward after a false condition (or from an else when `else_only`): returns false when
  // the end of the scenario was met (the player has stopped).
  bool SkipForward(bool stop_at_else);
  void EndScenario();

  // scn_play_commands.cpp: records are dispatched through their command-table row's handler, one
  // per CommandHandler value, kept in CommandHandlers.
  class CommandHandlers;
  ReadOutcome ExecuteRecord(std::span<const uint8_t> record);
  bool EvaluateCondition(const RecordView& record);

  // scn_play_marks.cpp
  void ReadMark(uint32_t message);

  platform::Clock& clock_;
  platform::MessageBox& messages_;
  TDIBBox* compositor_ = nullptr;

  std::unique_ptr<TArcLoad> scenario_archive_;
  std::unique_ptr<TArcLoad> resource_archive_;
  std::unique_ptr<TArcLoad> resource_archive2_;
  std::unique_ptr<TArcLoad> picture_archive_;

  // Flags and registers, and the resident scenario file with the name tables.
  ScenarioVariables variables_;
  TScenarioImage image_{variables_};
  std::string scene_name_;
  std::array<uint8_t, kRecordWorkArea> work_{};

  // Run state.
  bool running_ = false;
  bool paused_ = false;
  bool restoring_ = false;
  bool window_hidden_ = false;
  bool end_flag_ = false;
  int state_ = 0;
  std::deque<tagCALLDATA> call_stack_;  // a deque: the oldest call is dropped at the depth limit
  struct PendingClick {
    bool pending = false;
    uint8_t button = 0;
    uint8_t shift = 0;
    int x = 0, y = 0;
  } click_;
  bool swallow_click_ = false;
  struct PendingMove {
    bool pending = false;
    int x = 0, y = 0;
  } move_;
  Point pointer_;  // the last pointer position
  int countdown_ = 0;
  uint32_t timer_base_ = 0;
  uint32_t deadline_ = 0;
  bool skip_active_ = false;
  bool skip_this_frame_ = false;
  bool skip_read_only_ = false;
  bool auto_mode_ = false;
  int text_speed_ = 3;
  int auto_text_speed_ = 1;
  int auto_wait_ = 0;
  int reveal_speed_ = 0;
  bool screen_dirty_ = false;
  bool status_dirty_ = false;
  bool animate_ = false;
  uint32_t elapsed_ms_ = 0;
  int work_per_update_ = kMaxWorkPerUpdate;
  int work_left_ = 0;  // work left for this Update
  uint64_t records_executed_ = 0;
  uint64_t handler_field_faults_ = 0;

  // Variables and marks.
  ScenarioMarks marks_;
  uint32_t current_message_ = 0;
  bool current_message_read_ = false;

  // Components (all built with their collaborators).
  std::unique_ptr<MessageWindows> windows_;
  std::unique_ptr<PictureCommands> pictures_;
  std::unique_ptr<ScriptButtons> buttons_;
  std::unique_ptr<ScriptMenus> menus_;
  std::unique_ptr<Backlog> backlog_;
  std::unique_ptr<ScenarioSound> sound_;
  std::unique_ptr<SaveStateImage> save_;
};

}  // namespace tessel
