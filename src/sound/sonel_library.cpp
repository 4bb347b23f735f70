// SonelLibrary: the sound library's file loaded with dlopen and the engine's calls handed to its
// exported operations.
#include "sound/sonel_library.h"

#include "platform/shared_module.h"
#include "sound/library/sonel.h"

namespace tessel {

// One pointer for each exported operation, typed as the library's header declares it.
struct SonelOperations {
// Every exported name is listed once here; both the struct's fields and the lookup in Load expand
// this list, so adding a name adds both the field and its lookup.
#define TESSEL_SONEL_OPERATIONS(X) \
  X(SL_Init)                       \
  X(SL_Quit)                       \
  X(SL_LoadWSM)                    \
  X(SL_PlayWSM)                    \
  X(SL_StopWSM)                    \
  X(SL_FadeInWSM)                  \
  X(SL_FadeWSM)                    \
  X(SL_SetWSMEnabled)              \
  X(SL_SetWSMVolume)               \
  X(SL_LoadStaticWav)              \
  X(SL_PlayStaticWav)              \
  X(SL_PlayWav)                    \
  X(SL_FadeOutWav)                 \
  X(SL_StopWavAll)                 \
  X(SL_GetWavEnabled)              \
  X(SL_SetWavEnabled)              \
  X(SL_SetWavVolume)               \
  X(SL_PlayVoice)                  \
  X(SL_StopVoice)                  \
  X(SL_IsVoicePlaying)             \
  X(SL_GetVoiceLength)             \
  X(SL_GetVoiceEnabled)            \
  X(SL_SetVoiceEnabled)            \
  X(SL_SetVoiceVolume)
// Each field takes its pointer type from the declaration in sonel.h, so a call through it has
// exactly the header's signature.
#define TESSEL_SONEL_FIELD(name) decltype(&::name) name = nullptr;
  TESSEL_SONEL_OPERATIONS(TESSEL_SONEL_FIELD)
#undef TESSEL_SONEL_FIELD
};

namespace {

// The library takes zero-terminated strings.
std::string Z(std::string_view text) { return std::string(text); }

// Calls an operation that was found; -1 (nothing happened) before the library is loaded.
template <typename Operation, typename... Args>
int Call(Operation operation, Args... args) {
  // A null pointer means the library was not loaded, and the call returns -1 without doing
  // anything.
  return operation ? operation(args...) : -1;
}

}  // namespace

// All pointers start null, so every method returns -1 until Load succeeds.
SonelLibrary::SonelLibrary() : ops_(std::make_unique<SonelOperations>()) {}

SonelLibrary::~SonelLibrary() {
  // SL_Quit runs only when this object's own Init opened the device.
  if (opened_) Call(ops_->SL_Quit);
}

bool SonelLibrary::Load(const std::filesystem::path& folder, std::string* problem) {
  const std::string file(kSoundLibraryFile);
  // With an empty folder the module is opened by its bare file name and the loader searches for
  // it; otherwise it is opened from the joined path.
  void* module = folder.empty() ? platform::OpenModule(file.c_str()) : platform::OpenModuleAt(folder / file);
  if (module == nullptr) {
    if (problem) *problem = file + " cannot be loaded";
    return false;
  }
  // The pointers are gathered in a local copy and copied into ops_ only when every one was found,
  // so a library that lacks any operation leaves all calls at -1. `problem` names the first
  // missing operation.
  SonelOperations found;
  bool complete = true;
#define TESSEL_SONEL_FIND(name)                                                               \
  found.name = reinterpret_cast<decltype(found.name)>(platform::ModuleSymbol(module, #name)); \
  if (found.name == nullptr && complete) {                                                    \
    complete = false;                                                                         \
    if (problem) *problem = file + " lacks " #name;                                           \
  }
  TESSEL_SONEL_OPERATIONS(TESSEL_SONEL_FIND)
#undef TESSEL_SONEL_FIND
  if (complete) *ops_ = found;
  return complete;
}

int SonelLibrary::Init() {
  // SL_Init does not use its window argument, so null is passed.
  const int result = Call(ops_->SL_Init, nullptr);
  if (result == 0) opened_ = true;
  return result;
}
// Z's temporary string lives until the end of the full expression, so the pointer from c_str stays
// valid for the whole call.
int SonelLibrary::LoadWSM(std::string_view path) { return Call(ops_->SL_LoadWSM, Z(path).c_str()); }
int SonelLibrary::PlayWSM(int track) { return Call(ops_->SL_PlayWSM, track); }
int SonelLibrary::StopWSM() { return Call(ops_->SL_StopWSM); }
int SonelLibrary::FadeInWSM(int track, int seconds) { return Call(ops_->SL_FadeInWSM, track, seconds); }
int SonelLibrary::FadeWSM(int from, int to, int step) { return Call(ops_->SL_FadeWSM, from, to, step); }
int SonelLibrary::SetWSMEnabled(int enabled) { return Call(ops_->SL_SetWSMEnabled, enabled); }
int SonelLibrary::SetWSMVolume(int volume) { return Call(ops_->SL_SetWSMVolume, volume); }
int SonelLibrary::LoadStaticWav(std::string_view path, int offset, int size, std::string_view name) {
  return Call(ops_->SL_LoadStaticWav, Z(path).c_str(), offset, size, Z(name).c_str());
}
int SonelLibrary::PlayStaticWav(std::string_view name, int volume) {
  return Call(ops_->SL_PlayStaticWav, Z(name).c_str(), volume);
}
int SonelLibrary::PlayWav(std::string_view path, std::string_view channel, int offset, int size, int volume, int flag) {
  const std::string name = Z(channel);
  // An empty channel is passed as null, which the library plays as a clip without a name.
  return Call(ops_->SL_PlayWav, Z(path).c_str(), name.empty() ? nullptr : name.c_str(), offset, size, volume, flag);
}
int SonelLibrary::FadeOutWav(std::string_view channel, int from, int to, int length) {
  return Call(ops_->SL_FadeOutWav, Z(channel).c_str(), from, to, length);
}
int SonelLibrary::StopWavAll() { return Call(ops_->SL_StopWavAll); }
int SonelLibrary::GetWavEnabled() { return Call(ops_->SL_GetWavEnabled); }
int SonelLibrary::SetWavEnabled(int enabled) { return Call(ops_->SL_SetWavEnabled, enabled); }
int SonelLibrary::SetWavVolume(int volume) { return Call(ops_->SL_SetWavVolume, volume); }
int SonelLibrary::PlayVoice(std::string_view path, int offset, int size, int volume) {
  return Call(ops_->SL_PlayVoice, Z(path).c_str(), offset, size, volume);
}
int SonelLibrary::StopVoice() { return Call(ops_->SL_StopVoice); }
int SonelLibrary::IsVoicePlaying() { return Call(ops_->SL_IsVoicePlaying); }
// The engine's VoiceLengthMs maps to the library's SL_GetVoiceLength.
int SonelLibrary::VoiceLengthMs() { return Call(ops_->SL_GetVoiceLength); }
int SonelLibrary::GetVoiceEnabled() { return Call(ops_->SL_GetVoiceEnabled); }
int SonelLibrary::SetVoiceEnabled(int enabled) { return Call(ops_->SL_SetVoiceEnabled, enabled); }
int SonelLibrary::SetVoiceVolume(int volume) { return Call(ops_->SL_SetVoiceVolume, volume); }

}  // namespace tessel
