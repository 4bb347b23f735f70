// The process entry of the game: the single-instance lock, start-up, showing the window, running it
// and the close and destroy sequences, with the process's exit code.
#pragma once
#include <functional>

#include "platform/services.h"
#include "shell/main_form.h"

namespace tessel {

// Exit codes: 0 after a normal close; 1 when another copy runs (it ends at once, silently); 2 when
// the lock cannot be taken (with a message); 3 when start-up stopped (after its message).
inline constexpr int kExitOk = 0;
inline constexpr int kExitAlreadyRunning = 1;
inline constexpr int kExitLockFailed = 2;
inline constexpr int kExitStartupFailed = 3;

// Takes the lock, creates and starts the main window, shows it and hands it to `run` (which returns
// when the window has closed or the run is over), then closes and destroys it. `run` returns an
// exit code.
int RunGameProcess(platform::Services& services, const StartOptions& options,
                   const std::function<int(TMainForm&)>& run);

}  // namespace tessel
