// Shared libraries the program loads only when it first needs them (the movie decoder), so that
// their dependencies cost nothing at start-up.
#pragma once

namespace tessel::platform {

// The address of `symbol` in the shared library `file`, looked for in the running program's folder,
// then on the library path (the program's run path, LD_LIBRARY_PATH, the system's folders). The
// library stays loaded for the life of the process. None when it or the symbol cannot be found.
void* FindModuleSymbol(const char* file, const char* symbol);

}  // namespace tessel::platform
