// Picture commands of the scenario player: the numbered picture slots and their composition with
// screen transitions, window effects, overlays, frame animations, scrolling of the background,
// the picture sets loaded by the scenario, and the running animations.
//
// The record handlers call the operations below; each waiting operation asks for the player's state
// (3 transition, 4 scroll, 7 animation wait, 14 picture sequence, 16 frame animation, 17 window
// effect) and the matching Step function carries it on frame by frame. What the pictures ask of the
// player (a state, the windows hidden, a redraw) is collected as PictureRequests, which the player
// takes and applies after its calls.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/rect.h"
#include "formats/animation.h"
#include "formats/frame_animation.h"

namespace tessel {

namespace platform {
class Clock;
class MessageBox;
}  // namespace platform
class TDIBBox;
class TDIBUnit;
class TArcLoad;

inline constexpr int kPictureSlots = 9;  // slots 0..7 and the top slot (addressed as 10)
inline constexpr int kTopSlot = 10;
inline constexpr int kMaxOverlays = 21;
inline constexpr int kDefaultTransitionSteps = 8;

// A picture slot as kept in the saved state.
struct GPIC {
  std::array<char, 80> name{};
  int16_t status = 0;  // 0 empty, 1 in use
  int16_t x = 0;
  int16_t y = 0;
};

// An overlay drawn onto the background, as kept in the saved state.
struct OverlayRecord {
  std::array<char, 64> file{};  // ".bal" or picture-set name
  std::array<char, 64> name{};  // picture or animation name
  int16_t x = 0, y = 0;
  int16_t kind = 0;  // 0 still from a ".bal", 1 picture from a picture set, 2 animation
};

// One thing the pictures ask of the player; the player applies them in the order they were asked.
struct PictureAsk {
  enum Kind : uint8_t {
    kMarkSeen,             // the new background's seen-mark (PictureRequests::seen names it)
    kClearScene,           // a new background: buttons, menus, link words and animations cleared
    kFramesStale,          // the windows' frames are drawn again over the new background
    kStopSkip,             // an animation overlay ends skipping
    kState,                // the player's state becomes `state`
    kStateUnlessFiltered,  // `state`, or waiting for the player while the script menus filter pictures
    kAdvance,              // the player advances (the animation waited for has ended)
    kHideWindows,          // the message windows invisible (and the window-visibility hook)
    kClearVisibleMarks,    // the windows' visible marks cleared
    kCloseSubWindow,       // the sub-window closed and every window drawn again
    kRedrawFrameless,      // a frameless window drawn again over the new picture
    kReturnFrameless,      // a frameless window drawn again and shown, with the status and its hooks
    kRecomputeHover,       // the hovered button found again for the pointer
  };
  Kind kind;
  int state = 0;  // kState, kStateUnlessFiltered
};

// What the pictures have asked of the player since it last took their requests: the screen
// redrawn, and the steps above in order.
struct PictureRequests {
  bool redraw = false;
  std::string seen;
  std::vector<PictureAsk> asks;
};

class PictureCommands {
 public:
  // The clock times frame animations; messages report missing pictures; the player's skip flags
  // (skip mode, a skipped frame) make effects fast.
  PictureCommands(platform::Clock& clock, platform::MessageBox& messages, const bool& skip_active,
                  const bool& skip_this_frame);
  ~PictureCommands();

  // The archives pictures come from (any may be null): the picture archive, else loose ".bmp"
  // entries of the main resource archive; animations, frame animations and picture sets from the
  // resource archives.
  void AttachArchives(TArcLoad* pictures, TArcLoad* resource, TArcLoad* resource2);
  // What was asked since the last call; the pending requests are cleared.
  PictureRequests TakeRequests();
  bool RedrawPending() const { return requests_.redraw; }

  // A new game: slots, overlays, animations and transition state cleared; picture sets released.
  void Reset();
  // Creates the drawing units "Bg", "Msg", "Work" and "Fade" (screen-sized) in the compositor;
  // without a compositor the records keep their state and nothing is drawn.
  void Bind(TDIBBox* box);
  TDIBUnit* Background() const { return bg_; }
  TDIBUnit* WorkUnit() const { return work_; }
  // The picture a save made from a menu shows ("Msg") and the copy of the screen that dialogs and
  // panels dim and put back ("Fade"); none without a compositor.
  TDIBUnit* MessageUnit() const { return msg_; }
  TDIBUnit* FadeUnit() const { return fade_; }
  TDIBUnit* SlotUnit(int index) const { return units_[index]; }

