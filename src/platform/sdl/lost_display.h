// A lost display: when the connection to the X server breaks, Xlib calls its I/O error handler
// inside whatever library call found it, and that handler must not return. The shell registers
// what must still reach the disk (the system file); the handler runs it once, synchronously, and
// ends the process. Nothing in the registered close may draw or ask the display anything.
#pragma once
#include <functional>

namespace tessel::platform {

// Exit status of a process whose display was lost.
inline constexpr int kExitLostDisplay = 4;

// What the handler runs before the process ends; an empty function clears it.
void SetEmergencyClose(std::function<void()> close);

// Installs the X I/O error handler (once; where the SDL platform is built without Xlib, nothing).
void InstallLostDisplayHandler();

// Runs the registered close (at most once in the process) and ends the process with
// kExitLostDisplay. What the handler does; callable directly where the loss is seen another way.
[[noreturn]] void CloseForLostDisplay();

}  // namespace tessel::platform
