// Whether a window manager is there to carry out a window's full-screen request. On X11 without
// one (a bare server, as in automated runs) the request is only a message nobody answers.
#pragma once

struct SDL_Window;

namespace tessel::platform {

// False only when the window is on an X11 server that has no window manager (no
// _NET_SUPPORTING_WM_CHECK on the root window); true on Wayland and everywhere else.
bool WindowManagerHandlesFullScreen(SDL_Window* window);

}  // namespace tessel::platform
