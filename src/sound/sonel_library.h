// The real sound library (SonelLibrary): the library's file, loaded with dlopen, behind the engine's
// sound interface.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sound_library.h"

namespace tessel {

// The sound library's file, installed beside the program.
inline constexpr std::string_view kSoundLibraryFile = "libsonel.so";

// The operations of the loaded library file.
struct SonelOperations;

// The real library, loaded with dlopen (the program does not link it, so that a missing file is
// reported by start-up instead of the system's loader): every method calls the exported operation of
// the same name, and does nothing (-1) before the library is loaded.
class SonelLibrary : public platform::SoundLibrary {
 public:
  SonelLibrary();
  // Closes the device this object opened, so that no mixing runs while the program exits.
  ~SonelLibrary() override;
  SonelLibrary(const SonelLibrary&) = delete;
  SonelLibrary& operator=(const SonelLibrary&) = delete;
  bool Load(const std::filesystem::path& folder, std::string* problem) override;
  int Init() override;
  int LoadWSM(std::string_view path) override;
  int PlayWSM(int track) override;
  int StopWSM() override;
  int FadeInWSM(int track, int seconds) override;
  int FadeWSM(int from, int to, int step) override;
  int SetWSMEnabled(int enabled) override;
  int SetWSMVolume(int volume) override;
  int LoadStaticWav(std::string_view path, int offset, int size, std::string_view name) override;
  int PlayStaticWav(std::string_view name, int volume) override;
  int PlayWav(std::string_view path, std::string_view channel, int offset, int size, int volume, int flag) override;
  int FadeOutWav(std::string_view channel, int from, int to, int length) override;
  int StopWavAll() override;
  int GetWavEnabled() override;
  int SetWavEnabled(int enabled) override;
  int SetWavVolume(int volume) override;
  int PlayVoice(std::string_view path, int offset, int size, int volume) override;
  int StopVoice() override;
  int IsVoicePlaying() override;
  int VoiceLengthMs() override;
  int GetVoiceEnabled() override;
  int SetVoiceEnabled(int enabled) override;
  int SetVoiceVolume(int volume) override;

 private:
  std::unique_ptr<SonelOperations> ops_;  // all none until Load found every one
  bool opened_ = false;                   // Init succeeded through this object
};

}  // namespace tessel
