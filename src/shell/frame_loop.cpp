// The window's event loop and the scripted frame loop of headless runs.
#include "shell/frame_loop.h"

#include <optional>

#include "shell/main_form.h"
#include "shell/script_wait.h"

namespace tessel {
namespace {

void DrainEvents(TMainForm& form, platform::InputSource& input) {
  platform::InputEvent event;
  while (!form.Closed() && input.PollEvent(event)) form.HandleEvent(event);
}

// Routes waiting events up to and including the first mouse-button press; true when it stopped there.
// The player only acts on a press in its next frame and forgets it on the release, so a release that
// came in the same batch (a quick tap) must wait until a frame has seen the press.
bool DrainEventsUntilPress(TMainForm& form, platform::InputSource& input) {
  platform::InputEvent event;
  while (!form.Closed() && input.PollEvent(event)) {
    form.HandleEvent(event);
    if (event.kind == platform::InputEventKind::kDown) return true;
  }
  return false;
}

}  // namespace

void RunUntilClosed(TMainForm& form, platform::InputSource& input, const std::function<void()>& after_frame) {
  bool press_waits_for_frame = false;
  while (!form.Closed()) {
    if (!press_waits_for_frame) press_waits_for_frame = DrainEventsUntilPress(form, input);
    if (form.Closed()) break;
    // While a press waits, later events stay queued: the form sleeps until its frame is due.
    if (form.AppIdle(!press_waits_for_frame)) {
      press_waits_for_frame = false;
      if (after_frame) after_frame();
    }
  }
}

std::string RunScript(TMainForm& form, platform::ScriptedInput& input, uint32_t last_frame,
                      const AfterFrameAction& after_frame) {
  // The script's frames stand still while a wait holds them: `script_frame` is the script's,
  // `frame` counts the frames that ran.
  uint32_t script_frame = 0;
  std::optional<ScriptWait> wait;
  for (uint32_t frame = 0; script_frame <= last_frame && !form.Closed(); ++frame) {
    if (!wait) input.BeginFrame(script_frame);
    DrainEvents(form, input);
    // The idle handler waits (on the fake clock) until the frame is due, then runs it.
    while (!form.Closed() && !form.AppIdle()) DrainEvents(form, input);
    std::string error;
    if (wait) {
      const ScriptWait::Status status = wait->AfterFrame(form, input, frame, &error);
      if (status == ScriptWait::Status::kFailed) return error;
      if (status == ScriptWait::Status::kWaiting) continue;
      wait.reset();
    }
    while (!wait) {
      const auto events = input.Cursor().After(script_frame);
      if (events.empty()) break;
      for (const platform::InputEvent* event : events) {
        if (event->kind == platform::InputEventKind::kCloseNow) {
          form.CloseNow();
          return {};
        }
        if (event->IsWait()) {
          // A wait is the last event of its batch; one already met holds nothing.
          wait.emplace(*event, frame);
          const ScriptWait::Status status = wait->AfterFrame(form, input, frame, &error);
          if (status == ScriptWait::Status::kFailed) return error;
          if (status == ScriptWait::Status::kMet) wait.reset();
          continue;
        }
        error = after_frame(*event, frame);
        if (!error.empty()) return error;
      }
    }
    if (!wait) ++script_frame;
  }
  return {};
}

}  // namespace tessel
