// SIGTERM, SIGINT and SIGHUP (the terminal or the session that started the game went away) as a
// request to close: the handlers only set a flag, which the input source turns into one close
// event, and the close writes the system file. SDL's own handlers are kept out
// (SDL_HINT_NO_SIGNAL_HANDLERS).
#pragma once

namespace tessel::platform {

// Installs the handlers for SIGTERM, SIGINT and SIGHUP (once; later calls do nothing).
void InstallQuitSignalHandlers();

// True once for every time a signal arrived since the last call.
bool TakeQuitSignal();

// True when a signal waits to be taken.
bool QuitSignalPending();

}  // namespace tessel::platform
