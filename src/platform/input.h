// Input as the engine sees it: mouse, keys, wheel and window events with Windows virtual-key codes,
// the framework's shift bits and button numbers, and the source that delivers them (the SDL window
// in the program, a script in headless runs).
#pragma once
#include <cstdint>
#include <string>

namespace tessel::platform {

// Windows virtual-key codes used by the engine.
namespace vk {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kShift = 16;
inline constexpr int kCtrl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kDelete = 46;
inline constexpr int kNumpad0 = 96;  // Numpad0..Numpad9 are 96..105
inline constexpr int kF1 = 112;      // F1..F12 are 112..123
}  // namespace vk

// Shift-state bits passed with keys and mouse events (the framework's order).
namespace shift {
inline constexpr uint8_t kShift = 0x01;
inline constexpr uint8_t kAlt = 0x02;
inline constexpr uint8_t kCtrl = 0x04;
inline constexpr uint8_t kLeft = 0x08;    // left button held
inline constexpr uint8_t kRight = 0x10;   // right button held
inline constexpr uint8_t kMiddle = 0x20;  // middle button held
inline constexpr uint8_t kDouble = 0x40;  // the press is the second of a double click
}  // namespace shift

// Mouse button numbers.
namespace button {
inline constexpr int kLeft = 0;
inline constexpr int kRight = 1;
inline constexpr int kMiddle = 2;
}  // namespace button

enum class InputEventKind {
  kMove,         // x, y, shift
  kDown,         // button, x, y, shift
  kUp,           // button, x, y, shift
  kDoubleClick,  // button, x, y, shift (after the down and up of the second click)
  kKeyDown,      // key, shift
  kKeyUp,        // key, shift
  kWheelUp,      // x, y, shift
  kWheelDown,    // x, y, shift
  kText,         // text: UTF-8 typed text (the name dialog)
  kTextEditing,  // text: the input method's composition in UTF-8 (empty: it ended); key: its cursor, in characters
  kCloseQuery,   // the window's close button: asks before closing
  kCloseNow,     // SIGTERM, SIGINT, SIGHUP or a script's quit: closes as the close button does, without asking
  kRepaint,      // the window's picture was lost and must be presented whole
  kActivate,     // the application became active
  kDeactivate,   // the application lost activation
  kShot,         // scripts only: text names a PNG to write after the frame
  kState,        // scripts only: text names a JSON state dump to write after the frame
  kSave,         // scripts only: text names a save file to write after the frame
  kLoad,         // scripts only: text names a save file to restore after the frame
  kMovie,        // scripts only: text names a movie to start as the opening movie after the frame
  kPadDown,      // scripts only: button, a game controller's button (platform/controller_keys.h)
  kPadUp,        // scripts only: the same released
  kWaitFor,      // scripts only: after the frame, frames run until the state matches text (see input_script.h)
  kPages,        // scripts only: the same, the story's waits and selections answered by the hand in
                 // button; x 1: the waits answered by turning skip mode on (skim)
};

struct InputEvent {
  uint32_t frame = 0;  // scripts: the frame before (or, for AfterFrame kinds, after) which it acts
  InputEventKind kind = InputEventKind::kMove;
  int button = 0;     // 0 left, 1 right, 2 middle
  int x = 0, y = 0;   // mouse position in the 800 x 600 picture
  int key = 0;        // virtual-key code; waits: the most frames they may take
  uint8_t shift = 0;  // shift-state bits
  std::string text;   // kText: UTF-8 text; kShot, kState, kSave, kLoad, kMovie: a path; waits: the conditions
  int line = 0;       // scripts: the line the event came from
  // True for the script events that act after their frame has run.
  bool AfterFrame() const {
    return kind == InputEventKind::kShot || kind == InputEventKind::kState || kind == InputEventKind::kSave ||
           kind == InputEventKind::kLoad || kind == InputEventKind::kMovie || kind == InputEventKind::kCloseNow ||
           IsWait();
  }
  // True for the script events that hold the script's frames until the game reaches a state.
  bool IsWait() const { return kind == InputEventKind::kWaitFor || kind == InputEventKind::kPages; }
};

// Where events come from. The frame driver drains it between frames and waits on it for the rest of
// a frame, so that the process sleeps until the next frame is due or an event arrives.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Takes the next waiting event; false when none waits.
  virtual bool PollEvent(InputEvent& event) = 0;
  // Returns when an event waits or `timeout_ms` milliseconds have passed on the services' clock.
  virtual void WaitEvent(uint32_t timeout_ms) = 0;
};

}  // namespace tessel::platform
