// The window's event loop and the scripted frame loop of headless runs.
#include "shell/frame_loop.h"

#include "shell/main_form.h"

namespace tessel {
namespace {

void DrainEvents(TMainForm& form, platform::InputSource& input) {
  platform::InputEvent event;
  while (!form.Closed() && input.PollEvent(event)) form.HandleEvent(event);
}

}  // namespace

void RunUntilClosed(TMainForm& form, platform::InputSource& input) {
  while (!form.Closed()) {
    DrainEvents(form, input);
    if (form.Closed()) break;
    form.AppIdle();
  }
}

std::string RunScript(TMainForm& form, platform::ScriptedInput& input, uint32_t last_frame,
                      const AfterFrameAction& after_frame) {
  for (uint32_t frame = 0; frame <= last_frame && !form.Closed(); ++frame) {
    input.BeginFrame(frame);
    DrainEvents(form, input);
    // The idle handler waits (on the fake clock) until the frame is due, then runs it.
    while (!form.Closed() && !form.AppIdle()) DrainEvents(form, input);
    for (const platform::InputEvent* event : input.Cursor().After(frame)) {
      if (event->kind == platform::InputEventKind::kCloseNow) {
        form.CloseNow();
        break;
      }
      std::string error = after_frame(*event, frame);
      if (!error.empty()) return error;
    }
  }
  return {};
}

}  // namespace tessel
