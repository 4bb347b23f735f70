// SonelLibrary: the engine's calls handed to the sound library's exported operations.
#include "sound/sound_library.h"

#include <string>

#include "sound/library/sonel.h"

namespace tessel {
namespace {

// The library takes zero-terminated strings.
std::string Z(std::string_view text) { return std::string(text); }

}  // namespace

// The device is closed only if Init succeeded through this object.
SonelLibrary::~SonelLibrary() {
  if (opened_) SL_Quit();
}

int SonelLibrary::Init() {
  // The window argument is unused by SL_Init, so null is passed.
  const int result = SL_Init(nullptr);
  if (result == 0) opened_ = true;
  return result;
}
// Each string argument is copied into a zero-terminated temporary that lasts through the call.
int SonelLibrary::LoadWSM(std::string_view path) { return SL_LoadWSM(Z(path).c_str()); }
int SonelLibrary::PlayWSM(int track) { return SL_PlayWSM(track); }
int SonelLibrary::StopWSM() { return SL_StopWSM(); }
int SonelLibrary::FadeInWSM(int track, int seconds) { return SL_FadeInWSM(track, seconds); }
int SonelLibrary::FadeWSM(int from, int to, int step) { return SL_FadeWSM(from, to, step); }
int SonelLibrary::SetWSMEnabled(int enabled) { return SL_SetWSMEnabled(enabled); }
int SonelLibrary::SetWSMVolume(int volume) { return SL_SetWSMVolume(volume); }
int SonelLibrary::LoadStaticWav(std::string_view path, int offset, int size, std::string_view name) {
  return SL_LoadStaticWav(Z(path).c_str(), offset, size, Z(name).c_str());
}
int SonelLibrary::PlayStaticWav(std::string_view name, int volume) { return SL_PlayStaticWav(Z(name).c_str(), volume); }
int SonelLibrary::PlayWav(std::string_view path, std::string_view channel, int offset, int size, int volume, int flag) {
  const std::string name = Z(channel);
  // An empty channel becomes null, so the clip plays without a name and cannot be faded by name.
  return SL_PlayWav(Z(path).c_str(), name.empty() ? nullptr : name.c_str(), offset, size, volume, flag);
}
int SonelLibrary::FadeOutWav(std::string_view channel, int from, int to, int length) {
  return SL_FadeOutWav(Z(channel).c_str(), from, to, length);
}
int SonelLibrary::StopWavAll() { return SL_StopWavAll(); }
int SonelLibrary::GetWavEnabled() { return SL_GetWavEnabled(); }
int SonelLibrary::SetWavEnabled(int enabled) { return SL_SetWavEnabled(enabled); }
int SonelLibrary::SetWavVolume(int volume) { return SL_SetWavVolume(volume); }
int SonelLibrary::PlayVoice(std::string_view path, int offset, int size, int volume) {
  return SL_PlayVoice(Z(path).c_str(), offset, size, volume);
}
int SonelLibrary::StopVoice() { return SL_StopVoice(); }
int SonelLibrary::IsVoicePlaying() { return SL_IsVoicePlaying(); }
// VoiceLengthMs forwards to SL_GetVoiceLength, whose result is in milliseconds.
int SonelLibrary::VoiceLengthMs() { return SL_GetVoiceLength(); }
int SonelLibrary::GetVoiceEnabled() { return SL_GetVoiceEnabled(); }
int SonelLibrary::SetVoiceEnabled(int enabled) { return SL_SetVoiceEnabled(enabled); }
int SonelLibrary::SetVoiceVolume(int volume) { return SL_SetVoiceVolume(volume); }

}  // namespace tessel
