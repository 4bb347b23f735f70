// TTask: a full-screen mode that is not the story itself (the title, the extras). The main window
// keeps at most one, makes it anew at each mode change, forwards pointer events to it, calls Frame
// once per frame in title mode and suspends it while a screen of its own lies over it.
#pragma once
#include <cstdint>

namespace tessel {

class TTask {
 public:
  TTask() = default;
  virtual ~TTask() = default;
  TTask(const TTask&) = delete;
  TTask& operator=(const TTask&) = delete;

  // Builds and shows the screen; `mode` picks a sub-screen (the title ignores it).
  virtual void Start(int mode) {}
  // Redraws the screen.
  virtual void Resume() {}
  // One call per frame while the title shows.
  virtual void Frame() {}
  // Pointer input: true when handled (the move or press then goes no further).
  virtual bool MouseMove(uint8_t shift, int32_t x, int32_t y) { return false; }
  virtual bool MouseDown(int button, uint8_t shift, int32_t x, int32_t y) { return false; }
  virtual bool MouseUp(int button, uint8_t shift, int32_t x, int32_t y) { return false; }
  // Keys: focus moves with the arrows, Enter chooses, Escape cancels; true when handled.
  virtual bool KeyDown(int key, uint8_t shift) { return false; }
  virtual bool KeyUp(int key, uint8_t shift) { return false; }
  // While suspended the task ignores input.
  void SetSuspended(bool flag) { suspended_ = flag; }
  bool Suspended() const { return suspended_; }

 private:
  bool suspended_ = false;
};

}  // namespace tessel
