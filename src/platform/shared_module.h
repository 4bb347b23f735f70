// Shared libraries the program loads itself with dlopen: the sound library at start-up, and the
// movie decoder only when it first needs it, so that its dependencies cost nothing at start-up.
#pragma once
#include <filesystem>

namespace tessel::platform {

// The shared library at `path`, loaded from there and nowhere else; none when it cannot be loaded.
// A library stays loaded for the life of the process once loaded.
void* OpenModuleAt(const std::filesystem::path& path);

// The shared library `file`, looked for in the running program's folder, then on the library path
// (the program's run path, LD_LIBRARY_PATH, the system's folders); none when it is found nowhere.
void* OpenModule(const char* file);

// The address of `symbol` in an opened library; none when the library does not export it.
void* ModuleSymbol(void* module, const char* symbol);

// The address of `symbol` in the library `file`, found as OpenModule finds it; none when either
// cannot be found.
void* FindModuleSymbol(const char* file, const char* symbol);

}  // namespace tessel::platform
