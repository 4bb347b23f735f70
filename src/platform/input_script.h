// Scripted input for headless runs: a text of timed events (mouse, keys, wheel, text, screenshots,
// state dumps, quit) parsed into a list ordered by frame.
//
// Format: one event a line; "#" starts a comment; blank lines are ignored. Every event begins with
// its frame number (0 is the first frame):
//   FRAME move X Y            FRAME down BUTTON X Y       FRAME up BUTTON X Y
//   FRAME click BUTTON X Y    (down at FRAME, up one frame later)
//   FRAME key NAME            (down at FRAME, up one frame later)
//   FRAME keydown NAME        FRAME keyup NAME
//   FRAME wheel up|down       FRAME text UTF8...          FRAME quit
//   FRAME shot FILE.png       FRAME state FILE.json
// BUTTON is left, right or middle (0, 1, 2). NAME is Enter, Escape, Space, Ctrl, Up, Down, Left,
// Right, Numpad0..Numpad9, a single letter, or Alt+Enter; names map to Windows virtual-key codes.
// Input events of a frame reach the program before that frame runs; shot, state and quit act after
// it has run. Events of one frame keep their order in the script.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::platform {

// Windows virtual-key codes used by the engine.
namespace vk {
inline constexpr int kEnter = 13;
inline constexpr int kCtrl = 17;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kNumpad0 = 96;  // Numpad0..Numpad9 are 96..105
}  // namespace vk

// Shift-state bits passed with keys and mouse events (the framework's order).
namespace shift {
inline constexpr uint8_t kShift = 0x01;
inline constexpr uint8_t kAlt = 0x02;
inline constexpr uint8_t kCtrl = 0x04;
}  // namespace shift

enum class InputEventKind { kMove, kDown, kUp, kKeyDown, kKeyUp, kWheelUp, kWheelDown, kText, kShot, kState, kQuit };

struct InputEvent {
  uint32_t frame = 0;
  InputEventKind kind = InputEventKind::kMove;
  int button = 0;     // kDown/kUp: 0 left, 1 right, 2 middle
  int x = 0, y = 0;   // mouse events
  int key = 0;        // kKeyDown/kKeyUp: virtual-key code
  uint8_t shift = 0;  // shift-state bits (Alt for Alt+Enter)
  std::string text;   // kText: UTF-8 text; kShot/kState: output path
  int line = 0;       // line of the script the event came from
  // True for the events that act after the frame has run (shot, state, quit).
  bool AfterFrame() const {
    return kind == InputEventKind::kShot || kind == InputEventKind::kState || kind == InputEventKind::kQuit;
  }
};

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
  // Shot, state and quit events for `frame`.
  std::vector<const InputEvent*> After(uint32_t frame);
  bool Done() const { return before_ >= script_.events.size() && after_ >= script_.events.size(); }

 private:
  std::vector<const InputEvent*> Take(uint32_t frame, size_t& index, bool after);
  const InputScript& script_;
  size_t before_ = 0;
  size_t after_ = 0;
};

}  // namespace tessel::platform
