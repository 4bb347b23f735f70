// SIGTERM and SIGINT as a request to close: the handlers only set a flag, which the input source
// turns into one close event. SDL's own handlers are kept out (SDL_HINT_NO_SIGNAL_HANDLERS).
#pragma once

namespace tessel::platform {

// Installs the handlers for SIGTERM and SIGINT (once; later calls do nothing).
void InstallQuitSignalHandlers();

// True once for every time a signal arrived since the last call.
bool TakeQuitSignal();

// True when a signal waits to be taken.
bool QuitSignalPending();

}  // namespace tessel::platform
