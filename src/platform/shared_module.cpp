// Loading of shared libraries with dlopen.
#include "platform/shared_module.h"

#include <dlfcn.h>

#include <system_error>

namespace tessel::platform {

void* OpenModuleAt(const std::filesystem::path& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* OpenModule(const char* file) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    if (void* handle = OpenModuleAt(program.parent_path() / file)) return handle;
  }
  return ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

// Handles are never closed: a library stays loaded once loaded (dlopen counts the references).
void* ModuleSymbol(void* module, const char* symbol) { return module ? ::dlsym(module, symbol) : nullptr; }

void* FindModuleSymbol(const char* file, const char* symbol) { return ModuleSymbol(OpenModule(file), symbol); }

}  // namespace tessel::platform
