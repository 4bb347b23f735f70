// The X I/O error handler: the registered close, then the end of the process.
#include "platform/sdl/lost_display.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#ifdef TESSEL_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace tessel::platform {

namespace {

// One handler per process, as Xlib has one; the function lives for the process.
std::function<void()>& EmergencyClose() {
  static std::function<void()> close;
  return close;
}

bool closing = false;

#ifdef TESSEL_HAVE_X11
int OnXInputOutputError(Display*) { CloseForLostDisplay(); }
#endif

}  // namespace

void SetEmergencyClose(std::function<void()> close) { EmergencyClose() = std::move(close); }

void InstallLostDisplayHandler() {
#ifdef TESSEL_HAVE_X11
  static const bool installed = [] {
    XSetIOErrorHandler(OnXInputOutputError);
    return true;
  }();
  (void)installed;
#endif
}

void CloseForLostDisplay() {
  // A second loss found while the close runs (the close must not touch the display, but a library
  // might) ends at once.
  if (!closing) {
    closing = true;
    std::fputs("tessel: the display was lost; the settings are saved and the game ends\n", stderr);
    if (EmergencyClose()) EmergencyClose()();
  }
  // _exit: the libraries' exit handlers would talk to the display that is gone.
  ::_exit(kExitLostDisplay);
}

}  // namespace tessel::platform