  // ---- records
  void SetSlot(int slot, int x, int y, std::string_view name);  // 'G'
  void Show(int effect);                                        // '~': state 1 or 3
  void WindowEffect(int effect);                                // '*': state 17
  // 'P': kind 'O', 'A' or 'M'; `mode` byte; `remove` for a leading "-"; "file.name" argument.
  // Returns true when it entered a waiting state (7 animation wait, 14 picture reveal).
  bool Overlay(char kind, uint8_t mode, bool remove, std::string_view argument);
  void LoadPictureSet(std::string_view name);                 // '.' 18
  void ReleasePictureSet(std::string_view name);              // '.' 19
  void Redisplay();                                           // '.' 25
  void PlayFrameAnimation(bool loop, std::string_view file);  // '.' 35
  void SetTransitionSteps(int steps);                         // '.' 39
  // '.' 42; the scroll ends in `state`, the player's state when it began.
  void Scroll(int x_limit, int y_limit, int dx, int dy, int state);
  void ClearWindow();                                     // '.' 44
  void SetKeepWindow(bool flag) { keep_window_ = flag; }  // '.' 13, '.' 14
  bool KeepWindow() const { return keep_window_; }
  void SetCloseSubWindow(bool flag) { close_sub_window_ = flag; }  // '.' 24
  bool CloseSubWindowPending() const { return close_sub_window_; }

  // ---- per-frame steps of the waiting states
  void StepTransition();           // state 3
  void StepScroll();               // state 4
  void StepAnimationWait();        // state 7
  void StepSequence();             // state 14
  void StepFrameAnimation();       // state 16
  void StepWindowEffect();         // state 17
  void StepAnimations(int state);  // end of every animating frame; none in states 3 and 17
  void EndFrameAnimation();        // right click in state 16
  // The compositor's outside activity (the movie) is still running (state 15).
  bool ExternalActivityRunning() const;

  // ---- scene
  // State 7 waits for the animation started last (the last animation overlay recorded): the one a
  // '.' 43 follows, and the one a 'P' record that waits has just started, so a game restored in
  // state 7, whose animations start again, waits for it again. With none the wait ends at once.
  void WaitForLastAnimation();
  // Releases the animations and overlays (Stop, a new background, a restore).
  void ReleaseAnimations();
  void ReleasePictureSets();
  void ClearSlotBookkeeping();
  // Slots emptied and their units released (a restore begins with it).
  void ReleaseSlots();
  // A restored game's slots: slots 0..7 in use are loaded again and drawn onto the background.
  void RestoreSlots(const std::array<GPIC, kPictureSlots>& slots);
  // A restored game's overlays: stills and set pictures drawn again, animations started at their
  // first frame; records whose file, set or picture is missing are left out.
  void RestoreOverlays(std::vector<OverlayRecord> overlays);
  void CopyBackgroundToScreen();

  // ---- screens of the shell
  // Draws the named picture of the picture archive over the screen (at its own offset); false, with
  // the missing-picture message, when it cannot be found.
  bool ShowScreenPicture(std::string_view name);
  // Copies the background onto the screen inside the rectangle (right and bottom exclusive).
  void RestoreBackground(const Rect& rect);

  // ---- running animations of the overlays
  // The instance of the overlay "file.name"; none when it does not run.
  const SOANM* FindAnimation(std::string_view file_and_name) const;
  int AnimationCount() const { return static_cast<int>(animations_.size()); }

  // ---- state
  void SetQuality(int quality);
  int Quality() const { return quality_; }
  int TransitionSteps() const { return transition_steps_; }
  const GPIC& Slot(int index) const { return slots_[index]; }  // 0..8 (8 is the top slot)
  const std::vector<OverlayRecord>& Overlays() const { return overlays_; }
  // Keys of the sets loaded by '.' 18, and the archive names they were loaded from (a saved game
  // keeps the names and loads them again on restore).
  std::vector<std::string> PictureSets() const;
  std::vector<std::string> PictureSetEntries() const;
  int TransitionEffect() const { return effect_; }
  bool FrameAnimationLooping() const { return frame_loop_; }

 private:
  // ---- transitions (picture_transitions.cpp; the per-frame routines in picture_effects.cpp)
  void EndTransition();
  // The composed work unit becomes the background and is drawn onto the screen.
  void ShowComposition();
  // The message window becomes invisible (window-visibility hook).
  void HideWindows();
  // Skipping, and "fast" (skipping or quality 2), decide the speed of an effect when it starts.
  bool Skipping() const;
  bool Fast() const;
  // Sets the counters and the step of effect_ for the current quality and skipping; an effect
  // without what it needs (a rule wipe without a usable top-slot mask) becomes a cross-fade.
  void PrepareEffect();
  // One frame of the running effect; true when the effect has reached its end.
  bool StepEffect();
  bool StepCrossFade();
  bool StepStretch(bool fade);   // 5, 22
  bool StepInterlacedRows();     // 7
  bool StepRowStrips();          // 11
  bool StepColumnStrips();       // 13
  bool StepInterlacedColumns();  // 16
  bool StepBandWipe();           // 17..20
  bool StepZoom();               // 23, 24
  bool StepFallingFade();        // 29
  bool StepWave(bool variant);   // 38, 43
  bool StepMosaicFade();         // 40..42
  bool StepRuleWipe();           // 60..63
  // The top-slot unit when it can serve as the mask of a rule wipe (8-bit, covering the screen).
  TDIBUnit* RuleMask() const;

