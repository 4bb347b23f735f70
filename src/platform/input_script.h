// Scripted input for headless runs: a text of timed events (mouse, keys, wheel, text, screenshots,
// state dumps, quit) parsed into a list ordered by frame.
//
// Format: one event a line; "#" starts a comment; blank lines are ignored. Every event begins with
// its frame number (0 is the first frame):
//   FRAME move X Y            FRAME down BUTTON X Y       FRAME up BUTTON X Y
//   FRAME click BUTTON X Y    (down at FRAME, up one frame later)
//   FRAME key NAME            (down at FRAME, up one frame later)
//   FRAME keydown NAME        FRAME keyup NAME
//   FRAME wheel up|down       FRAME text UTF8...          FRAME dblclick BUTTON X Y
//   FRAME editing UTF8...     (an input method's composition, cursor at its end; nothing after
//                              "editing" ends the composition)
//   FRAME close               (the window's close button: the game asks first)
//   FRAME activate            FRAME deactivate            FRAME repaint
//   FRAME shot FILE.png       FRAME state FILE.json       FRAME quit (closes without asking)
//   FRAME save FILE           FRAME load FILE             (a saved game, written or restored)
//   FRAME button PAD          (a game controller's button: down at FRAME, up one frame later)
//   FRAME buttondown PAD      FRAME buttonup PAD
//   FRAME waitfor LIMIT COND...        FRAME pages LIMIT HAND COND...
//   FRAME skim LIMIT HAND COND...
// BUTTON is left, right or middle (0, 1, 2). NAME is Enter, Escape, Space, Ctrl, Up, Down, Left,
// Right, Tab, Shift+Tab, Backspace, Delete, Home, End, Numpad0..Numpad9, a single letter, or
// Alt+Enter; names map to Windows virtual-key codes. PAD is a controller button of
// ControllerButtonName (A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, ...): it
// reaches the program as the key the window's controller mapping gives it.
//
// Waits: after FRAME has run, `waitfor` runs frames until the state dump matches every COND, at
// most LIMIT frames (more is an error). A COND is MEMBER=VALUE or MEMBER!=VALUE, against the first
// "MEMBER" of the dump; VALUE may list alternatives with "|" (state=11|12, file="end01").
// `pages` waits the same way and meanwhile answers the story as a reader with HAND does: each
// wait for the reader with Enter (HAND keys), the A button (pad) or a left click on the scene
// (mouse), and each selection by walking to its first item (Down, or the D-pad for pad) and taking
// it (Enter, or A); a selection that stays after that is walked one item further. `skim` answers
// each wait for the reader by turning skip mode on instead ('S', the Back button, or a click on
// the window menu's SKIP), so that long stretches of story pass in few frames.
// The frames of the events after a wait count from the frame at which the wait ended, so that a
// script does not depend on how long the story takes to get there.
// Input events of a frame reach the program before that frame runs; shot, state, save, load, quit
// and the waits act after it has run. Events of one frame keep their order in the script.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/controller_keys.h"
#include "platform/input.h"

namespace tessel::platform {

// The hands a `pages` wait answers with (InputEvent::button).
inline constexpr int kHandKeys = 0;
inline constexpr int kHandPad = 1;
inline constexpr int kHandMouse = 2;

struct InputScript {
  std::vector<InputEvent> events;  // ordered by frame; script order within a frame
  // Frame of the last event (0 when there is none).
  uint32_t LastFrame() const { return events.empty() ? 0 : events.back().frame; }
};

// Maps a key name of the format to its virtual-key code and shift bits; empty when unknown.
struct KeyCode {
  int key = 0;
  uint8_t shift = 0;
};
std::optional<KeyCode> KeyFromName(std::string_view name);

// Parses a whole script. On failure returns empty and sets `error` to "line N: what is wrong".
std::optional<InputScript> ParseInputScript(std::string_view text, std::string* error);

// Reads and parses a script file; errors name the file and the line.
std::optional<InputScript> LoadInputScript(const std::string& path, std::string* error);

// Steps through a script frame by frame: the events of frame `frame` that come before the frame
// runs, then those that come after it.
class InputScriptCursor {
 public:
  explicit InputScriptCursor(const InputScript& script) : script_(script) {}
  // Input events for `frame` (call with increasing frames).
  std::vector<const InputEvent*> Before(uint32_t frame);
  // Shot, state and quit events for `frame`, up to and including the first wait: the events after a
  // wait come from the next call, once it has ended.
  std::vector<const InputEvent*> After(uint32_t frame);
  bool Done() const { return before_ >= script_.events.size() && after_ >= script_.events.size(); }

 private:
  std::vector<const InputEvent*> Take(uint32_t frame, size_t& index, bool after);
  const InputScript& script_;
  size_t before_ = 0;
  size_t after_ = 0;
};

// A script as the input source of a headless run: BeginFrame queues the events that reach the
// program before that frame; waiting for an event with none queued lets the fake time pass.
// The events that act after a frame come from Cursor().After(frame). Controller buttons go through
// the controller-to-key mapping of the window, held arrows repeating on the clock.
class ScriptedInput : public InputSource {
 public:
  ScriptedInput(const InputScript& script, Clock& clock) : cursor_(script), clock_(clock) {}
  void BeginFrame(uint32_t frame);
  // Queues an input event for the program (as the script's own are), e.g. a wait's answer.
  void Push(const InputEvent& event);
  InputScriptCursor& Cursor() { return cursor_; }
  bool PollEvent(InputEvent& event) override;
  void WaitEvent(uint32_t timeout_ms) override;

 private:
  InputScriptCursor cursor_;
  Clock& clock_;
  ControllerKeys controller_;
  std::deque<InputEvent> waiting_;
};

}  // namespace tessel::platform
