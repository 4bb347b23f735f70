// Quit signals recorded in a flag that only the handler writes to 1.
#include "platform/sdl/quit_signals.h"

#include <csignal>

namespace tessel::platform {

namespace {

volatile std::sig_atomic_t quit_signal = 0;

void OnQuitSignal(int) { quit_signal = 1; }

}  // namespace

void InstallQuitSignalHandlers() {
  static const bool installed = [] {
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    return true;
  }();
  (void)installed;
}

bool TakeQuitSignal() {
  if (!quit_signal) return false;
  quit_signal = 0;
  return true;
}

bool QuitSignalPending() { return quit_signal != 0; }

}  // namespace tessel::platform
