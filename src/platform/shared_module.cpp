// Loading of shared libraries on demand with dlopen.
#include "platform/shared_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace tessel::platform {
namespace {

void* OpenModule(const char* file) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path beside = program.parent_path() / file;
    if (void* handle = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

void* FindModuleSymbol(const char* file, const char* symbol) {
  void* handle = OpenModule(file);
  if (handle == nullptr) return nullptr;
  // The handle is not closed: a library stays loaded once loaded (dlopen counts the references).
  return ::dlsym(handle, symbol);
}

}  // namespace tessel::platform