  void DeleteSlotUnit(int index);
  // Opens the entry of a scenario picture: in the picture archive, or without one the name plus
  // ".bmp" in the resource archive. None, after the missing-picture message, when it is absent.
  TArcLoad* OpenPicture(std::string_view name);
  // Draws the slots with units onto the work unit (slot 0 first).
  void Compose();

  void Ask(PictureAsk::Kind kind, int state = 0) { requests_.asks.push_back(PictureAsk{kind, state}); }
  void Redraw() { requests_.redraw = true; }

  platform::Clock& clock_;
  platform::MessageBox& messages_;
  const bool& skip_active_;
  const bool& skip_this_frame_;
  TArcLoad* picture_archive_ = nullptr;
  TArcLoad* resource_ = nullptr;
  TArcLoad* resource2_ = nullptr;
  PictureRequests requests_;
  TDIBBox* box_ = nullptr;
  TDIBUnit* bg_ = nullptr;
  TDIBUnit* msg_ = nullptr;
  TDIBUnit* work_ = nullptr;
  TDIBUnit* fade_ = nullptr;
  std::array<TDIBUnit*, kPictureSlots> units_{};  // decoded pictures of the slots (compositor units)
  std::array<GPIC, kPictureSlots> slots_{};
  std::vector<OverlayRecord> overlays_;
  struct LoadedSet {
    std::string key;    // the archive name without its extension
    std::string entry;  // the archive name
  };
  std::vector<LoadedSet> picture_sets_;  // the sets loaded by '.' 18
  bool keep_window_ = false;
  bool close_sub_window_ = false;
  int quality_ = 0;
  int transition_steps_ = kDefaultTransitionSteps;
  // Transition in progress.
  int effect_ = 0;
  int level_ = 0;
  int target_ = 0;
  int step_ = 0;
  int mode_ = 0;
  int saved_state_ = 1;
  int counter_ = 0;     // the effect's second counter (wave phase, mosaic size, window effect frame)
  int zoom_slot_ = -1;  // 23, 24: the slot of the moving picture (-1: none)
  // Scroll in progress.
  int scroll_x_limit_ = 0, scroll_y_limit_ = 0, scroll_dx_ = 0, scroll_dy_ = 0;
  int scroll_saved_state_ = 1;
  // Frame animation in progress: the file's bytes, its header and frame table (no pictures), and
  // the one picture decoded ahead of the screen.
  void DrawAnimationFrame(const FrameAnimationPicture& picture);
  void DecodeNextFrame();
  bool frame_loop_ = false;
  std::string frame_file_;
  std::vector<uint8_t> frame_bytes_;
  std::optional<FrameAnimation> frame_animation_;
  FrameAnimationPicture frame_next_;
  int frame_shown_ = -1;  // frame on the screen; -1 for the first picture
  uint32_t frame_changed_ms_ = 0;

  // Overlays and running animations.
  struct RunningAnimation {
    std::string key;  // "file.name" of its overlay
    std::unique_ptr<SOANM> instance;
    bool looped = false;  // went back to its start at least once
  };
  bool StillOverlay(std::string_view file, std::string_view name, bool remove);
  bool PictureOverlay(std::string_view file, std::string_view name, bool reveal, bool remove);
  bool AnimationOverlay(std::string_view file, std::string_view name, bool stopped);
  void RemoveAnimation(std::string_view key);
  TBal* FindOrLoadAnimationFile(std::string_view file);
  // Restores the background over `area` from the clean composition of the slots, then the screen
  // from the background.
  void RestoreArea(const Rect& area);
  // Draws the recorded stills and set pictures onto the background, in their order (running
  // animations draw themselves over it).
  void DrawOverlaysOntoBackground();
  std::vector<RunningAnimation> animations_;
  // One-shot animation waited for by state 7 (empty when none).
  std::string waited_animation_;
  // Picture revealed in columns (state 14): its area and the frames run so far.
  Rect reveal_area_;
  int reveal_frame_ = 0;
};

}  // namespace tessel
