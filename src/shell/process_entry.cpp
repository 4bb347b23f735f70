// The process entry: one copy at a time, start-up, the run, the close.
#include "shell/process_entry.h"

#include "common/text.h"
#include "shell/shell_texts.h"

namespace tessel {

int RunGameProcess(platform::Services& services, const StartOptions& options,
                   const std::function<int(TMainForm&)>& run) {
  // A run of one scenario file is a tool, not the game: any number of them may run.
  const platform::LockResult lock =
      options.scenario_only ? platform::LockResult::kAcquired : services.instance_lock.Acquire();
  switch (lock) {
    case platform::LockResult::kAcquired:
      break;
    case platform::LockResult::kAlreadyRunning:
      return kExitAlreadyRunning;
    case platform::LockResult::kFailed: {
      std::string text = texts::ToCp932(texts::kLockFailed);
      text += texts::ToCp932(services.instance_lock.Error());
      services.messages.ShowMessage(texts::ToCp932(texts::kCaption), text);
      return kExitLockFailed;
    }
  }
  TMainForm form(services, options);
  if (!form.InitGame()) return kExitStartupFailed;
  form.FormShow();
  const int code = run(form);
  // A run that ended without the window closing (the end of a script) closes it now, as the
  // close button would after a confirmed quit, so that the system file is written.
  if (!form.Closed()) form.CloseNow();
  return form.StartupFailed() ? kExitStartupFailed : code;
}

}  // namespace tessel
